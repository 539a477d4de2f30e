#include "game/profiles/item_upgrade_profile.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/label.h"
#include "engine/ui/pictogram.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/prices.h"
#include "game/helpers/upgrade_effect.h"
#include "game/helpers/upgrade_tick.h"
#include "game/managers/audio_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"

namespace game {

void ItemUpgradeProfile::Describe(engine::TypeBuilder<ItemUpgradeProfile>& t) {
    t.Field("upgradeType", &ItemUpgradeProfile::upgradeType, engine::Required);
    // A negative price would pay the player for buying.
    t.Field("itemPrice", &ItemUpgradeProfile::itemPrice, engine::Required, &Prices::CheckNotNegative);
    t.Field("priceIncrementMultiplier", &ItemUpgradeProfile::priceIncrementMultiplier, engine::Required,
            &Prices::CheckNotNegativeFactor);
    t.Field("priceText", &ItemUpgradeProfile::priceText);
    t.Field("typeText", &ItemUpgradeProfile::typeText);
    t.Field("effectText", &ItemUpgradeProfile::effectText);
    t.Field("blocker", &ItemUpgradeProfile::blocker);
    t.Field("pictogram", &ItemUpgradeProfile::pictogram);
    t.Field("pictogramImage", &ItemUpgradeProfile::pictogramImage);
    t.Field("upgradeTicks", &ItemUpgradeProfile::upgradeTicks, engine::Required);
    t.Operation("PurchaseUpgrade", &ItemUpgradeProfile::PurchaseUpgrade);
}

void ItemUpgradeProfile::Awake() {
    engine::PrefsStore& prefs = scene().Prefs();
    const std::string priceKey = PrefKeys::Key("CurPrice", upgradeType);
    const std::string levelKey = PrefKeys::Key("Level", upgradeType);
    const int32_t scenePrice = itemPrice;
    itemPrice = prefs.GetInt(priceKey, scenePrice);
    if (itemPrice < 0) {
        engine::Log::Warning(gameObject().Path() + ": stored \"" + priceKey + "\" " +
                             std::to_string(itemPrice) + " is negative; using the scene's " +
                             std::to_string(scenePrice));
        itemPrice = scenePrice;
    }
    const int32_t ticks = static_cast<int32_t>(upgradeTicks.size());
    const int32_t storedLevel = prefs.GetInt(levelKey, 0);
    level = std::clamp(storedLevel, 0, ticks);
    if (level != storedLevel)
        engine::Log::Warning(gameObject().Path() + ": stored \"" + levelKey + "\" " +
                             std::to_string(storedLevel) + " is outside 0.." + std::to_string(ticks) +
                             "; using " + std::to_string(level));
    for (int32_t i = 0; i < level; ++i)
        if (UpgradeTick* tick = upgradeTicks[static_cast<size_t>(i)].Get()) tick->DoneUpgrade();
    SetText();
    SetName();
    if (pictogramImage) pictogramImage->SetName(pictogram);
}

void ItemUpgradeProfile::OnEnable() {
    ShopEvents::Of(scene()).OnCashUpdated.Subscribe(this, &ItemUpgradeProfile::CheckAffordability);
    ShopEvents::Of(scene()).OnEnterResourceArea.Subscribe(this, &ItemUpgradeProfile::OfficeOpened);
}

void ItemUpgradeProfile::OnDisable() {
    ShopEvents::Of(scene()).OnCashUpdated.Unsubscribe(this, &ItemUpgradeProfile::CheckAffordability);
    ShopEvents::Of(scene()).OnEnterResourceArea.Unsubscribe(this, &ItemUpgradeProfile::OfficeOpened);
}

void ItemUpgradeProfile::Start() {
    cashManager = CashManager::Instance(scene());
    audioManager = AudioManager::Instance(scene());
    TestAffordability();
    ShowMaxIfDone();
    // After every Awake: the player's speed and the stored worker upgrades are read by then.
    SetEffect();
}

void ItemUpgradeProfile::OfficeOpened(ResourceType) {
    SetEffect();
}

void ItemUpgradeProfile::SetEffect() {
    if (!effectText) return;
    const bool maxed = level >= static_cast<int32_t>(upgradeTicks.size());
    std::string text = UpgradeEffect::NextLevelText(scene(), upgradeType, maxed);
    if (effectText->Text() != text) effectText->SetText(std::move(text));
}

CashManager* ItemUpgradeProfile::Wallet() const {
    return cashManager ? cashManager.Get() : CashManager::Instance(scene());
}

void ItemUpgradeProfile::ShowBlocker(bool show) {
    if (blocker) blocker->SetActive(show);
}

void ItemUpgradeProfile::TestAffordability() {
    CashManager* wallet = Wallet();
    // Having exactly the price is enough. Without a wallet the row counts as unaffordable and
    // stays covered.
    isAffordable = wallet && wallet->totalCash >= itemPrice;
    ShowBlocker(!isAffordable);
}

void ItemUpgradeProfile::ShowMaxIfDone() {
    // A row with no ticks is at its maximum from the start, since level 0 is not below 0.
    if (level < static_cast<int32_t>(upgradeTicks.size())) return;
    if (priceText) priceText->SetText("MAX");
    isMaxLevel = true;
    ShowBlocker(true);
}

void ItemUpgradeProfile::CheckAffordability() {
    // The plain test would uncover a sold-out row as soon as the wallet could pay its price again.
    if (isMaxLevel) {
        ShowBlocker(true);
        return;
    }
    TestAffordability();
}

void ItemUpgradeProfile::PurchaseUpgrade() {
    if (!isAffordable || isMaxLevel || static_cast<size_t>(level) >= upgradeTicks.size()) return;
    CashManager* wallet = Wallet();
    if (!wallet) return;
    if (audioManager) audioManager->PlaySound("Upgrade");
    if (UpgradeTick* tick = upgradeTicks[static_cast<size_t>(level)].Get()) tick->DoneUpgrade();
    CashLedger::Of(scene()).PaidIn(itemPrice);
    wallet->DecrementCashAmount(itemPrice);
    ++level;
    ShopEvents::Of(scene()).CashUpdated();
    switch (upgradeType) {
        case ItemUpgradeType::PlayerSpeed:
            ShopEvents::Of(scene()).IncrementSpeedPlayer();
            break;
        case ItemUpgradeType::WorkerSpeed:
            ShopEvents::Of(scene()).IncrementSpeedWorker();
            break;
        case ItemUpgradeType::PlayerLimit:
            ShopEvents::Of(scene()).IncrementLimitPlayer();
            break;
        case ItemUpgradeType::WorkerLimit:
            ShopEvents::Of(scene()).IncrementLimitWorker();
            break;
        case ItemUpgradeType::AddWorker:
            ShopEvents::Of(scene()).AddWorkerEvent();
            break;
        case ItemUpgradeType::AddProfits:
            ShopEvents::Of(scene()).IncrementProfits();
            break;
        default:
            throw std::out_of_range("upgradeType");
    }
    itemPrice = Prices::ScaleBy(itemPrice, priceIncrementMultiplier);
    SetText();
    SetEffect();
    engine::PrefsStore& prefs = scene().Prefs();
    prefs.SetInt(PrefKeys::Key("CurPrice", upgradeType), itemPrice);
    prefs.SetInt(PrefKeys::Key("Level", upgradeType), level);
    TestAffordability();
    ShowMaxIfDone();
}

void ItemUpgradeProfile::SetText() {
    if (priceText) priceText->SetText(CashManager::FormatCash(itemPrice));
}

// Player and worker rows of the same kind share a caption. An unlisted type throws even when there
// is no label to fill.
void ItemUpgradeProfile::SetName() {
    const char* caption = nullptr;
    switch (upgradeType) {
        case ItemUpgradeType::PlayerSpeed:
        case ItemUpgradeType::WorkerSpeed:
            caption = "MOVE SPEED";
            break;
        case ItemUpgradeType::PlayerLimit:
        case ItemUpgradeType::WorkerLimit:
            caption = "CAPACITY";
            break;
        case ItemUpgradeType::AddWorker:
            caption = "EMPLOYEE";
            break;
        case ItemUpgradeType::AddProfits:
            caption = "PROFITS";
            break;
        default:
            throw std::out_of_range("upgradeType");
    }
    if (typeText) typeText->SetText(caption);
}

}  // namespace game
