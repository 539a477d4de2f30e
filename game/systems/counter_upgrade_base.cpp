#include "game/systems/counter_upgrade_base.h"

#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/fx/haptics.h"
#include "engine/physics/collider.h"
#include "engine/pool/object_pool.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "engine/ui/pictogram.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/prices.h"
#include "game/managers/audio_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/particle_manager.h"
#include "game/systems/player/player_movement.h"

namespace game {

namespace {
constexpr const char* kRoutine = "StartTakingCashFromPlayer";
}

void CounterUpgradeBase::Describe(engine::TypeBuilder<CounterUpgradeBase>& t) {
    t.Field("upgradePrice", &CounterUpgradeBase::upgradePrice, engine::Required, &Prices::CheckZonePrice);
    // A shrinking price would fall below a payable step after enough upgrades.
    t.Field("percentIncrement", &CounterUpgradeBase::percentIncrement, engine::NoFlags,
            &Prices::CheckNotNegative);
    t.Field("priceText", &CounterUpgradeBase::priceText);
    t.Field("priceFiller", &CounterUpgradeBase::priceFiller);
    t.Field("zoneDisplay", &CounterUpgradeBase::zoneDisplay);
    t.Field("displayName", &CounterUpgradeBase::displayName);
    t.Field("helperName", &CounterUpgradeBase::helperName);
    t.Field("nameText", &CounterUpgradeBase::nameText);
    t.Field("pictogram", &CounterUpgradeBase::pictogram);
    t.Field("helperPictogram", &CounterUpgradeBase::helperPictogram);
    t.Field("pictogramImage", &CounterUpgradeBase::pictogramImage);
}

const std::string& CounterUpgradeBase::NextUpgradeName() const {
    return NextUpgradeBringsHelper() && !helperName.empty() ? helperName : displayName;
}

void CounterUpgradeBase::SetNameText() {
    if (pictogramImage) {
        const std::string& picture =
            NextUpgradeBringsHelper() && !helperPictogram.empty() ? helperPictogram : pictogram;
        if (pictogramImage->Name() != picture) pictogramImage->SetName(picture);
    }
    if (!nameText) return;
    const std::string& name = NextUpgradeName();
    if (nameText->Text() != name) nameText->SetText(name);
}

void CounterUpgradeBase::LoadPrices() {
    engine::PrefsStore& prefs = scene().Prefs();
    const std::string& stem = PrefString();
    const std::string priceKey = PrefKeys::Key(stem, "price");
    curPriceKey = PrefKeys::Key(stem, "curPrice");
    const std::string& curKey = curPriceKey;
    const int32_t scenePrice = upgradePrice;
    upgradePrice = prefs.GetInt(priceKey, scenePrice);
    // Prices only grow from the scene's, which is at least the minimum: a stored price below
    // the minimum is no price this zone could have reached.
    if (upgradePrice < Prices::kMinimumZonePrice) {
        engine::Log::Warning(gameObject().Path() + ": stored \"" + priceKey + "\" " +
                             std::to_string(upgradePrice) + " is below " +
                             std::to_string(Prices::kMinimumZonePrice) + "; using the scene's " +
                             std::to_string(scenePrice));
        upgradePrice = scenePrice;
    }
    // With nothing stored, the whole price is still owed. The clamp turns a stored 0, which
    // TakeCash writes just before the upgrade runs, into 1, so a last payment of 1 can still
    // complete it. std::max keeps the upper bound from falling below the lower, which std::clamp
    // does not allow.
    CurRemainingPrice = prefs.GetInt(curKey, upgradePrice);
    const int32_t sane = std::clamp(CurRemainingPrice, 1, std::max(1, upgradePrice));
    if (sane != CurRemainingPrice) {
        engine::Log::Warning(gameObject().Path() + ": stored \"" + curKey + "\" " +
                             std::to_string(CurRemainingPrice) + " is outside 1.." +
                             std::to_string(upgradePrice) + "; using " + std::to_string(sane));
        CurRemainingPrice = sane;
    }
    upgradeCount = std::max(0, prefs.GetInt(PrefKeys::Key(stem, "count"), 0));
    SetPriceText();
    SetFill();
}

void CounterUpgradeBase::Start() {
    CashManager = game::CashManager::Instance(scene());
    AudioManager = game::AudioManager::Instance(scene());
    SetNameText();
}

void CounterUpgradeBase::Update() {
    if (!zoneDisplay) return;
    const bool built = StationIsBuilt();
    if (zoneDisplay->ActiveSelf() == built) return;
    zoneDisplay->SetActive(built);
    // The station has just come up with what it kept from earlier runs (its helper).
    if (built) SetNameText();
}

game::CashManager* CounterUpgradeBase::Wallet() const {
    return CashManager ? CashManager.Get() : game::CashManager::Instance(scene());
}

// The fill is the share already paid: with a price of 200 and 150 left, (150 - 200) / -200 gives
// 0.25. A price of 0 shows as empty instead of dividing by zero, and the 64-bit arithmetic keeps
// the difference and the negation from overflowing.
void CounterUpgradeBase::SetFill() {
    if (!priceFiller) return;
    float fill = 0;
    if (upgradePrice != 0)
        fill = std::clamp(static_cast<float>(CurRemainingPrice - int64_t{upgradePrice}) /
                              static_cast<float>(-int64_t{upgradePrice}),
                          0.0f, 1.0f);
    priceFiller->SetFillAmount(fill);
}

void CounterUpgradeBase::SetPriceText() {
    if (priceText) priceText->SetText(Prices::DollarText(CurRemainingPrice));
}

void CounterUpgradeBase::OnTriggerEnter(engine::Collider& other) {
    PlayerMovement* player = other.gameObject().GetComponent<PlayerMovement>();
    if (!player) return;
    IsPlayerInTrigger = true;
    // The presence flag is set even when the station is not built, but no payment starts. If it is
    // built during the visit, the player has to enter again to pay.
    if (!StationIsBuilt()) return;
    engine::Ref<engine::Transform> from =
        player->cashSpawnPos ? player->cashSpawnPos : engine::Ref<engine::Transform>(player->transform());
    // One routine a visit: a second entry without a leave must not pay twice as fast.
    StopRoutine(kRoutine);
    StartRoutine(kRoutine, StartTakingCashFromPlayer(from));
}

void CounterUpgradeBase::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().GetComponent<PlayerMovement>()) return;
    IsPlayerInTrigger = false;
    AudioPlayed = false;
    StopRoutine(kRoutine);
}

engine::Routine CounterUpgradeBase::TakeCash(engine::Ref<engine::Transform> player,
                                             engine::Prefab cashPrefab) {
    int32_t iterations = 0;
    for (;;) {
        if (!IsPlayerInTrigger) {
            AudioPlayed = false;
            co_return;
        }
        game::CashManager* wallet = Wallet();
        if (!wallet || wallet->totalCash <= 0) co_return;
        if (!AudioPlayed) {
            AudioPlayed = true;
            if (AudioManager) AudioManager->PlaySound("RemoveCoins");
        }
        // The last step takes only what is left: the label promised that much and no more.
        const int32_t taken = Prices::PayStep(upgradePrice, CurRemainingPrice, wallet->totalCash);
        CurRemainingPrice -= taken;
        CashLedger::Of(scene()).PaidIn(taken);
        wallet->DecrementCashAmount(taken);
        SetFill();
        SetPriceText();
        if (iterations > 2) {
            iterations = 0;
            SendBanknote(player, cashPrefab);
        }
        scene().Prefs().SetInt(curPriceKey, CurRemainingPrice);
        if (CurRemainingPrice <= 0) {
            UpgradeTheCounter();
            co_return;
        }
        ++iterations;
        co_await engine::NextFrame();
    }
}

void CounterUpgradeBase::SendBanknote(const engine::Ref<engine::Transform>& player,
                                      const engine::Prefab& cashPrefab) {
    if (!cashPrefab) return;
    engine::Scene& s = scene();
    glm::vec3 from = player ? player->Position() : transform().Position();
    engine::GameObject& note = engine::ObjectPool::Of(s).Take(cashPrefab, from, glm::quat(1, 0, 0, 0));
    note.transform().SetParent(&transform(), true);
    engine::Ref<engine::GameObject> noteRef(note);
    engine::Scene* sp = &s;
    engine::Tweens::Of(s)
        .LocalJump(note.transform(), glm::vec3(0), 1, 1, 0.15f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([noteRef, sp] {
            if (noteRef) engine::ObjectPool::Of(*sp).Return(*noteRef);
        });
}

void CounterUpgradeBase::PlayUpgradeFeedback() {
    if (ParticleManager* effects = ParticleManager::Instance(scene()))
        effects->PlayUpgradeVfxAt(transform().Position());
    engine::Haptics::Of(scene()).RigidImpact();
}

void CounterUpgradeBase::ResetThePriceAfterUpgrade() {
    upgradePrice = Prices::GrowByPercent(upgradePrice, percentIncrement);
    CurRemainingPrice = upgradePrice;
    SetPriceText();
    SetNameText();
    if (priceFiller) priceFiller->SetFillAmount(0);
    engine::PrefsStore& prefs = scene().Prefs();
    const std::string& stem = PrefString();
    prefs.SetInt(PrefKeys::Key(stem, "curPrice"), CurRemainingPrice);
    prefs.SetInt(PrefKeys::Key(stem, "price"), upgradePrice);
    if (upgradeCount < std::numeric_limits<int32_t>::max()) ++upgradeCount;
    prefs.SetInt(PrefKeys::Key(stem, "count"), upgradeCount);
}

}  // namespace game
