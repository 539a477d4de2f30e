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
//
// Keys and the gamepad reach a modal panel group (PanelGroup::modal) while it is shown: the app
// turns arrows or the d-pad, Enter or A, and Escape or B into UiCommands and feeds them here.
// Up, Down, Left and Right move the selection to the nearest button of the top-most modal panel
// that way and Submit clicks the selected button; while no button of the panel is marked as
// selected (FocusVisible), the first command only marks one: the pointer's pick, else the
// panel's first button that is not a cancel button. Cancel clicks the panel's cancel button
// (Button::cancel) and unmarks the selection. They
// are handled in order with the pointer's edges, at the start of the next frame.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/ref.h"
#include "engine/core/scene_system.h"

namespace engine {

class Button;
class GameObject;
class PanelGroup;
class Scene;

enum class UiCommand { Up, Down, Left, Right, Submit, Cancel };

}  // namespace engine

// As recordings of a run name the commands.
template <>
struct engine::EnumNames<engine::UiCommand> {
    static constexpr std::string_view names[] = {"up", "down", "left", "right", "submit", "cancel"};
};

namespace engine {

class EventSystem : public SceneSystem {
public:
    // Its place in the frame (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, 300};
    explicit EventSystem(Scene& scene);
    static EventSystem& Of(Scene& scene);

    GameObject* Selected() const { return selected.Get(); }
    void SetSelected(GameObject* object) { selected = object; }

    // The primary pointer's state and position in screen pixels (top left, y down).
    void FeedPointer(bool down, glm::vec2 position);
    // The pointer went down in the frame being run (a press fed before it).
    bool PointerDownThisFrame() const { return downThisFrame; }
    bool PointerUpThisFrame() const { return upThisFrame; }
    bool IsPointerDown() const { return pointerDown; }
    glm::vec2 PointerPosition() const { return pointerPosition; }
    // The button held down under the pointer since its press, for a pressed look.
    Button* Pressed() const;

    // The top-most object catching touches at `position`, or nullptr when the touch falls
    // through to the world.
    GameObject* Raycast(glm::vec2 position);
    // The interactable button that a press at `position` lands on, or nullptr.
    Button* HitTest(glm::vec2 position);

    // Returns true when the UI takes the command: a modal panel is shown (for Cancel, one with a
    // cancel button to press), so the caller must not also steer, pause or go back with it.
    bool FeedCommand(UiCommand command);
    // The top-most modal panel group that is shown and interactable, or nullptr.
    PanelGroup* ModalPanel();
    // The selection was last moved by a command rather than the pointer: the drawer marks it.
    bool FocusVisible() const { return focusVisible; }

    void BeforeUpdate(float dt) override;

    // A pointer edge, or a command when `isCommand` is set.
    struct PointerEdge {
        bool down = false;
        glm::vec2 position{0};
        bool isCommand = false;
        UiCommand command = UiCommand::Submit;
    };
    // The edges and commands fed since the last frame, in order, that the next frame handles: a
    // recording of a session keeps these.
    const std::vector<PointerEdge>& QueuedInput() const { return queued; }
    // Queues an edge kept by QueuedInput as it was, for a replay to feed the frame the same input.
    void FeedEdge(const PointerEdge& edge);

private:
    struct Candidate {
        Button* button;
        glm::vec2 centre;
    };
    // The interactable buttons shown in `panel`, in draw order; the cancel buttons only, if asked.
    void CollectButtons(PanelGroup& panel, bool cancelOnly);
    void HandleCommand(UiCommand command);
    void Select(Button* button, bool focus);
    // More edges than this between two frames are input noise; the rest are dropped.
    static constexpr size_t kMaxQueuedEdges = 32;

    std::vector<PointerEdge> queued;
    std::vector<PointerEdge> handling;
    bool fedDown = false;
    bool pointerDown = false;
    bool downThisFrame = false;
    bool upThisFrame = false;
    glm::vec2 pointerPosition{0};
    Ref<GameObject> selected;
    Ref<Button> pressedButton;
    bool focusVisible = false;
    std::vector<Candidate> candidates;
};

}  // namespace engine
