#pragma once
// Show and hide helpers for screen panel groups.

namespace engine {
class PanelGroup;
}

namespace game {

class ExtensionMethods {
public:
    // Opaque, interactable, catches touches.
    static void ShowCanvas(engine::PanelGroup& canvas);
    // Transparent, not interactable, lets touches through.
    static void HideCanvas(engine::PanelGroup& canvas);
};

}  // namespace game
