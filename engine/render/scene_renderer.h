#pragma once
// Draws a scene: each frame its live mesh renderers become the draw list's instances and blob
// shadows (world matrices from their transforms) and the particles of its live effects are
// drawn as billboards, seen through the scene's main camera (the object tagged "MainCamera";
// its aspect follows the frame). Light and ambient are the caller's, in Frame(), and so are any
// billboards put there, which are drawn besides the particles and kept; without a main camera
// Frame()'s view and projection are used. Once warmed to the scene's size a frame allocates
// nothing. Characters are posed from their animators first (CharacterPose).
#include <cstddef>

#include "engine/core/ref.h"
#include "engine/mesh/draw_list.h"
#include "engine/render/character_pose.h"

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
    // Draw's two halves, for timing them apart: the scene walked into the draw list, then the
    // list drawn. Submit goes after a Build of the same frame.
    void Build(Scene& scene);
    void Submit();

private:
    Renderer& renderer;
    DrawList list;
    Ref<Camera> mainCamera;  // found once, searched again only when it has gone
    CharacterPose pose;
    std::size_t ownBillboards = 0;  // the caller's, before the particles ride behind them
};

}  // namespace engine
