#pragma once
// A serving counter. A DineIn counter's serve step hands the front dine-in customer one food item
// on one tray, puts ten banknotes on the counter's pile and raises OnDineInCustomerServed; a
// DriveThru counter's hands one food item to the car waiting at the window, puts ten banknotes on
// its pile and raises OnDriveThurCustomerServed. Without a helper the player's trigger runs the
// step while the player stands here; with one, the counter runs it by itself every servingTime
// seconds.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "engine/routines/routine.h"
#include "game/enumerators/reception_type.h"
#include "game/helpers/carrier_station.h"
#include "game/helpers/shop_station.h"

namespace game {

class CashGenerationSystem;
class DineInCustomerManager;
class StackingHandler;

class ReceptionProfile : public engine::Component, public CarrierStation, public ShopStation {
public:
    // What the shop's readers see of it.
    ShopPlace Place() const override { return ShopPlace::Counter; }
    void Describe(ShopLook& look) const override;

    // How a serve step ended.
    enum class ServeResult {
        OutOfStock,  // no food item or no tray: the sign is hidden
        NoSeat,      // nobody queued or no free seat: the sign is shown
        NotReady,    // the front customer or car isn't waiting (or is already served)
        Served,
    };

    float servingTime = 0;
    engine::Ref<engine::GameObject> helperObject;
    bool hasAHelper = false;
    ReceptionType receptionType = ReceptionType::DineIn;
    engine::Ref<StackingHandler> foodStack;
    engine::Ref<StackingHandler> trayStack;  // DineIn counters only
    engine::Ref<CashGenerationSystem> cashGenerationSystem;
    float curTimer = 0;
    // The serve under way is the helper's, not the baker's (see CashLedger::PaidWithoutBaker).
    bool helperServing = false;
    engine::Ref<DineInCustomerManager> dineInCustomerManager;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void UpgradeTheItem();
    void ServeTheCustomer();
    void GiveToDineInCustomer(StackingHandler& f, StackingHandler& t);
    engine::Routine DroppingCoroutineDineIn(engine::Ref<StackingHandler> food,
                                            engine::Ref<StackingHandler> tray);
    engine::Routine DroppingCoroutineDriveThru(engine::Ref<StackingHandler> food);

    // One serve from these stacks into this pile; also run by the player's trigger.
    ServeResult ServeStep(StackingHandler& food, StackingHandler& tray, CashGenerationSystem& pile);
    // One serve from this food stack to the car at the drive-thru window; also run by the player's
    // trigger. A car is served once.
    ServeResult ServeCarStep(StackingHandler& food, CashGenerationSystem& pile);

    // The player serves while standing here, unless a helper does.
    Order CarrierOrder() const override { return Order::Serving; }
    bool OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;
    void OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) override;

    static void Describe(engine::TypeBuilder<ReceptionProfile>& t);
};

}  // namespace game
