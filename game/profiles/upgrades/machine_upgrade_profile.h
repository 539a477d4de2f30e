#pragma once
// The upgrade zone beside a bread machine (machineType Food) or the sink (machineType Tray).
// Its keys start with "Upgrade" + machineType's name + prefsId.
#include <cstdint>
#include <string>

#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/enumerators/player_contents.h"
#include "game/systems/counter_upgrade_base.h"

namespace game {

class SinkMachineProfile;
class SoupMachineProfile;

class MachineUpgradeProfile : public CounterUpgradeBase {
public:
    int32_t prefsId = 0;
    engine::Ref<SoupMachineProfile> soupMachine;
    engine::Ref<SinkMachineProfile> sinkMachine;
    PlayerContents machineType = PlayerContents::Food;
    engine::Prefab cashPrefab;
    std::string prefString;

    void Awake() override;
    void UpgradeTheCounter() override;
    const std::string& PrefString() const override { return prefString; }
    bool StationIsBuilt() const override;
    bool NextUpgradeBringsHelper() const override;

    static void Describe(engine::TypeBuilder<MachineUpgradeProfile>& t);

protected:
    engine::Routine StartTakingCashFromPlayer(engine::Ref<engine::Transform> player) override;
};

}  // namespace game
