/*
 * Lets components react to each other without holding references: a sender calls a raise function,
 * which forwards to the event of the same happening. The events are inline statics, so the whole
 * program shares one of each and no EventsManager object is needed to subscribe or raise.
 */
#pragma once
// The game's publish/subscribe hub: one static event per happening and one static raise
// operation for each. Components subscribe when enabled and unsubscribe when disabled.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/events/event.h"
#include "game/enumerators/resource_type.h"

namespace game {

class EventsManager : public engine::Component {
public:
    static inline engine::Event<> OnDineInCustomerServed;
    static inline engine::Event<> OnAddWorker;
    static inline engine::Event<> OnIncrementSpeedPlayer;
    static inline engine::Event<> OnIncrementLimitPlayer;
    static inline engine::Event<> OnIncrementLimitWorker;
    static inline engine::Event<> OnIncrementSpeedWorker;
    static inline engine::Event<> OnIncrementProfits;
    static inline engine::Event<> OnCashUpdated;
    static inline engine::Event<> OnDriveThurCustomerServed;
    static inline engine::Event<> OnCloseUpgradePanel;
    // The one event with a payload; its handlers take the ResourceType, which UIManager uses to
    // choose a panel.
    static inline engine::Event<ResourceType> OnEnterResourceArea;

    // Raise this once per served customer: besides the order sound, each raise takes one customer
    // off the front of the dine-in queue.
    static void DineInCustomerServed() { OnDineInCustomerServed.Raise(); }
    // Likewise, each raise releases one car.
    static void DriveThurCustomerServed() { OnDriveThurCustomerServed.Raise(); }
    static void EnterResourceArea(ResourceType obj) { OnEnterResourceArea.Raise(obj); }
    static void CloseUpgradePanel() { OnCloseUpgradePanel.Raise(); }
    static void CashUpdated() { OnCashUpdated.Raise(); }
    static void AddWorkerEvent() { OnAddWorker.Raise(); }
    static void IncrementSpeedPlayer() { OnIncrementSpeedPlayer.Raise(); }
    static void IncrementSpeedWorker() { OnIncrementSpeedWorker.Raise(); }
    static void IncrementLimitPlayer() { OnIncrementLimitPlayer.Raise(); }
    static void IncrementLimitWorker() { OnIncrementLimitWorker.Raise(); }
    static void IncrementProfits() { OnIncrementProfits.Raise(); }

    static void Describe(engine::TypeBuilder<EventsManager>& t);
};

}  // namespace game
