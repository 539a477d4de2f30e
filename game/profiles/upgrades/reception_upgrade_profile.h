#pragma once
// The upgrade zone beside a serving counter: its first upgrade hires the cashier, later ones
// shorten the serving time. Its keys start with "Upgrade" + the counter's receptionType name,
// so two counters of one type share them.
#include <string>

#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/systems/counter_upgrade_base.h"

namespace game {

class ReceptionProfile;

class ReceptionUpgradeProfile : public CounterUpgradeBase {
public:
    engine::Ref<ReceptionProfile> receptionProfile;
    engine::Prefab cashPrefab;
    std::string prefString;

    void Awake() override;
    void UpgradeTheCounter() override;
    const std::string& PrefString() const override { return prefString; }
    bool StationIsBuilt() const override;
    bool NextUpgradeBringsHelper() const override;

    static void Describe(engine::TypeBuilder<ReceptionUpgradeProfile>& t);

protected:
    engine::Routine StartTakingCashFromPlayer(engine::Ref<engine::Transform> player) override;
};

}  // namespace game
