#pragma once
// The shop's event hub as the scene file knows it: the control that closes the upgrade panels is
// bound to CloseUpgradePanel here. The events themselves belong to the scene (ShopEvents).
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace game {

class EventsManager : public engine::Component {
public:
    // Raises OnCloseUpgradePanel on this scene's events.
    void CloseUpgradePanel();

    static void Describe(engine::TypeBuilder<EventsManager>& t);
};

}  // namespace game
