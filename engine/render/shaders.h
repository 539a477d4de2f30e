#pragma once
// GLSL sources of the renderer (the version line is added by GlProgram). Colours come in as
// sRGB and are squared to roughly linear light, lit, then taken back with a square root.

namespace engine::shaders {

inline constexpr const char* MeshVertex = R"glsl(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColour;
layout(location = 8) in vec2 aUvOffset;

uniform mat4 uViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // For translate-rotate-scale matrices the inverse transpose is the matrix divided by the
    // squared scale of each axis; cheaper than inverse() per vertex. Zero scale (popping in)
    // is kept finite.
    mat3 m = mat3(model);
    vec3 inverseScale2 = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vWorld = world.xyz;
    vNormal = m * (aNormal * inverseScale2);
    vUv = aUv + aUvOffset;
    vColour = vec4(aColour.rgb * aColour.rgb, aColour.a);
    gl_Position = uViewProjection * world;
}
)glsl";

inline constexpr const char* MeshFragment = R"glsl(
precision highp float;

uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uSkyColour;
uniform vec3 uGroundColour;
uniform int uSurface;

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;

layout(location = 0) out vec4 fragColour;

float Hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }

// Soft-edged line mask: 0 on a seam, 1 away from it, about one pixel of blur.
float Seam(float coordinate, float width) {
    float f = fract(coordinate);
    float d = min(f, 1.0 - f);
    float blur = fwidth(coordinate);
    return smoothstep(width, width + blur + 1e-4, d);
}

vec3 Planks(vec3 base, vec2 p) {
    const float boardWidth = 0.45;
    const float boardLength = 2.6;
    float across = p.x / boardWidth;
    float board = floor(across);
    float along = p.y / boardLength + Hash(board + 0.5);
    float plank = floor(along);
    float shade = 0.9 + 0.2 * Hash(board * 7.13 + plank * 3.71);
    float grain = 0.96 + 0.04 * sin(p.y * 7.0 + Hash(board) * 40.0 + sin(p.x * 11.0 + p.y) * 2.0);
    float seam = min(Seam(across, 0.02), Seam(along, 0.004));
    return base * shade * grain * mix(0.62, 1.0, seam);
}

vec3 Stripes(vec3 base, vec2 uv) {
    float t = (uv.x + uv.y) * 3.0;
    float wave = abs(fract(t) - 0.5) * 2.0;  // 0..1..0 across one stripe pair
    float blur = 2.0 * fwidth(t) + 1e-4;
    float band = smoothstep(0.5 - blur, 0.5 + blur, wave);
    return mix(base, base * vec3(0.95, 0.7, 0.35), band);
}

void main() {
    vec3 base = vColour.rgb;
    if (uSurface == 1) base = Planks(base, vWorld.xz);
    if (uSurface == 2) base = Stripes(base, vUv);
    vec3 colour = base;
    if (uSurface != 3) {
        vec3 n = normalize(vNormal);
        // Wrapped lambert: the shadow side still reads as rounded, never black.
        const float wrap = 0.4;
        float diffuse = max((dot(n, uLightDirection) + wrap) / (1.0 + wrap), 0.0);
        vec3 ambient = mix(uGroundColour, uSkyColour, n.y * 0.5 + 0.5);
        colour = base * (ambient + uLightColour * diffuse);
    }
    fragColour = vec4(sqrt(colour), vColour.a);
}
)glsl";

// Shadows and particles share one unit quad of four corners, drawn as a strip per instance.
inline constexpr const char* ShadowVertex = R"glsl(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreRadius;
layout(location = 2) in float aStrength;

uniform mat4 uViewProjection;

out vec2 vLocal;
out float vStrength;

void main() {
    vLocal = aCorner * 2.0;
    vStrength = aStrength;
    vec3 world = aCentreRadius.xyz + vec3(aCorner.x, 0.0, -aCorner.y) * (2.0 * aCentreRadius.w);  // faces up
    gl_Position = uViewProjection * vec4(world + vec3(0.0, 0.004, 0.0), 1.0);
}
)glsl";

inline constexpr const char* ShadowFragment = R"glsl(
precision mediump float;

in vec2 vLocal;
in float vStrength;

layout(location = 0) out vec4 fragColour;

void main() {
    float d = length(vLocal);
    float falloff = 1.0 - smoothstep(0.3, 1.0, d);
    fragColour = vec4(0.22, 0.12, 0.06, vStrength * falloff);
}
)glsl";

inline constexpr const char* BillboardVertex = R"glsl(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColour;

uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec2 vLocal;
out vec4 vColour;

void main() {
    vLocal = aCorner * 2.0;
    vColour = aColour;
    vec3 world = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aCentreSize.w;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)glsl";

inline constexpr const char* BillboardFragment = R"glsl(
precision mediump float;

in vec2 vLocal;
in vec4 vColour;

layout(location = 0) out vec4 fragColour;

void main() {
    float d = length(vLocal);
    float alpha = 1.0 - smoothstep(0.7, 1.0, d);
    // A brighter core makes sparks read as light rather than flat dots.
    vec3 colour = mix(vColour.rgb, vec3(1.0), 0.35 * (1.0 - smoothstep(0.0, 0.5, d)));
    fragColour = vec4(colour, vColour.a * alpha);
}
)glsl";

}  // namespace engine::shaders
