#pragma once
// Draws a scene: each frame its live mesh renderers become the draw list's instances and blob
// shadows (world matrices from their transforms), seen through the scene's main camera (the
// object tagged "MainCamera"; its aspect follows the frame). Light, ambient and particles are
// the caller's, in Frame(); without a main camera Frame()'s view and projection are used. Once
// warmed to the scene's size a frame allocates nothing.
#include "engine/core/ref.h"
#include "engine/mesh/draw_list.h"

namespace engine {

class Camera;
class Renderer;
class Scene;

class SceneRenderer {
public:
    explicit SceneRenderer(Renderer& renderer) : renderer(renderer) {}

    DrawList& Frame() { return list; }
    const DrawList& Frame() const { return list; }

    void Draw(Scene& scene);

private:
    Renderer& renderer;
    DrawList list;
    Ref<Camera> curCamera;  // found once, searched again only when it has gone
};

}  // namespace engine
