#pragma once
// The scene's UI input: the primary pointer (first mouse button or first touch), the selected
// object, and which button is under a screen point.
//
// The window, a test or the bot feeds the pointer with FeedPointer between frames. The next
// frame handles what was fed, in order, before Update: a press selects the interactable button
// under it (or clears the selection when there is none) and a release on the button it was
// pressed on clicks that button. PointerDownThisFrame() then holds for the rest of that frame.
//
// Hit testing walks the UI like the renderer (UiTree): the top-most element under the point
// that catches touches decides. Buttons and RectLayouts marked raycastTarget catch touches,
// unless a panel group above lets touches through (blocksRaycasts false). A button that is not
// interactable, or a raycast target, still takes the touch: what lies under it is not hit.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_system.h"

namespace engine {

class Button;
class GameObject;
class Scene;

class EventSystem : public SceneSystem {
public:
    // Its place in the frame (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, 300};
    explicit EventSystem(Scene& scene);
    static EventSystem& Of(Scene& scene);

    GameObject* Selected() const { return curSelected.Get(); }
    void SetSelected(GameObject* object) { curSelected = object; }

    // The primary pointer's state and position in screen pixels (top left, y down).
    void FeedPointer(bool down, glm::vec2 position);
    // The pointer went down in the frame being run (a press fed before it).
    bool PointerDownThisFrame() const { return curDownThisFrame; }
    bool PointerUpThisFrame() const { return curUpThisFrame; }
    bool IsPointerDown() const { return curDown; }
    glm::vec2 PointerPosition() const { return curPosition; }
    // The button held down under the pointer since its press, for a pressed look.
    Button* Pressed() const;

    // The top-most object catching touches at `position`, or nullptr when the touch falls
    // through to the world.
    GameObject* Raycast(glm::vec2 position);
    // The interactable button that a press at `position` lands on, or nullptr.
    Button* HitTest(glm::vec2 position);

    void BeforeUpdate(float dt) override;

private:
    struct PointerEdge {
        bool down;
        glm::vec2 position;
    };
    // More edges than this between two frames are input noise; the rest are dropped.
    static constexpr size_t kMaxQueuedEdges = 32;

    std::vector<PointerEdge> curQueued;
    std::vector<PointerEdge> curHandling;
    bool curFedDown = false;
    bool curDown = false;
    bool curDownThisFrame = false;
    bool curUpThisFrame = false;
    glm::vec2 curPosition{0};
    Ref<GameObject> curSelected;
    Ref<Button> curPressed;
};

}  // namespace engine
