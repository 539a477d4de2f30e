#include "game/profiles/counters/drive_thru_counter_profile.h"

#include "engine/core/type_builder.h"
#include "game/systems/collision_detection_system.h"
#include "game/systems/stacking_system.h"

namespace game {

void DriveThruCounterProfile::Describe(engine::TypeBuilder<DriveThruCounterProfile>& t) {
    t.Field("stackingHandler", &DriveThruCounterProfile::stackingHandler);
}

bool DriveThruCounterProfile::OnCarrierEnter(CollisionDetectionSystem&, StackingSystem& carrier) {
    if (stackingHandler && carrier.playerContents == PlayerContents::Food) {
        stackingHandler->CarrierEntered(carrier);
        carrier.StartDropping(*stackingHandler);
    }
    return true;
}

void DriveThruCounterProfile::OnCarrierExit(CollisionDetectionSystem&, StackingSystem& carrier) {
    if (stackingHandler) stackingHandler->CarrierLeft(carrier);
}

}  // namespace game
