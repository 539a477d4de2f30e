/*
 * Computes one object's inherited UI state from its parent's node, so a walk going down need not
 * climb the ancestors again for each object.
 */
#include "engine/ui/ui_tree.h"

#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"

namespace engine {

UiNode UiTree::Enter(GameObject& object, const UiNode& parent, float scale) {
    UiNode node = parent;
    node.object = &object;
    for (const auto& c : object.Components()) {
        // A disabled layout or group is skipped, which leaves the parent's values in place.
        if (!c->IsEnabled()) continue;
        if (auto* layout = dynamic_cast<const RectLayout*>(c.get())) {
            node.rect = layout->Place(parent.rect, scale);
        } else if (auto* group = dynamic_cast<const PanelGroup*>(c.get())) {
            node.alpha *= group->ClampedAlpha();
            node.interactable = node.interactable && group->interactable;
            node.blocksRaycasts = node.blocksRaycasts && group->blocksRaycasts;
        }
    }
    return node;
}

}  // namespace engine
