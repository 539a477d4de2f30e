#pragma once
// Draws a scene's UI model over the 3D frame through the UiPass: screen-space labels and fill
// images in their rects, in UiTree order (later over earlier) with their panel groups'
// opacity; a darker face on the button held down; world-space labels and fills projected
// through the main camera; and the virtual stick while a drag holds it. Positions come from the
// model in screen pixels and are drawn in window points.
#include "engine/core/ref.h"

namespace engine {

class Camera;
class Scene;
class UiPass;
class VirtualStick;

class SceneUi {
public:
    // Call between the pass's BeginFrame and EndFrame. `pixelScale`: drawable pixels per point.
    void Draw(Scene& scene, UiPass& ui, float pixelScale);

private:
    Ref<Camera> curCamera;
    Ref<VirtualStick> curStick;
};

}  // namespace engine
