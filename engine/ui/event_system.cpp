#include "engine/ui/event_system.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_tree.h"

namespace engine {

EventSystem::EventSystem(Scene& scene) : SceneSystem(scene) {
    curQueued.reserve(kMaxQueuedEdges);
    curHandling.reserve(kMaxQueuedEdges);
}

EventSystem& EventSystem::Of(Scene& scene) {
    return scene.System<EventSystem>();
}

Button* EventSystem::Pressed() const {
    return curPressed.Get();
}

void EventSystem::FeedPointer(bool down, glm::vec2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        Log::Warning("EventSystem: ignored a pointer position that is not a number");
        return;
    }
    curPosition = position;
    if (down == curFedDown) return;
    curFedDown = down;
    if (curQueued.size() < kMaxQueuedEdges) curQueued.push_back({down, position});
}

GameObject* EventSystem::Raycast(glm::vec2 position) {
    GameObject* top = nullptr;
    UiTree::Walk(scene, [&](const UiNode& node) {
        if (!node.blocksRaycasts || !node.rect.Contains(position)) return;
        const GameObject& o = *node.object;
        const auto* button = o.GetComponent<Button>();
        const auto* layout = o.GetComponent<RectLayout>();
        if ((button && button->IsEnabled()) || (layout && layout->IsEnabled() && layout->raycastTarget))
            top = node.object;
    });
    return top;
}

Button* EventSystem::HitTest(glm::vec2 position) {
    GameObject* hit = Raycast(position);
    Button* button = hit ? hit->GetComponentInParent<Button>() : nullptr;
    return button && button->IsInteractable() ? button : nullptr;
}

void EventSystem::BeforeUpdate(float) {
    curDownThisFrame = false;
    curUpThisFrame = false;
    // A click may feed the pointer again (the bot); that waits for the next frame.
    curHandling.swap(curQueued);
    curQueued.clear();
    for (const PointerEdge& edge : curHandling) {
        if (edge.down) {
            curDown = true;
            curDownThisFrame = true;
            Button* button = HitTest(edge.position);
            curSelected = button ? &button->gameObject() : nullptr;
            curPressed = button;
        } else {
            curDown = false;
            curUpThisFrame = true;
            Button* pressed = curPressed.Get();
            curPressed.Reset();
            if (pressed && HitTest(edge.position) == pressed) pressed->Click();
        }
    }
    curHandling.clear();
}

}  // namespace engine
