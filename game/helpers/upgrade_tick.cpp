/*
 * Swaps a level's empty look for its filled one; each reference is tested separately, so one
 * missing object does not block the other.
 */
#include "game/helpers/upgrade_tick.h"

#include "engine/core/game_object.h"
#include "engine/core/type_builder.h"

namespace game {

void UpgradeTick::Describe(engine::TypeBuilder<UpgradeTick>& t) {
    t.Field("done", &UpgradeTick::done, engine::Required);
    t.Field("unDone", &UpgradeTick::unDone, engine::Required);
}

void UpgradeTick::DoneUpgrade() {
    if (done) done->SetActive(true);
    if (unDone) unDone->SetActive(false);
}

}  // namespace game
