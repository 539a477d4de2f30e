#pragma once
// Draws a DrawList into the window: instanced meshes batched by (mesh, surface), blob shadows,
// particle billboards. The UI pass draws after it into the same frame; Screenshot then reads
// the whole frame back. A hidden window is drawn into an offscreen target of its size.
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "engine/mesh/draw_list.h"

namespace engine {

class Window;

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;   // meshes, shadows and billboards drawn
    long triangles = 0;  // submitted, before back faces are dropped
    int culled = 0;      // meshes wholly outside the view
    int skipped = 0;     // instances naming no known mesh or surface
    // CPU milliseconds of the calls (steady clock), not what the GPU does after they return: the
    // instances sorted, packed and uploaded; the solid meshes; the blob shadows; the see-through
    // meshes and billboards. A software rasteriser shades vertices inside the draw calls.
    double stagingMs = 0;
    double solidMs = 0;
    double shadowMs = 0;
    double blendedMs = 0;
};

class Renderer {
public:
    // Needs the window's context current; throws std::runtime_error if a shader fails.
    explicit Renderer(Window& window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw(const DrawList& list);
    // Writes the frame drawn so far as a PNG; logs the reason and returns false on failure.
    bool Screenshot(const std::string& path);

    // Waits until the GPU has drawn everything asked of it (benchmarks time whole frames).
    void Finish();

    // At most this many pixels for the 3D scene (0: no cap): above it the scene is drawn into a
    // smaller target of the frame's shape and stretched over the frame, so whatever draws after
    // Draw (the UI) still has every pixel of it. A phone's fill rate pays for each scene pixel
    // several times over; text is what shows a blur.
    void SetScenePixelCap(long pixels);
    glm::ivec2 SceneSize() const;  // pixels the scene of the last frame was drawn at

    const RenderStats& LastFrame() const;
    glm::ivec2 FrameSize() const;   // pixels of the frame last drawn
    glm::ivec2 TargetSize() const;  // pixels the next frame will have

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
