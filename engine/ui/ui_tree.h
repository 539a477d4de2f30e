#pragma once
// Walks the scene's UI in draw order: roots in scene order, each object before its children,
// children in sibling order; what comes later is drawn over what came before. Inactive objects
// and everything under them are skipped, and so are objects with no live UI component on them
// or below them (UiRegistry). Each visited object comes with what it inherits: its
// screen rect (RectLayout, else its parent's) and the effective values of the panel groups on
// it and above it. The renderer draws from this walk and the EventSystem hit-tests with it, so
// what is seen on top is what gets the touch.
//
//   UiTree::Walk(scene, [&](const UiNode& node) {
//       if (auto* label = node.object->GetComponent<Label>()) ...draw at node.rect, node.alpha
//   });
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_registry.h"

namespace engine {

struct UiNode {
    GameObject* object = nullptr;
    ScreenRect rect;
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class UiTree {
public:
    template <class F>
    static void Walk(Scene& scene, F&& visit) {
        const Screen& screen = Screen::Of(scene);
        UiNode top;
        top.rect = screen.SafeRect();
        const std::vector<const GameObject*>& branches = UiRegistry::Of(scene).Branches();
        const auto& roots = scene.Roots();
        // By index and by re-reading the size: a visitor must not break the walk it is in.
        for (size_t i = 0; i < roots.size(); ++i) Descend(*roots[i], top, screen.Scale(), branches, visit);
    }

    // Whether the screen point (pixels) lies under the HUD: the rect of a shown object whose
    // RectLayout keeps world-space UI clear, unless all it shows is a label without text.
    static bool KeptClearAt(Scene& scene, glm::vec2 point);

    // The node of `object` under `parent`: its rect placed and its groups applied.
    static UiNode Enter(GameObject& object, const UiNode& parent, float scale);

private:
    template <class F>
    static void Descend(GameObject& object, const UiNode& parent, float scale,
                        const std::vector<const GameObject*>& branches, F& visit) {
        if (!object.ActiveSelf()) return;
        if (!std::binary_search(branches.begin(), branches.end(), &object)) return;
        UiNode node = Enter(object, parent, scale);
        visit(static_cast<const UiNode&>(node));
        const auto& children = object.transform().Children();
        for (size_t i = 0; i < children.size(); ++i)
            Descend(children[i]->gameObject(), node, scale, branches, visit);
    }
};

}  // namespace engine
