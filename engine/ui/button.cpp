#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/ui_registry.h"

namespace engine {

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable);
    t.Field("cancel", &Button::cancel);
    t.Field("onClick", &Button::onClick);
}

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && PanelGroup::InteractableOf(gameObject());
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    // Each call runs on a copy: a called operation may change this button's bindings.
    for (size_t i = 0; i < onClick.size(); ++i) {
        ButtonCall call = onClick[i];
        call.Invoke(gameObject());
    }
    return true;
}

bool Button::Calls(const GameObject& target) const {
    for (const ButtonCall& call : onClick)
        if (call.target.Get() == &target) return true;
    return false;
}

void Button::OnEnable() {
    UiRegistry::Of(scene()).Add(*this);
}

void Button::OnDisable() {
    UiRegistry::RemoveFrom(scene(), *this);
}

}  // namespace engine
