/*
 * Registers the food stack by name, without marking it required as the dine-in counter does.
 */
#include "game/profiles/counters/drive_thru_counter_profile.h"

#include "engine/core/type_builder.h"

namespace game {

void DriveThruCounterProfile::Describe(engine::TypeBuilder<DriveThruCounterProfile>& t) {
    t.Field("stackingHandler", &DriveThruCounterProfile::stackingHandler);
}

}  // namespace game
