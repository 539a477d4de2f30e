#pragma once
// Draws a scene: each frame its live mesh renderers become the draw list's instances and blob
// shadows (world matrices from their transforms), over the camera, light and particles the
// caller keeps in Frame(). Once warmed to the scene's size a frame allocates nothing.
#include "engine/mesh/draw_list.h"

namespace engine {

class Renderer;
class Scene;

class SceneRenderer {
public:
    explicit SceneRenderer(Renderer& renderer) : renderer(renderer) {}

    // Camera, light, ambient and billboards for the next Draw; instances and shadows are
    // refilled from the scene.
    DrawList& Frame() { return list; }
    const DrawList& Frame() const { return list; }

    void Draw(Scene& scene);

private:
    Renderer& renderer;
    DrawList list;
};

}  // namespace engine
