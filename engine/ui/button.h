#pragma once
// A pressable screen control. Its rect is its object's (RectLayout). A press that starts and
// ends on it clicks it (EventSystem), which calls every binding of onClick in order. It does
// nothing while it is not interactable: switched off itself, in a group that is not
// interactable, disabled or on an inactive object.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_builder.h"
#include "engine/ui/button_call.h"

namespace engine {

class Button : public Component {
public:
    bool interactable = true;
    // Pressed by Escape or B while its modal panel is shown: the panel's close button.
    bool cancel = false;
    std::vector<ButtonCall> onClick;

    bool IsInteractable() const;
    // Returns false when the button is not interactable and nothing was called. A binding
    // that cannot be called is logged and the others still run.
    bool Click();
    // Whether a click calls an operation on `target`: how a player finds the control that acts
    // on an object (a row's buy button) without knowing the operation's name.
    bool Calls(const GameObject& target) const;

    // Listed with the scene's UiRegistry while live, for the UI walk.
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Button>& t);
};

}  // namespace engine
