#pragma once
// GLSL sources of the renderer (the version line is added by GlProgram). Colours come in as
// sRGB and are squared to roughly linear light, lit, then taken back with a square root.

namespace engine::shaders {

// Lighting is worked out per vertex: a directional light and a hemisphere ambient are smooth
// enough for the rounded shapes and exact on flat faces, and the fragments (and a software
// rasteriser's triangle set-up, which pays for every value passed on) then carry only a colour,
// plus a pattern coordinate in the PATTERN variant for planks and stripes.
inline constexpr const char* MeshVertex = R"glsl(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aRow0;  // the model matrix's top three rows
layout(location = 4) in vec4 aRow1;
layout(location = 5) in vec4 aRow2;
layout(location = 6) in vec4 aColour;
layout(location = 7) in vec2 aUvOffset;

uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uSkyColour;
uniform vec3 uGroundColour;
uniform int uSurface;

// Flat meshes take each triangle's colour from its last corner.
#ifdef FLAT_SHADING
flat out vec4 vColour;
#else
out vec4 vColour;
#endif
#ifdef PATTERN
out vec2 vPattern;
#endif

void main() {
    vec4 local = vec4(aPosition, 1.0);
    vec4 world = vec4(dot(aRow0, local), dot(aRow1, local), dot(aRow2, local), 1.0);
    vec3 base = aColour.rgb * aColour.rgb;
    vec3 colour = base;
    if (uSurface != 3) {
        // For translate-rotate-scale matrices the inverse transpose is the matrix divided by
        // the squared scale of each axis; cheaper than inverse(). Zero scale (popping in) stays
        // finite.
        mat3 m = transpose(mat3(aRow0.xyz, aRow1.xyz, aRow2.xyz));
        vec3 inverseScale2 = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
        vec3 n = normalize(m * (aNormal * inverseScale2) + vec3(0.0, 1e-9, 0.0));
        // Wrapped lambert: the shadow side still reads as rounded, never black.
        const float wrap = 0.4;
        float diffuse = max((dot(n, uLightDirection) + wrap) / (1.0 + wrap), 0.0);
        vec3 ambient = mix(uGroundColour, uSkyColour, n.y * 0.5 + 0.5);
        colour = base * (ambient + uLightColour * diffuse);
    }
    vColour = vec4(colour, aColour.a);
#ifdef PATTERN
    vPattern = uSurface == 1 ? world.xz : aUv + aUvOffset;
#endif
    gl_Position = uViewProjection * world;
}
)glsl";

// Surfaces 1 and 2 get planks and stripes, and only in the PATTERN variant; others keep the vertex
// colour. The square root undoes the vertex stage's squaring: an unlit 0.5 becomes 0.25 and
// returns as 0.5. Patterns multiply before it, so a seam's 0.62 shows as about 0.79. Seam takes
// fwidth of the coordinate before fract, whose jump at whole numbers would spoil the derivative.
// In Planks, x = 1.0 lies 2.22 boards across, so on board 2, whose hash shifts its joints. In
// Stripes a whole t gives wave 1, the tinted band, and a half gives 0, white.
inline constexpr const char* MeshFragment = R"glsl(
precision highp float;

uniform int uSurface;

#ifdef FLAT_SHADING
flat in vec4 vColour;
#else
in vec4 vColour;
#endif
#ifdef PATTERN
in vec2 vPattern;
#endif

layout(location = 0) out vec4 fragColour;

// Arithmetic hash: no sine, which software rasterisers pay dearly for per fragment.
float Hash(float n) {
    n = fract(n * 0.1031);
    n *= n + 33.33;
    return fract(2.0 * n * n);
}

// Soft-edged line mask: 0 on a seam, 1 away from it, about one pixel of blur.
float Seam(float coordinate, float width) {
    float f = fract(coordinate);
    float d = min(f, 1.0 - f);
    float blur = fwidth(coordinate);
    return smoothstep(width, width + blur + 1e-4, d);
}

// Wooden boards along z in world units: each board its own shade, staggered joints.
vec3 Planks(vec2 p) {
    const float boardWidth = 0.45;
    const float boardLength = 2.6;
    float across = p.x / boardWidth;
    float board = floor(across);
    float along = p.y / boardLength + Hash(board + 0.5);
    float plank = floor(along);
    float shade = 0.9 + 0.2 * Hash(board * 7.13 + plank * 3.71);
    float seam = min(Seam(across, 0.02), Seam(along, 0.004));
    return vec3(shade * mix(0.62, 1.0, seam));
}

vec3 Stripes(vec2 uv) {
    float t = (uv.x + uv.y) * 3.0;
    float wave = abs(fract(t) - 0.5) * 2.0;  // 0..1..0 across one stripe pair
    float blur = 2.0 * fwidth(t) + 1e-4;
    float band = smoothstep(0.5 - blur, 0.5 + blur, wave);
    return mix(vec3(1.0), vec3(0.95, 0.7, 0.35), band);
}

void main() {
    vec3 colour = vColour.rgb;
#ifdef PATTERN
    if (uSurface == 1) colour *= Planks(vPattern);
    if (uSurface == 2) colour *= Stripes(vPattern);
#endif
    fragColour = vec4(sqrt(colour), vColour.a);
}
)glsl";

// Shadows and particles share one unit quad of four corners, drawn as a strip per instance.
// The scene drawn smaller under a pixel cap, stretched over the frame: one triangle that covers
// it, numbered by its corners alone. A draw and not a framebuffer blit, which software
// rasterisers do pixel by pixel on the CPU.
inline constexpr const char* StretchVertex = R"glsl(
out vec2 vUv;

void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)glsl";

inline constexpr const char* StretchFragment = R"glsl(
precision mediump float;

uniform sampler2D uScene;
in vec2 vUv;

layout(location = 0) out vec4 fragColour;

void main() {
    fragColour = vec4(texture(uScene, vUv).rgb, 1.0);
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

// vLocal has length 1 on the circle that touches the quad's edges, so the corners, at about 1.41,
// are fully transparent. Strength holds out to 0.3 and then fades: at 0.65 the falloff is 0.5, so
// a strength of 0.6 gives an alpha of 0.3. The colour is not multiplied by alpha, which leaves
// that to the blending.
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

// Offsetting the corners along the camera's right and up axes turns the quad to the view. Here w
// is the full width, unlike the shadow's radius: 0.5 puts the edges 0.25 from the centre. That
// holds only while both axes have unit length.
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
