#include "game/profiles/upgrades/machine_upgrade_profile.h"

#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "game/helpers/pref_keys.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"

namespace game {

void MachineUpgradeProfile::Describe(engine::TypeBuilder<MachineUpgradeProfile>& t) {
    t.Inherit<CounterUpgradeBase>();
    t.Field("prefsId", &MachineUpgradeProfile::prefsId, engine::Required);
    t.Field("soupMachine", &MachineUpgradeProfile::soupMachine);
    t.Field("sinkMachine", &MachineUpgradeProfile::sinkMachine);
    t.Field("machineType", &MachineUpgradeProfile::machineType, engine::Required);
    t.Field("cashPrefab", &MachineUpgradeProfile::cashPrefab, engine::Required);
}

void MachineUpgradeProfile::Awake() {
    // PrefString() hands out this string, so it is built before LoadPrices runs. Putting
    // machineType ahead of prefsId keeps a Food zone and a Tray zone with the same prefsId apart.
    prefString = PrefKeys::Key(PrefKeys::Key("Upgrade", machineType), prefsId);
    LoadPrices();
}

engine::Routine MachineUpgradeProfile::StartTakingCashFromPlayer(engine::Ref<engine::Transform> player) {
    return TakeCash(std::move(player), cashPrefab);
}

bool MachineUpgradeProfile::NextUpgradeBringsHelper() const {
    return machineType == PlayerContents::Tray && sinkMachine && !sinkMachine->hasWorker;
}

bool MachineUpgradeProfile::StationIsBuilt() const {
    switch (machineType) {
        case PlayerContents::Food:
            // An empty reference counts as not built, and so does a machine whose object is still
            // switched off.
            return soupMachine && soupMachine->IsActiveAndEnabled();
        case PlayerContents::Tray:
            return sinkMachine && sinkMachine->IsActiveAndEnabled();
        default:
            // A wrong machineType is reported when the price has been paid.
            return true;
    }
}

// Throws before the feedback and the price reset, so neither happens unless a station has been
// upgraded.
void MachineUpgradeProfile::UpgradeTheCounter() {
    switch (machineType) {
        case PlayerContents::Food:
            if (!soupMachine)
                throw std::invalid_argument(gameObject().Path() +
                                            ": MachineUpgradeProfile has no soupMachine");
            soupMachine->UpgradeTheItem();
            break;
        case PlayerContents::Tray:
            if (!sinkMachine)
                throw std::invalid_argument(gameObject().Path() +
                                            ": MachineUpgradeProfile has no sinkMachine");
            sinkMachine->UpgradeTheItem();
            break;
        default:
            throw std::out_of_range("machineType");
    }
    PlayUpgradeFeedback();
    ResetThePriceAfterUpgrade();
}

}  // namespace game
