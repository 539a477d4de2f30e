#include "game/profiles/upgrades/reception_upgrade_profile.h"

#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "game/helpers/pref_keys.h"
#include "game/profiles/counters/reception_profile.h"

namespace game {

void ReceptionUpgradeProfile::Describe(engine::TypeBuilder<ReceptionUpgradeProfile>& t) {
    t.Inherit<CounterUpgradeBase>();
    t.Field("receptionProfile", &ReceptionUpgradeProfile::receptionProfile, engine::Required);
    t.Field("cashPrefab", &ReceptionUpgradeProfile::cashPrefab, engine::Required);
}

void ReceptionUpgradeProfile::Awake() {
    // Without a counter the key falls back to the DineIn one, so Awake can still load prices;
    // UpgradeTheCounter is where the empty reference raises an error.
    prefString =
        PrefKeys::Key("Upgrade", receptionProfile ? receptionProfile->receptionType : ReceptionType::DineIn);
    LoadPrices();
}

engine::Routine ReceptionUpgradeProfile::StartTakingCashFromPlayer(engine::Ref<engine::Transform> player) {
    return TakeCash(std::move(player), cashPrefab);
}

bool ReceptionUpgradeProfile::NextUpgradeBringsHelper() const {
    return receptionProfile && !receptionProfile->hasAHelper;
}

bool ReceptionUpgradeProfile::StationIsBuilt() const {
    return receptionProfile && receptionProfile->IsActiveAndEnabled();
}

void ReceptionUpgradeProfile::UpgradeTheCounter() {
    if (!receptionProfile)
        throw std::invalid_argument(gameObject().Path() +
                                    ": ReceptionUpgradeProfile has no receptionProfile");
    // The upgrade goes first, so an exception from it skips both the feedback and the price reset.
    receptionProfile->UpgradeTheItem();
    PlayUpgradeFeedback();
    ResetThePriceAfterUpgrade();
}

}  // namespace game
