#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/mesh/mesh_data.h"
#include "engine/render/gl_program.h"
#include "engine/render/shaders.h"
#include "engine/render/window.h"

namespace engine {
namespace {

// Layout of the static mesh buffers, attributes 0 to 2; BuildMeshes takes its stride and offsets
// from here.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// The model's top three rows (an affine matrix needs no more) and an 8-bit colour: software
// rasterisers fetch instance attributes per vertex, so every byte counts.
struct MeshInstanceGpu {
    glm::vec4 rows[3];
    std::uint8_t colour[4];
    glm::vec2 uvOffset;
};

std::uint8_t Unorm8(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

MeshInstanceGpu Pack(const DrawInstance& instance) {
    const glm::mat4& m = instance.model;
    MeshInstanceGpu out{};
    // glm stores columns, so row r collects component r of each column. A translation of (5, 6, 7)
    // ends up as the last components of the three rows; the dropped fourth row is 0, 0, 0, 1 for
    // an affine matrix.
    for (int r = 0; r < 3; ++r) out.rows[r] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
    for (int c = 0; c < 4; ++c) out.colour[c] = Unorm8(instance.colour[c]);
    out.uvOffset = instance.uvOffset;
    return out;
}

struct ShadowGpu {
    // The centre in xyz and the radius in w, to fit one attribute.
    glm::vec4 centreRadius;
    float strength;
};

struct BillboardGpu {
    // The centre in xyz and the size in w.
    glm::vec4 centreSize;
    glm::vec4 colour;
};

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    // Picks the flat-shaded program variant in DrawBatches.
    bool flat = false;
};

struct MeshUniforms {
    int viewProjection, lightDirection, lightColour, skyColour, groundColour, surface;

    // Each linked program has its own locations, so they are looked up once per variant. A uniform
    // missing from a variant gives -1, which the glUniform calls ignore silently.
    explicit MeshUniforms(const GlProgram& p)
        : viewProjection(p.Uniform("uViewProjection")),
          lightDirection(p.Uniform("uLightDirection")),
          lightColour(p.Uniform("uLightColour")),
          skyColour(p.Uniform("uSkyColour")),
          groundColour(p.Uniform("uGroundColour")),
          surface(p.Uniform("uSurface")) {}
};

// A buffer that only grows, so a warmed-up frame never reallocates it.
struct StreamBuffer {
    GLuint id = 0;
    std::size_t capacity = 0;

    // Leaves the buffer bound to GL_ARRAY_BUFFER. Growing replaces the storage but keeps the id,
    // so vertex arrays that refer to the buffer stay valid.
    void Upload(const void* data, std::size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, id);
        if (bytes > capacity) {
            // At least doubles: a capacity of 1000 bytes asked for 1200 grows to 2000, so slowly
            // rising counts do not reallocate every frame.
            capacity = std::max(bytes, capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        }
        // Bytes past this range may be left from a larger frame; they are not drawn, since the
        // draw counts come from the current staging.
        if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
};

// Batches by (see-through, mirrored, surface, mesh): solid ones draw first. A mirrored model
// (negative scale) turns its triangles inside out, so those batches flip the front face.
constexpr int BatchesPerPass = 2 * SurfaceCount * MeshKindCount;
constexpr int BatchCount = 2 * BatchesPerPass;

// Packs four choices into one index, the mesh changing fastest. DrawBatches takes it apart again
// by division and remainder, so both must change together. With 10 mesh kinds and 4 surfaces, a
// solid mirrored instance of surface 2 and mesh 3 gives ((0 * 2 + 1) * 4 + 2) * 10 + 3 = 63. The
// range check comes first because the result indexes the batch arrays; -1 means not drawable.
int BatchOf(const DrawInstance& instance) {
    const int mesh = static_cast<int>(instance.mesh);
    const int surface = static_cast<int>(instance.surface);
    if (mesh < 0 || mesh >= MeshKindCount || surface < 0 || surface >= SurfaceCount) return -1;
    const int seeThrough = instance.colour.w < 1.0f ? 1 : 0;
    // The sign tells an odd number of flipped axes from an even one: scale (-1, 1, 1) has
    // determinant -1, while (-1, -1, 1) has +1 and is just a half turn.
    const int mirrored = glm::determinant(glm::mat3(instance.model)) < 0.0f ? 1 : 0;
    return ((seeThrough * 2 + mirrored) * SurfaceCount + surface) * MeshKindCount + mesh;
}

glm::vec3 Linear(glm::vec3 srgb) {
    return srgb * srgb;
}

// The view volume's six planes (normals inwards) from a view-projection matrix.
struct Frustum {
    // For a plane p, dot(p.xyz, point) + p.w is the signed distance of the point, positive on the
    // inner side.
    std::array<glm::vec4, 6> planes;

    // A point is in view when each of its clip x, y and z lies between -w and w. Rewriting x >= -w
    // as (row3 + row0) · point >= 0 gives the left plane, x <= w gives row3 - row0 for the right
    // one, and so on for y and z.
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
        // Unit normals make the distances world lengths that can be compared with a radius. The
        // floor avoids dividing by zero when a degenerate matrix yields an empty normal.
        for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
    }

    // Every unit mesh fits in the sphere of radius sqrt(3)/2 around its origin.
    bool Outside(const glm::mat4& model) const {
        // The first three columns are the model's transformed axes, so the longest gives the
        // largest scale. Scale (1, 2, 3) gives 3 and a radius of about 2.6. One square root of the
        // largest squared length replaces three.
        const float scale = std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                                glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                                glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
        const float radius = 0.8661f * scale;
        const glm::vec3 centre(model[3]);
        // Being wholly behind one plane is enough to reject. A sphere beyond a corner of the view
        // may pass all six tests and be drawn needlessly, but nothing visible is lost.
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
        return false;
    }
};

// Records a float attribute in the bound vertex array, reading from whatever buffer is bound to
// GL_ARRAY_BUFFER at this moment, so both must be bound first. Divisor 0 advances per vertex, 1
// per instance.
void Attribute(GLuint index, GLint components, GLsizei stride, std::size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, divisor);
}

}  // namespace

struct Renderer::Impl {
    Window& window;
    // Mesh program variants: flat or smooth shading, with or without a surface pattern.
    struct MeshProgram {
        // Must stay declared before `uniforms`: members are initialised in declaration order, and
        // the lookups need the linked program.
        GlProgram program;
        MeshUniforms uniforms{program};
        MeshProgram(const char* name, const char* defines)
            : program(name, shaders::MeshVertex, shaders::MeshFragment, defines) {}
    };
    std::array<MeshProgram, 4> meshPrograms{
        MeshProgram{"mesh", ""},
        MeshProgram{"flat mesh", "#define FLAT_SHADING\n"},
        MeshProgram{"patterned mesh", "#define PATTERN\n"},
        MeshProgram{"flat patterned mesh", "#define FLAT_SHADING\n#define PATTERN\n"},
    };
    GlProgram shadowProgram{"shadow", shaders::ShadowVertex, shaders::ShadowFragment};
    GlProgram billboardProgram{"billboard", shaders::BillboardVertex, shaders::BillboardFragment};
    GlProgram stretchProgram{"stretch", shaders::StretchVertex, shaders::StretchFragment};
    GLuint stretchVao = 0;  // no attributes: the triangle's corners come from their numbers
    std::array<GpuMesh, MeshKindCount> meshes{};
    StreamBuffer meshInstances, shadowInstances, billboardInstances;
    // One quad's corners serve both the shadow and the billboard vertex arrays.
    GLuint cornerBuffer = 0, shadowVao = 0, billboardVao = 0;

    int shadowViewProjection = -1;
    int billboardViewProjection = -1, billboardRight = -1, billboardUp = -1;

    // Per-frame staging, kept between frames.
    std::array<int, BatchCount> batchCounts{};
    // Where each batch begins in `meshStaging`, counted in instances.
    std::array<int, BatchCount> batchStarts{};
    // Parallel to the draw list's instances; -1 marks one that is culled or skipped.
    std::vector<int> instanceBatches;
    std::vector<MeshInstanceGpu> meshStaging;
    std::vector<ShadowGpu> shadowStaging;
    std::vector<BillboardGpu> billboardStaging;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> png;  // the last screenshot, encoded

    // Offscreen target of a hidden window: a multisampled one resolves into `resolve` to be read.
    struct {
        // Zero names mean nothing has been made yet.
        GLuint fbo = 0, colour = 0, depth = 0;
        GLuint resolveFbo = 0, resolveColour = 0;
        glm::ivec2 size{0};
        int samples = 0;
    } offscreen;

    // The scene's own smaller target under a pixel cap, stretched into the frame after it.
    struct {
        GLuint fbo = 0, colour = 0, depth = 0;
        glm::ivec2 size{0};
    } scaled;
    long scenePixelCap = 0;
    GLuint frameFbo = 0;  // the target the frame ends in: the window's or the hidden offscreen one

    RenderStats stats;
    glm::ivec2 frameSize{0};
    glm::ivec2 sceneSize{0};
    // A left-handed scene's camera flips the view, which turns every triangle's winding on screen.
    bool viewMirrored = false;
    // Keeps a bad instance that is submitted every frame from flooding the log.
    bool warnedSkipped = false;

    explicit Impl(Window& w) : window(w) {}

    // Uploads each mesh kind once, indexed by its enum value. Only the per-vertex attributes are
    // recorded here; the per-instance ones, 3 to 7, depend on where a batch starts and are set for
    // each draw.
    void BuildMeshes() {
        for (int k = 0; k < MeshKindCount; ++k) {
            const MeshData data = BuildMesh(static_cast<MeshKind>(k));
            std::vector<Vertex> vertices(data.positions.size());
            for (std::size_t i = 0; i < vertices.size(); ++i)
                vertices[i] = {data.positions[i], data.normals[i], data.uvs[i]};
            GpuMesh& mesh = meshes[k];
            glGenVertexArrays(1, &mesh.vao);
            glGenBuffers(1, &mesh.vertices);
            glGenBuffers(1, &mesh.indices);
            glBindVertexArray(mesh.vao);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                         vertices.data(), GL_STATIC_DRAW);
            // The index buffer binding is part of the vertex array, so it has to be made while
            // that array is bound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            Attribute(0, 3, sizeof(Vertex), offsetof(Vertex, position), 0);
            Attribute(1, 3, sizeof(Vertex), offsetof(Vertex, normal), 0);
            Attribute(2, 2, sizeof(Vertex), offsetof(Vertex, uv), 0);
            mesh.indexCount = static_cast<GLsizei>(data.indices.size());
            mesh.flat = data.flat;
        }
        // Unbound so that a later index buffer binding cannot change the last mesh.
        glBindVertexArray(0);
    }

    // The instance buffers' names must exist before this runs, because the vertex arrays record
    // them. They need no storage yet: Upload allocates it later under the same name.
    void BuildQuads() {
        // In triangle strip order, one unit wide around the origin: bottom left, bottom right, top
        // left, top right.
        const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        glGenBuffers(1, &cornerBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);

        glGenVertexArrays(1, &shadowVao);
        glBindVertexArray(shadowVao);
        glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
        Attribute(0, 2, 2 * sizeof(float), 0, 0);
        glBindBuffer(GL_ARRAY_BUFFER, shadowInstances.id);
        Attribute(1, 4, sizeof(ShadowGpu), offsetof(ShadowGpu, centreRadius), 1);
        Attribute(2, 1, sizeof(ShadowGpu), offsetof(ShadowGpu, strength), 1);

        glGenVertexArrays(1, &billboardVao);
        glBindVertexArray(billboardVao);
        glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
        Attribute(0, 2, 2 * sizeof(float), 0, 0);
        glBindBuffer(GL_ARRAY_BUFFER, billboardInstances.id);
        Attribute(1, 4, sizeof(BillboardGpu), offsetof(BillboardGpu, centreSize), 1);
        Attribute(2, 4, sizeof(BillboardGpu), offsetof(BillboardGpu, colour), 1);
        glBindVertexArray(0);
    }

    // Works on a target that was made in part or not at all, since GL ignores deletion of the name
    // 0. The reset clears names and size, so the next EnsureOffscreen builds afresh.
    void DestroyOffscreen() {
        glDeleteFramebuffers(1, &offscreen.fbo);
        glDeleteFramebuffers(1, &offscreen.resolveFbo);
        glDeleteRenderbuffers(1, &offscreen.colour);
        glDeleteRenderbuffers(1, &offscreen.depth);
        glDeleteRenderbuffers(1, &offscreen.resolveColour);
        offscreen = {};
    }

    // Rebuilds only when the size changed or nothing exists yet. It may leave the resolve
    // framebuffer bound, so the caller binds the one it draws to afterwards.
    void EnsureOffscreen(glm::ivec2 size) {
        if (offscreen.fbo != 0 && offscreen.size == size) return;
        DestroyOffscreen();
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // A request for 8 samples on a driver that offers 4 gets 4. A result of 0 means a plain
        // target, which can be read directly.
        offscreen.samples = std::min(window.MsaaSamples(), static_cast<int>(maxSamples));
        offscreen.size = size;
        auto storage = [&](GLuint& buffer, GLenum format, int samples) {
            glGenRenderbuffers(1, &buffer);
            glBindRenderbuffer(GL_RENDERBUFFER, buffer);
            // A sample count of 0 gives ordinary single-sample storage, so the same helper serves
            // the resolve buffer.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.x, size.y);
        };
        glGenFramebuffers(1, &offscreen.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen.fbo);
        storage(offscreen.colour, GL_RGBA8, offscreen.samples);
        // Uses the colour buffer's sample count, as a framebuffer whose attachments differ in it
        // is incomplete.
        storage(offscreen.depth, GL_DEPTH24_STENCIL8, offscreen.samples);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreen.colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  offscreen.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("render: the offscreen frame is incomplete");
        if (offscreen.samples > 0) {
            glGenFramebuffers(1, &offscreen.resolveFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, offscreen.resolveFbo);
            // glReadPixels cannot read a multisampled framebuffer, so the samples are averaged
            // into this one first. It needs no depth, because only colour is copied.
            storage(offscreen.resolveColour, GL_RGBA8, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      offscreen.resolveColour);
        }
    }

    void DestroyScaled() {
        glDeleteFramebuffers(1, &scaled.fbo);
        glDeleteTextures(1, &scaled.colour);
        glDeleteRenderbuffers(1, &scaled.depth);
        scaled = {};
    }

    void EnsureScaled(glm::ivec2 size) {
        if (scaled.fbo != 0 && scaled.size == size) return;
        DestroyScaled();
        scaled.size = size;
        glGenTextures(1, &scaled.colour);
        glBindTexture(GL_TEXTURE_2D, scaled.colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &scaled.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, scaled.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
        glGenFramebuffers(1, &scaled.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, scaled.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaled.colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, scaled.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("render: the scaled scene's frame is incomplete");
    }

    // The scene's size under the cap: the frame's shape, each side shrunk by the same share.
    glm::ivec2 CappedSize(glm::ivec2 frame) const {
        const double pixels = static_cast<double>(frame.x) * static_cast<double>(frame.y);
        if (scenePixelCap <= 0 || pixels <= static_cast<double>(scenePixelCap)) return frame;
        const double share = std::sqrt(static_cast<double>(scenePixelCap) / pixels);
        return glm::max(glm::ivec2(glm::dvec2(frame) * share), glm::ivec2(1));
    }

    void BindTarget() {
        frameSize = window.DrawableSize();
        if (window.Hidden()) {
            EnsureOffscreen(frameSize);
            frameFbo = offscreen.fbo;
        } else {
            frameFbo = 0;
        }
        sceneSize = CappedSize(frameSize);
        if (sceneSize != frameSize) {
            EnsureScaled(sceneSize);
            glBindFramebuffer(GL_FRAMEBUFFER, scaled.fbo);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        }
        glViewport(0, 0, sceneSize.x, sceneSize.y);
    }

    // A capped scene is stretched over the frame, which stays bound for what draws next.
    void StretchScene() {
        if (sceneSize == frameSize) return;
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        glViewport(0, 0, frameSize.x, frameSize.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(stretchProgram.Id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scaled.colour);
        glBindVertexArray(stretchVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        ++stats.drawCalls;
    }

    // Instances are sorted into their batches with a counting pass; the batch of each instance
    // is kept so the filling pass does not work it out again.
    void StageMeshes(const DrawList& list, const glm::mat4& viewProjection) {
        const Frustum frustum(viewProjection);
        batchCounts.fill(0);
        instanceBatches.resize(list.instances.size());
        for (std::size_t i = 0; i < list.instances.size(); ++i) {
            const DrawInstance& instance = list.instances[i];
            int batch = BatchOf(instance);
            if (batch < 0) {
                ++stats.skipped;
            } else if (frustum.Outside(instance.model)) {
                ++stats.culled;
                batch = -1;
            } else {
                // Only drawable instances are counted, so the staging buffer is sized to what
                // survives culling.
                ++batchCounts[batch];
            }
            instanceBatches[i] = batch;
        }
        int total = 0;
        for (int b = 0; b < BatchCount; ++b) {
            // A running sum of the counts: batches of 2, 0 and 3 instances start at 0, 2 and 2,
            // with 5 in total.
            batchStarts[b] = total;
            total += batchCounts[b];
        }
        meshStaging.resize(static_cast<std::size_t>(total));
        // A copy moves forward as the slots fill, because DrawBatches still needs the untouched
        // starts. Instances of one batch keep their order in the list.
        std::array<int, BatchCount> cursor = batchStarts;
        for (std::size_t i = 0; i < list.instances.size(); ++i) {
            const int batch = instanceBatches[i];
            if (batch < 0) continue;
            const DrawInstance& instance = list.instances[i];
            meshStaging[static_cast<std::size_t>(cursor[batch]++)] = Pack(instance);
        }
        // Uploaded once for the solid and the see-through pass alike; each picks its own batches
        // by offset.
        meshInstances.Upload(meshStaging.data(), meshStaging.size() * sizeof(MeshInstanceGpu));
        if (stats.skipped > 0 && !warnedSkipped) {
            warnedSkipped = true;
            Log::Warning("render: skipped " + std::to_string(stats.skipped) +
                         " instances with an unknown mesh kind or surface");
        }
    }

    // Needs the counts, starts and buffer left by StageMeshes, and the uniforms DrawMeshes has set
    // on every variant.
    void DrawBatches(bool seeThrough) {
        const int first = seeThrough ? BatchesPerPass : 0;
        for (int b = first; b < first + BatchesPerPass; ++b) {
            const int count = batchCounts[b];
            if (count == 0) continue;
            const bool mirrored = (b / (SurfaceCount * MeshKindCount)) % 2 == 1;
            // Two mirrorings cancel out: a mirrored model under a mirrored view winds
            // counter-clockwise again.
            glFrontFace(mirrored != viewMirrored ? GL_CW : GL_CCW);
            const GpuMesh& mesh = meshes[b % MeshKindCount];
            const int surface = (b / MeshKindCount) % SurfaceCount;
            const bool patterned =
                surface == static_cast<int>(Surface::Planks) || surface == static_cast<int>(Surface::Stripes);
            const MeshProgram& variant = meshPrograms[(mesh.flat ? 1 : 0) + (patterned ? 2 : 0)];
            const MeshUniforms& uniforms = variant.uniforms;
            glUseProgram(variant.program.Id());
            glBindVertexArray(mesh.vao);
            // The vertex array does not keep this binding, so it must be made before the attribute
            // pointers below are set.
            glBindBuffer(GL_ARRAY_BUFFER, meshInstances.id);
            // GLES 3.0 has no base instance, so the per-instance attributes start at the batch.
            const std::size_t base = static_cast<std::size_t>(batchStarts[b]) * sizeof(MeshInstanceGpu);
            constexpr GLsizei stride = sizeof(MeshInstanceGpu);
            // The three matrix rows take attributes 3, 4 and 5.
            for (GLuint row = 0; row < 3; ++row)
                Attribute(3 + row, 4, stride,
                          base + offsetof(MeshInstanceGpu, rows) + row * sizeof(glm::vec4), 1);
            glEnableVertexAttribArray(6);
            // Set by hand because Attribute handles floats only. GL_TRUE normalises the bytes, so
            // 255 reaches the shader as 1.0.
            glVertexAttribPointer(6, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(MeshInstanceGpu, colour)));
            glVertexAttribDivisor(6, 1);
            Attribute(7, 2, stride, base + offsetof(MeshInstanceGpu, uvOffset), 1);
            glUniform1i(uniforms.surface, surface);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
            ++stats.drawCalls;
            stats.instances += count;
            stats.triangles += static_cast<long>(mesh.indexCount / 3) * count;
        }
        // The last batch may have been a mirrored one; this puts back the winding for unmirrored
        // geometry that Draw set.
        glFrontFace(viewMirrored ? GL_CW : GL_CCW);
    }

    void DrawMeshes(const DrawList& list, const glm::mat4& viewProjection, bool seeThrough) {
        const float lightLength = glm::length(list.lightDirection);
        // A direction of almost no length cannot be normalised and falls back to straight up.
        const glm::vec3 light =
            lightLength > 1e-6f ? list.lightDirection / lightLength : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 lightColour = Linear(list.lightColour), sky = Linear(list.skyColour),
                        ground = Linear(list.groundColour);
        // Uniform values belong to a program, so each variant gets its own copy before any batch
        // picks one.
        for (const MeshProgram& variant : meshPrograms) {
            const MeshUniforms& uniforms = variant.uniforms;
            glUseProgram(variant.program.Id());
            glUniformMatrix4fv(uniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
            glUniform3fv(uniforms.lightDirection, 1, glm::value_ptr(light));
            glUniform3fv(uniforms.lightColour, 1, glm::value_ptr(lightColour));
            glUniform3fv(uniforms.skyColour, 1, glm::value_ptr(sky));
            glUniform3fv(uniforms.groundColour, 1, glm::value_ptr(ground));
        }
        DrawBatches(seeThrough);
    }

    void DrawShadows(const DrawList& list, const glm::mat4& viewProjection) {
        if (list.shadows.empty()) return;
        shadowStaging.resize(list.shadows.size());
        for (std::size_t i = 0; i < list.shadows.size(); ++i) {
            const BlobShadow& s = list.shadows[i];
            shadowStaging[i] = {glm::vec4(s.position, s.radius), std::clamp(s.strength, 0.0f, 1.0f)};
        }
        shadowInstances.Upload(shadowStaging.data(), shadowStaging.size() * sizeof(ShadowGpu));
        glUseProgram(shadowProgram.Id());
        glUniformMatrix4fv(shadowViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative values pull the shadows slightly towards the viewer in depth, so one lying on a
        // floor passes the depth test instead of flickering against it. It is switched off after
        // the draw, or see-through meshes would be shifted too.
        glPolygonOffset(-1.0f, -2.0f);
        glBindVertexArray(shadowVao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadowStaging.size()));
        glDisable(GL_POLYGON_OFFSET_FILL);
        ++stats.drawCalls;
        stats.instances += static_cast<int>(shadowStaging.size());
        // Each quad is a strip of four corners, hence two triangles.
        stats.triangles += 2 * static_cast<long>(shadowStaging.size());
    }

    void DrawBillboards(const DrawList& list, const glm::mat4& viewProjection) {
        if (list.billboards.empty()) return;
        billboardStaging.resize(list.billboards.size());
        for (std::size_t i = 0; i < list.billboards.size(); ++i) {
            const Billboard& b = list.billboards[i];
            billboardStaging[i] = {glm::vec4(b.position, b.size), b.colour};
        }
        billboardInstances.Upload(billboardStaging.data(), billboardStaging.size() * sizeof(BillboardGpu));
        // The camera's right and up axes are the first two rows of the view rotation.
        const glm::vec3 right(list.view[0][0], list.view[1][0], list.view[2][0]);
        const glm::vec3 up(list.view[0][1], list.view[1][1], list.view[2][1]);
        glUseProgram(billboardProgram.Id());
        glUniformMatrix4fv(billboardViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(billboardRight, 1, glm::value_ptr(right));
        glUniform3fv(billboardUp, 1, glm::value_ptr(up));
        glBindVertexArray(billboardVao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(billboardStaging.size()));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(billboardStaging.size());
        stats.triangles += 2 * static_cast<long>(billboardStaging.size());
    }
};

Renderer::Renderer(Window& window) : impl(std::make_unique<Impl>(window)) {
    Impl& r = *impl;
    r.shadowViewProjection = r.shadowProgram.Uniform("uViewProjection");
    r.billboardViewProjection = r.billboardProgram.Uniform("uViewProjection");
    r.billboardRight = r.billboardProgram.Uniform("uCameraRight");
    r.billboardUp = r.billboardProgram.Uniform("uCameraUp");
    glGenBuffers(1, &r.meshInstances.id);
    glGenBuffers(1, &r.shadowInstances.id);
    glGenBuffers(1, &r.billboardInstances.id);
    r.BuildMeshes();
    r.BuildQuads();
    glGenVertexArrays(1, &r.stretchVao);
    glUseProgram(r.stretchProgram.Id());
    glUniform1i(r.stretchProgram.Uniform("uScene"), 0);
    glUseProgram(0);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        Log::Error("render: OpenGL error " + std::to_string(error) + " while setting up");
}

Renderer::~Renderer() {
    Impl& r = *impl;
    for (GpuMesh& mesh : r.meshes) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vertices);
        glDeleteBuffers(1, &mesh.indices);
    }
    glDeleteVertexArrays(1, &r.shadowVao);
    glDeleteVertexArrays(1, &r.billboardVao);
    glDeleteVertexArrays(1, &r.stretchVao);
    glDeleteBuffers(1, &r.cornerBuffer);
    glDeleteBuffers(1, &r.meshInstances.id);
    glDeleteBuffers(1, &r.shadowInstances.id);
    glDeleteBuffers(1, &r.billboardInstances.id);
    r.DestroyOffscreen();
    r.DestroyScaled();
}

void Renderer::Draw(const DrawList& list) {
    using Clock = std::chrono::steady_clock;
    Impl& r = *impl;
    r.stats = {};
    Clock::time_point mark = Clock::now();
    // Milliseconds since the last lap.
    auto lap = [&mark] {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
        return ms;
    };
    r.BindTarget();
    glClearColor(list.clearColour.x, list.clearColour.y, list.clearColour.z, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const glm::mat4 viewProjection = list.projection * list.view;
    r.StageMeshes(list, viewProjection);
    r.stats.stagingMs = lap();

    r.viewMirrored = glm::determinant(glm::mat3(list.view)) < 0.0f;
    glFrontFace(r.viewMirrored ? GL_CW : GL_CCW);

    // Solid meshes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    r.DrawMeshes(list, viewProjection, false);
    r.stats.solidMs = lap();

    // Shadows, see-through meshes and particles blend over them without writing depth.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    r.DrawShadows(list, viewProjection);
    r.stats.shadowMs = lap();
    r.DrawMeshes(list, viewProjection, true);
    glDisable(GL_CULL_FACE);
    r.DrawBillboards(list, viewProjection);
    r.stats.blendedMs = lap();

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    r.StretchScene();
}

bool Renderer::Screenshot(const std::string& path) {
    Impl& r = *impl;
    const glm::ivec2 size = r.frameSize;
    if (size.x <= 0 || size.y <= 0) {
        Log::Error("screenshot " + path + ": nothing has been drawn yet");
        return false;
    }
    if (r.window.Hidden()) {
        GLuint source = r.offscreen.fbo;
        if (r.offscreen.samples > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, r.offscreen.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.offscreen.resolveFbo);
            glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            source = r.offscreen.resolveFbo;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
#ifndef __EMSCRIPTEN__
        glReadBuffer(GL_BACK);  // WebGL reads the back buffer of its canvas without being told
#endif
    }
    const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
    r.pixels.resize(rowBytes * static_cast<std::size_t>(size.y));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, r.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, r.window.Hidden() ? r.offscreen.fbo : 0);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("screenshot " + path + ": OpenGL error " + std::to_string(error));
        return false;
    }

    // GL rows run bottom-up and carry alpha; the PNG is top-down RGB.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.x) * 3 * static_cast<std::size_t>(size.y));
    for (int y = 0; y < size.y; ++y) {
        const std::uint8_t* from = r.pixels.data() + static_cast<std::size_t>(size.y - 1 - y) * rowBytes;
        std::uint8_t* to = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) * 3;
        for (int x = 0; x < size.x; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
    }
    // Encoded in memory and written here: stb's own file writer reports success whatever
    // fwrite and fclose say, so a full disk would leave a cut-off picture and no word.
    r.png.clear();
    auto append = [](void* context, void* data, int bytes) {
        auto& png = *static_cast<std::vector<std::uint8_t>*>(context);
        const auto* from = static_cast<const std::uint8_t*>(data);
        png.insert(png.end(), from, from + bytes);
    };
    if (stbi_write_png_to_func(append, &r.png, size.x, size.y, 3, rgb.data(), size.x * 3) == 0) {
        Log::Error("screenshot " + path + ": the picture could not be encoded");
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Log::Error("screenshot " + path + ": cannot write: " + std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(r.png.data(), 1, r.png.size(), file) == r.png.size();
    int error = written ? 0 : errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    if (!written || error != 0) {
        Log::Error("screenshot " + path + ": cannot write: " + std::strerror(error != 0 ? error : EIO));
        return false;
    }
    return true;
}

// Blocks until the GPU has carried out every command issued so far.
void Renderer::Finish() {
    glFinish();
}

void Renderer::SetScenePixelCap(long pixels) {
    impl->scenePixelCap = std::max(pixels, 0L);
}
glm::ivec2 Renderer::SceneSize() const {
    return impl->sceneSize;
}

// The reference stays valid while the renderer lives, but the next Draw overwrites the numbers.
const RenderStats& Renderer::LastFrame() const {
    return impl->stats;
}
glm::ivec2 Renderer::FrameSize() const {
    return impl->frameSize;
}
// Asks the window directly, so after a resize it can differ from FrameSize until the next Draw.
glm::ivec2 Renderer::TargetSize() const {
    return impl->window.DrawableSize();
}

}  // namespace engine
