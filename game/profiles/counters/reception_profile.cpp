#include "game/profiles/counters/reception_profile.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/shop_record.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/dine_in_counter_profile.h"
#include "game/profiles/customers/car_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/collision_detection_system.h"
#include "game/systems/stacking_system.h"

namespace game {

namespace {
// The jump and the rotation both end at local zero, so the item lands exactly on the parent's
// origin, upright relative to it.
void HopOnto(engine::Scene& scene, engine::GameObject& item, engine::Transform* parent) {
    item.transform().SetParent(parent, true);
    auto& tweens = engine::Tweens::Of(scene);
    // The item may still be hopping onto the counter's stack; that hop would outlast this one
    // and leave the item floating above its new parent.
    tweens.Kill(item.transform());
    tweens.LocalJump(item.transform(), glm::vec3(0), 1, 1, 0.15f).SetEase(engine::Ease::Linear);
    tweens.LocalRotate(item.transform(), glm::vec3(0), 0).SetEase(engine::Ease::Linear);
}

void ShowSign(DineInCustomerManager& manager, bool show) {
    if (manager.noSeatError) manager.noSeatError->SetActive(show);
}
}  // namespace

void ReceptionProfile::Describe(engine::TypeBuilder<ReceptionProfile>& t) {
    t.Field("servingTime", &ReceptionProfile::servingTime);
    t.Field("helperObject", &ReceptionProfile::helperObject);
    t.Field("receptionType", &ReceptionProfile::receptionType);
    t.Field("foodStack", &ReceptionProfile::foodStack, engine::Required);
    t.Field("trayStack", &ReceptionProfile::trayStack);
    t.Field("cashGenerationSystem", &ReceptionProfile::cashGenerationSystem, engine::Required);
}

void ReceptionProfile::Awake() {
    engine::PrefsStore& prefs = scene().Prefs();
    // The keys include receptionType, so dine-in and drive-thru counters keep separate upgrades
    // while counters of one type share theirs. The described servingTime is the fallback until an
    // upgrade has been stored.
    servingTime = prefs.GetFloat(PrefKeys::Key("ServeTime", receptionType), servingTime);
    hasAHelper = prefs.GetInt(PrefKeys::Key("HasHelper", receptionType), 0) != 0;
    if (hasAHelper && helperObject) helperObject->SetActive(true);
    // A drive-thru counter hands over bread without a tray; a dine-in counter cannot serve without.
    if (receptionType == ReceptionType::DineIn && !trayStack)
        engine::Log::Error(gameObject().Path() +
                           ": ReceptionProfile.trayStack: a DineIn counter needs its tray stack");
}

void ReceptionProfile::Start() {
    dineInCustomerManager = DineInCustomerManager::Instance(scene());
}

void ReceptionProfile::LateUpdate() {
    if (!hasAHelper) return;
    // curTimer starts at 0, so a helper serves on its first frame. After that the 0.1 threshold
    // ends the wait slightly early: a servingTime of 2 gives a step after about 1.9 seconds. The
    // timer restarts whatever the step's result, so a failed attempt also waits a full round.
    if (curTimer < 0.1f) {
        curTimer = servingTime;
        ServeTheCustomer();
    } else {
        curTimer -= FrameTime().deltaTime;
    }
}

void ReceptionProfile::ServeTheCustomer() {
    // A routine's first step, the serve, runs inside StartRoutine.
    helperServing = true;
    switch (receptionType) {
        case ReceptionType::DineIn:
            StartRoutine("DroppingCoroutineDineIn", DroppingCoroutineDineIn(foodStack, trayStack));
            helperServing = false;
            return;
        case ReceptionType::DriveThru:
            StartRoutine("DroppingCoroutineDriveThru", DroppingCoroutineDriveThru(foodStack));
            helperServing = false;
            return;
    }
    helperServing = false;
    throw std::out_of_range("ReceptionProfile.receptionType " +
                            std::to_string(static_cast<int32_t>(receptionType)));
}

void ReceptionProfile::GiveToDineInCustomer(StackingHandler& f, StackingHandler& t) {
    StartRoutine("DroppingCoroutineDineIn", DroppingCoroutineDineIn(f, t));
}

engine::Routine ReceptionProfile::DroppingCoroutineDineIn(engine::Ref<StackingHandler> food,
                                                          engine::Ref<StackingHandler> tray) {
    if (!food || !tray || !cashGenerationSystem) co_return;
    if (ServeStep(*food, *tray, *cashGenerationSystem) == ServeResult::OutOfStock) co_return;
    co_await engine::Wait(0.05f);
}

engine::Routine ReceptionProfile::DroppingCoroutineDriveThru(engine::Ref<StackingHandler> food) {
    if (!food || !cashGenerationSystem) co_return;
    if (ServeCarStep(*food, *cashGenerationSystem) == ServeResult::OutOfStock) co_return;
    co_await engine::Wait(0.05f);
}

ReceptionProfile::ServeResult ReceptionProfile::ServeCarStep(StackingHandler& food,
                                                             CashGenerationSystem& pile) {
    if (food.soupsMade.empty()) return ServeResult::OutOfStock;
    DriveThruCustomerManager* road = DriveThruCustomerManager::Instance(scene());
    CarProfile* car = road ? road->FrontCar() : nullptr;
    if (!car || car->curState != CustomerState::IsWaitingToBeServed || car->isServed)
        return ServeResult::NotReady;
    car->isServed = true;
    if (engine::Ref<engine::GameObject> bread = food.GetLastSoupItem(); bread) car->TakeOrder(*bread);
    CashLedger::Of(scene()).NotesPaid(10);
    if (helperServing) CashLedger::Of(scene()).PaidWithoutBaker(10 * int64_t{pile.cashPerPickUp});
    pile.AddCash(10);
    ShopRecord::Of(scene()).CarServed();
    // The drive-thru manager lets this car go; the order sound plays.
    ShopEvents::Of(scene()).DriveThurCustomerServed();
    return ServeResult::Served;
}

ReceptionProfile::ServeResult ReceptionProfile::ServeStep(StackingHandler& food, StackingHandler& tray,
                                                          CashGenerationSystem& pile) {
    DineInCustomerManager* manager =
        dineInCustomerManager ? dineInCustomerManager.Get() : DineInCustomerManager::Instance(scene());
    if (food.soupsMade.empty() || tray.soupsMade.empty()) {
        if (manager) ShowSign(*manager, false);
        return ServeResult::OutOfStock;
    }
    if (!manager || manager->customers.empty() || !manager->IsPlaceAvailableAtTable()) {
        if (manager) ShowSign(*manager, true);
        return ServeResult::NoSeat;
    }
    ShowSign(*manager, false);
    CustomerProfile* customer = manager->customers.front().Get();
    if (!customer || customer->curState != CustomerState::IsWaitingToBeServed || customer->isServed)
        return ServeResult::NotReady;
    customer->isServed = true;
    customer->EnableIk();
    engine::Ref<engine::GameObject> foodItem = food.GetLastSoupItem();
    engine::Ref<engine::GameObject> trayItem = tray.GetLastSoupItem();
    if (foodItem && trayItem) HopOnto(scene(), *foodItem, &trayItem->transform());
    customer->foodItem = foodItem;
    customer->trayItem = trayItem;
    if (trayItem) HopOnto(scene(), *trayItem, customer->stackPos.Get());
    CashLedger::Of(scene()).NotesPaid(10);
    if (helperServing) CashLedger::Of(scene()).PaidWithoutBaker(10 * int64_t{pile.cashPerPickUp});
    pile.AddCash(10);
    ShopRecord::Of(scene()).CustomerServed();
    ShopEvents::Of(scene()).DineInCustomerServed();
    return ServeResult::Served;
}

void ReceptionProfile::UpgradeTheItem() {
    if (hasAHelper) {
        servingTime *= 0.8f;
    } else {
        hasAHelper = true;
        if (helperObject) helperObject->SetActive(true);
    }
    engine::PrefsStore& prefs = scene().Prefs();
    prefs.SetInt(PrefKeys::Key("HasHelper", receptionType), 1);
    prefs.SetFloat(PrefKeys::Key("ServeTime", receptionType), servingTime);
    if (BoardingManager* boarding = BoardingManager::Instance(scene());
        boarding && boarding->curState == BoardingState::HireCashier)
        boarding->SetState(BoardingState::OpenHrOffice);
}

bool ReceptionProfile::OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) {
    if (receptionType == ReceptionType::DriveThru) {
        if (hasAHelper || !foodStack) return false;
        foodStack->CarrierEntered(carrier);
        trigger.ServeCars(*this);
        return true;
    }
    if (hasAHelper || !foodStack || !trayStack) return false;
    foodStack->CarrierEntered(carrier);
    trayStack->CarrierEntered(carrier);
    trigger.ServeDineIn(*this);
    return true;
}

void ReceptionProfile::OnCarrierExit(CollisionDetectionSystem&, StackingSystem& carrier) {
    if (foodStack) foodStack->CarrierLeft(carrier);
}

void ReceptionProfile::Describe(ShopLook& look) const {
    // The first dine-in counter serves guests; the first drive-thru window serves cars.
    if (GetComponent<DineInCounterProfile>()) {
        if (look.counter) return;
        look.counter = &gameObject();
        look.counterDrop = look.counter;
        look.counterFood = StackingHandler::CountIn(foodStack);
        look.counterTrays = StackingHandler::CountIn(trayStack);
        look.playerServes = !hasAHelper;
    } else if (receptionType == ReceptionType::DriveThru && !look.driveThru) {
        look.driveThru = &gameObject();
        look.driveThruFood = StackingHandler::CountIn(foodStack);
        look.playerServesCars = !hasAHelper;
    }
}

}  // namespace game
