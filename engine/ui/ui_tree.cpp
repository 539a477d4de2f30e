#include "engine/ui/ui_tree.h"

#include "engine/ui/button.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"

namespace engine {

bool UiTree::KeptClearAt(Scene& scene, glm::vec2 point) {
    bool covered = false;
    Walk(scene, [&](const UiNode& node) {
        if (covered || !(node.alpha > 0.0f) || !node.rect.Contains(point)) return;
        const RectLayout* layout = node.object->GetComponent<RectLayout>();
        if (layout == nullptr || !layout->IsEnabled() || !layout->keepWorldClear) return;
        const Label* label = node.object->GetComponent<Label>();
        const bool drawsText =
            label != nullptr && label->IsEnabled() && !label->worldSpace && !label->text.empty();
        const FillImage* fill = node.object->GetComponent<FillImage>();
        const bool drawsFill = fill != nullptr && fill->IsEnabled() && !fill->worldSpace;
        const Button* button = node.object->GetComponent<Button>();
        covered = drawsText || drawsFill || (button != nullptr && button->IsEnabled());
    });
    return covered;
}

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
