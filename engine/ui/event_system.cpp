/*
 * Queues pointer edges and UI commands as they are fed, then plays them in order at the start of
 * the next frame. FeedPointer, FeedEdge and FeedCommand append to one list; BeforeUpdate swaps
 * that list out and turns its entries into selection changes and clicks. Hit tests and panel
 * lookups walk the UI tree afresh each time, so a click that hides or opens a panel already
 * affects the entries after it. The selection and the pressed button carry over from frame to
 * frame.
 */
#include "engine/ui/event_system.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_tree.h"

namespace engine {

namespace {
// The object counts as inside itself, so a button on the panel's own object is found too.
bool Inside(const GameObject& object, const GameObject& ancestor) {
    for (const Transform* t = &object.transform(); t; t = t->Parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// Up is negative because screen y grows downwards.
glm::vec2 DirectionOf(UiCommand command) {
    switch (command) {
        case UiCommand::Up:
            return {0, -1};
        case UiCommand::Down:
            return {0, 1};
        case UiCommand::Left:
            return {-1, 0};
        case UiCommand::Right:
            return {1, 0};
        default:
            return {0, 0};
    }
}
}  // namespace

// Both lists get the full capacity because BeforeUpdate swaps them every frame.
EventSystem::EventSystem(Scene& scene) : SceneSystem(scene) {
    queued.reserve(kMaxQueuedEdges);
    handling.reserve(kMaxQueuedEdges);
    candidates.reserve(16);
}

EventSystem& EventSystem::Of(Scene& scene) {
    return scene.System<EventSystem>();
}

Button* EventSystem::Pressed() const {
    return pressedButton.Get();
}

void EventSystem::FeedPointer(bool down, glm::vec2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        Log::Warning("EventSystem: ignored a pointer position that is not a number");
        return;
    }
    pointerPosition = position;
    // Only a change of state becomes an edge; plain movement just updates pointerPosition. fedDown
    // follows what was fed, while pointerDown follows what a frame has handled.
    if (down == fedDown) return;
    fedDown = down;
    if (queued.size() < kMaxQueuedEdges) queued.push_back({down, position});
}

void EventSystem::FeedEdge(const PointerEdge& edge) {
    // Keeping fedDown in step stops a later FeedPointer with the same state from queueing the edge
    // twice.
    if (!edge.isCommand) {
        pointerPosition = edge.position;
        fedDown = edge.down;
    }
    if (queued.size() < kMaxQueuedEdges) queued.push_back(edge);
}

GameObject* EventSystem::Raycast(glm::vec2 position) {
    GameObject* top = nullptr;
    UiTree::Walk(scene, [&](const UiNode& node) {
        if (!node.blocksRaycasts || !node.rect.Contains(position)) return;
        const GameObject& o = *node.object;
        const auto* button = o.GetComponent<Button>();
        const auto* layout = o.GetComponent<RectLayout>();
        // The walk runs in draw order, so each match replaces the one beneath it and the last one
        // left is on top.
        if ((button && button->IsEnabled()) || (layout && layout->IsEnabled() && layout->raycastTarget))
            top = node.object;
    });
    return top;
}

Button* EventSystem::HitTest(glm::vec2 position) {
    GameObject* hit = Raycast(position);
    // A raycast target nested in a button counts as that button; one with no button above it gives
    // null and so shields what it covers.
    Button* button = hit ? hit->GetComponentInParent<Button>() : nullptr;
    return button && button->IsInteractable() ? button : nullptr;
}

PanelGroup* EventSystem::ModalPanel() {
    PanelGroup* top = nullptr;
    UiTree::Walk(scene, [&](const UiNode& node) {
        // Both values already include the groups above, so a modal panel inside a faded-out parent
        // does not count as shown.
        if (!(node.alpha > 0) || !node.interactable) return;
        for (const auto& c : node.object->Components())
            if (auto* group = dynamic_cast<PanelGroup*>(c.get()); group && group->IsEnabled() && group->modal)
                top = group;
    });
    return top;
}

void EventSystem::CollectButtons(PanelGroup& panel, bool cancelOnly) {
    candidates.clear();
    const GameObject& root = panel.gameObject();
    UiTree::Walk(scene, [&](const UiNode& node) {
        if (!(node.alpha > 0) || !node.interactable || !Inside(*node.object, root)) return;
        auto* button = node.object->GetComponent<Button>();
        if (button && button->IsInteractable() && (!cancelOnly || button->cancel))
            candidates.push_back({button, node.rect.Centre()});
    });
}

bool EventSystem::FeedCommand(UiCommand command) {
    PanelGroup* panel = ModalPanel();
    if (!panel) return false;
    if (command == UiCommand::Cancel) {
        CollectButtons(*panel, true);
        if (candidates.empty()) return false;
    }
    if (queued.size() < kMaxQueuedEdges) queued.push_back({false, pointerPosition, true, command});
    return true;
}

void EventSystem::Select(Button* button, bool focus) {
    selected = button ? &button->gameObject() : nullptr;
    focusVisible = focus && button;
}

void EventSystem::HandleCommand(UiCommand command) {
    // Looked up again, not remembered from FeedCommand: an earlier entry of the same frame may
    // have closed the panel or opened another.
    PanelGroup* panel = ModalPanel();
    if (!panel) return;
    if (command == UiCommand::Cancel) {
        CollectButtons(*panel, true);
        // Closed, the sheet opens next time with nothing marked.
        focusVisible = false;
        // The click comes last because an operation it calls may feed a command, and FeedCommand
        // can refill candidates. The same holds for current after a Submit.
        if (!candidates.empty()) candidates.front().button->Click();
        return;
    }
    CollectButtons(*panel, false);
    if (candidates.empty()) return;
    const Candidate* current = nullptr;
    for (const Candidate& c : candidates)
        if (&c.button->gameObject() == selected.Get()) current = &c;
    if (!current) {
        // Nothing of this panel is selected yet: the first key only shows where the focus is, on
        // its first button that does not close it.
        Button* first = candidates.front().button;
        for (const Candidate& c : candidates)
            if (!c.button->cancel) {
                first = c.button;
                break;
            }
        Select(first, true);
        return;
    }
    if (!focusVisible) {
        // Picked by the pointer, or left from an earlier visit: show it first, so a key never
        // presses a button the player cannot see marked.
        Select(current->button, true);
        return;
    }
    if (command == UiCommand::Submit) {
        current->button->Click();
        return;
    }
    // The nearest button that way, within 45 degrees of it; past the last one, round to the
    // farthest one the other way.
    const glm::vec2 way = DirectionOf(command);
    const Candidate* ahead = nullptr;
    const Candidate* behind = nullptr;
    float aheadScore = 0, behindScore = 0;
    for (const Candidate& c : candidates) {
        if (&c == current) continue;
        const glm::vec2 d = c.centre - current->centre;
        const float along = glm::dot(d, way);
        // The length of the offset at right angles to the direction; more of it than of along
        // means beyond 45 degrees.
        const float across = std::abs(glm::dot(d, glm::vec2(-way.y, way.x)));
        if (across > std::abs(along)) continue;
        // Sideways distance costs double. For Down, a button at offset (30, 100) scores 160 and
        // one at (0, 150) scores 150, so the straighter one wins though it is farther.
        const float score = std::abs(along) + 2.0f * across;
        // The half-pixel margin leaves out buttons whose centres practically coincide with the
        // current one. Behind, the highest score wins, with sideways distance taken off.
        if (along > 0.5f && (!ahead || score < aheadScore)) {
            ahead = &c;
            aheadScore = score;
        } else if (along < -0.5f && (!behind || std::abs(along) - 2.0f * across > behindScore)) {
            behind = &c;
            behindScore = std::abs(along) - 2.0f * across;
        }
    }
    if (const Candidate* next = ahead ? ahead : behind) Select(next->button, true);
}

void EventSystem::BeforeUpdate(float) {
    // A press and release fed between the same two frames set both flags, while pointerDown ends
    // up false.
    downThisFrame = false;
    upThisFrame = false;
    // A click may feed the pointer again (the bot); that waits for the next frame.
    handling.swap(queued);
    queued.clear();
    for (const PointerEdge& edge : handling) {
        if (edge.isCommand) {
            HandleCommand(edge.command);
        } else if (edge.down) {
            pointerDown = true;
            downThisFrame = true;
            Button* button = HitTest(edge.position);
            Select(button, false);
            pressedButton = button;
        } else {
            pointerDown = false;
            upThisFrame = true;
            Button* pressed = pressedButton.Get();
            // Reset before the click, so Pressed() is already null while the button's operations
            // run.
            pressedButton.Reset();
            // The second hit test drops the click if the pointer slid off, or if the button got
            // covered or stopped being interactable since the press.
            if (pressed && HitTest(edge.position) == pressed) pressed->Click();
        }
    }
    handling.clear();
}

}  // namespace engine
