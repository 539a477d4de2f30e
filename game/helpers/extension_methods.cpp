/*
 * Sets visibility and both input flags together, since alpha alone would leave an invisible panel
 * still catching touches.
 */
#include "game/helpers/extension_methods.h"

#include "engine/ui/panel_group.h"

namespace game {

void ExtensionMethods::ShowCanvas(engine::PanelGroup& canvas) {
    canvas.alpha = 1;
    canvas.interactable = true;
    canvas.blocksRaycasts = true;
}

void ExtensionMethods::HideCanvas(engine::PanelGroup& canvas) {
    canvas.alpha = 0;
    canvas.interactable = false;
    canvas.blocksRaycasts = false;
}

}  // namespace game
