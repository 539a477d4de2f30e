#include "game/helpers/hint_guide.h"

#include <glm/geometric.hpp>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/label.h"
#include "game/helpers/arrow_pointer.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/prices.h"
#include "game/managers/cash_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/profiles/unlock_profile.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/counter_upgrade_base.h"

namespace game {

namespace {
constexpr std::string_view kCollect = "Collect the cash!";
constexpr std::string_view kServe = "Stand here to serve!";
}  // namespace

void HintGuide::Describe(engine::TypeBuilder<HintGuide>& t) {
    t.Field("arrowPointer", &HintGuide::arrowPointer);
    t.Field("hintText", &HintGuide::hintText);
    t.Field("player", &HintGuide::player);
    t.Field("servingSpot", &HintGuide::servingSpot);
    t.Field("counter", &HintGuide::counter);
    t.Field("startingCash", &HintGuide::startingCash);
    t.Field("cashWaitSeconds", &HintGuide::cashWaitSeconds);
    t.Field("idleSeconds", &HintGuide::idleSeconds);
    t.Field("serveRadius", &HintGuide::serveRadius);
}

void HintGuide::Awake() {
    engine::PrefsStore& prefs = scene().Prefs();
    cashLearnt = prefs.GetInt(PrefKeys::HintCashDone, 0) != 0;
    serveLearnt = prefs.GetInt(PrefKeys::HintServeDone, 0) != 0;
}

void HintGuide::OnEnable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Subscribe(this, &HintGuide::CustomerServed);
}

void HintGuide::OnDisable() {
    ShopEvents::Of(scene()).OnDineInCustomerServed.Unsubscribe(this, &HintGuide::CustomerServed);
}

void HintGuide::Start() {
    for (CashGenerationSystem* pile : scene().FindObjectsOfType<CashGenerationSystem>(true))
        if (pile != startingCash.Get()) piles.emplace_back(pile);
    for (UnlockProfile* zone : scene().FindObjectsOfType<UnlockProfile>(true)) unlockZones.emplace_back(zone);
    for (CounterUpgradeBase* zone : scene().FindObjectsOfType<CounterUpgradeBase>(true))
        upgradeZones.emplace_back(zone);
    for (const auto& pile : piles) landedSeen += pile->notesLanded;
    paidInSeen = CashLedger::Of(scene()).CashPaidIn();
}

void HintGuide::CustomerServed() {
    if (serveLearnt) return;
    const bool byCashier = counter && counter->hasAHelper;
    if (byCashier && !(servingSpot && PlayerNear(*servingSpot, serveRadius))) return;
    serveLearnt = true;
    scene().Prefs().SetInt(PrefKeys::HintServeDone, 1);
}

bool HintGuide::PlayerNear(const engine::Transform& spot, float radius) const {
    if (!player) return false;
    glm::vec3 d = player->Position() - spot.Position();
    d.y = 0;
    return glm::length(d) <= radius;
}

bool HintGuide::CustomerWaiting() const {
    const DineInCustomerManager* queue = DineInCustomerManager::Instance(scene());
    if (!queue) return false;
    for (const auto& customer : queue->customers)
        if (customer && !customer->isServed && customer->curState == CustomerState::IsWaitingToBeServed)
            return true;
    return false;
}

bool HintGuide::BreadToServe() const {
    // Before the counter holds bread, standing at it serves no one, and the arrow belongs to
    // the mission that brings the bread.
    return counter && counter->foodStack && !counter->foodStack->IsEmpty();
}

engine::Transform* HintGuide::LyingCash() {
    int64_t landed = 0;
    engine::Transform* lying = nullptr;
    for (const auto& pile : piles) {
        if (!pile) continue;
        landed += pile->notesLanded;
        if (!lying && !pile->cashMade.empty() && pile->gameObject().ActiveInHierarchy())
            lying = &pile->transform();
    }
    if (landed > landedSeen && !cashLearnt) {
        cashLearnt = true;
        scene().Prefs().SetInt(PrefKeys::HintCashDone, 1);
    }
    landedSeen = landed;
    lyingSeconds = lying ? lyingSeconds + FrameTime().deltaTime : 0.0f;
    return lyingSeconds >= cashWaitSeconds ? lying : nullptr;
}

engine::Transform* HintGuide::NextZone() {
    const CashManager* wallet = CashManager::Instance(scene());
    const int64_t cash = wallet ? wallet->totalCash : 0;
    engine::Transform* best = nullptr;
    const std::string* bestName = nullptr;
    int64_t bestPrice = std::numeric_limits<int64_t>::max();
    bool bestAffordable = false;
    auto consider = [&](engine::Transform& at, int64_t price, const std::string& name) {
        const bool affordable = price <= cash;
        // An affordable zone beats any other; then the cheaper one.
        if (bestAffordable && !affordable) return;
        if (affordable == bestAffordable && price >= bestPrice) return;
        best = &at;
        bestName = &name;
        bestPrice = price;
        bestAffordable = affordable;
    };
    for (const auto& zone : unlockZones)
        if (zone && !zone->isUnlocked && zone->gameObject().ActiveInHierarchy() && zone->fillerCanvas &&
            zone->fillerCanvas->ActiveInHierarchy())
            consider(zone->transform(), zone->curRemainingPrice, zone->displayName);
    for (const auto& zone : upgradeZones)
        if (zone && zone->gameObject().ActiveInHierarchy() && zone->StationIsBuilt() &&
            (!zone->zoneDisplay || zone->zoneDisplay->ActiveInHierarchy()))
            consider(zone->transform(), zone->CurRemainingPrice, zone->NextUpgradeName());
    if (!best) return nullptr;
    // Written only when the target changes: the caption is kept across frames.
    if (nextTarget.Get() != best || nextAffordable != bestAffordable) {
        nextTarget = best;
        nextAffordable = bestAffordable;
        const std::string name = bestName->empty() ? std::string("the next zone") : *bestName;
        nextCaption = bestAffordable ? "Next: " + name
                                     : "Save up for " + name + " (" +
                                           Prices::DollarText(static_cast<int32_t>(bestPrice)) + ")";
    }
    return best;
}

void HintGuide::LateUpdate() {
    engine::Transform* cash = LyingCash();
    const CashLedger& books = CashLedger::Of(scene());
    if (books.CashPaidIn() != paidInSeen) {
        paidInSeen = books.CashPaidIn();
        idleTimer = 0;
        nextTarget = nullptr;
    } else {
        idleTimer += FrameTime().deltaTime;
    }

    if (!serveLearnt && servingSpot && CustomerWaiting() && BreadToServe() &&
        !PlayerNear(*servingSpot, serveRadius)) {
        Show(Hint::Serve, servingSpot.Get(), kServe);
        return;
    }
    if (!cashLearnt && cash) {
        Show(Hint::Cash, cash, kCollect);
        return;
    }
    const bool onboarded = scene().Prefs().GetInt(PrefKeys::TutDone, 0) != 0;
    if (onboarded && idleTimer >= idleSeconds)
        if (engine::Transform* zone = NextZone()) {
            Show(Hint::NextZone, zone, nextCaption);
            return;
        }
    Show(Hint::None, nullptr, {});
}

void HintGuide::Show(Hint hint, engine::Transform* target, std::string_view caption) {
    curHint = hint;
    if (engine::Label* label = hintText.Get(); label && label->text != caption)
        label->SetText(std::string(caption));
    ArrowPointer* arrow = arrowPointer.Get();
    if (!arrow) return;
    if (arrow->hintTarget.Get() != target) arrow->hintTarget = target;
    engine::GameObject& body = arrow->gameObject();
    if (target && !body.ActiveSelf()) {
        body.SetActive(true);
        arrowLent = true;
    } else if (!target && arrowLent) {
        body.SetActive(false);
        arrowLent = false;
    }
}

}  // namespace game
