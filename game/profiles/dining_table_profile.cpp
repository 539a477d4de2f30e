#include "game/profiles/dining_table_profile.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_builder.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/profiles/stacking_handler.h"

namespace game {

void DiningTableProfile::Describe(engine::TypeBuilder<DiningTableProfile>& t) {
    t.Field("sittingPoints", &DiningTableProfile::sittingPoints, engine::Required);
}

void DiningTableProfile::Start() {
    if (sittingPoints.empty())
        engine::Log::Error(gameObject().Path() +
                           ": DiningTableProfile has no sittingPoints; nobody is ever seated here");
    customerManager = DineInCustomerManager::Instance(scene());
    if (customerManager) customerManager->AddTableToTheCounter(*this);
}

// The first seat that is not booked, or the last seat when every one is. A table without
// seats has no candidate.
SittingPoint* DiningTableProfile::Candidate() const {
    SittingPoint* last = nullptr;
    for (auto& seat : sittingPoints) {
        // Empty references are skipped, so a list holding nothing else yields no candidate.
        if (!seat) continue;
        last = seat.Get();
        if (!seat->isOccupied) return last;
    }
    return last;
}

engine::Transform* DiningTableProfile::CheckForSittingPosition() {
    SittingPoint* seat = Candidate();
    if (!seat) return nullptr;
    const bool wasFree = !seat->isOccupied;
    if (wasFree) seat->UseTheSpot();
    if (seat->curCustomer) return nullptr;
    // Booked, with no guest, by the dirty trays a guest of an earlier launch left: nobody sits
    // there until they are cleared. A seat booked just now for this guest is theirs.
    if (!wasFree && seat->stackingHandler && !seat->stackingHandler->soupsMade.empty()) return nullptr;
    return &seat->transform();
}

bool DiningTableProfile::AnySpotAvailable() const {
    SittingPoint* seat = Candidate();
    return seat && !seat->isOccupied;
}

}  // namespace game
