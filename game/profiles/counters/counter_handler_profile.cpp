#include "game/profiles/counters/counter_handler_profile.h"

#include "engine/core/type_builder.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/worker/worker_hand_back.h"

namespace game {

void CounterHandlerProfile::Describe(engine::TypeBuilder<CounterHandlerProfile>& t) {
    t.Field("counterType", &CounterHandlerProfile::counterType);
    t.Field("pivotPos", &CounterHandlerProfile::pivotPos, engine::Required);
    t.Field("standPoints", &CounterHandlerProfile::standPoints);
    t.Field("isMarkedByAi", &CounterHandlerProfile::isMarkedByAi);
    t.Field("stackingHandler", &CounterHandlerProfile::stackingHandler, engine::Required);
    t.Field("stockLimit", &CounterHandlerProfile::stockLimit);
}

void CounterHandlerProfile::Start() {
    workersManager = WorkersManager::Instance(scene());
    if (workersManager) workersManager->AddNewCounter(*this);
}

// Clearing isWanted too means the next holder starts without an old request against it.
void CounterHandlerProfile::Release() {
    isMarkedByAi = false;
    isWanted = false;
    claimedBy.Reset();
}

bool CounterHandlerProfile::IsClaimedBy(const WorkerHandBack& worker) const {
    return isMarkedByAi && (claimedBy.Get() == &worker || !claimedBy);
}

void CounterHandlerProfile::ReleaseBy(const WorkerHandBack& worker) {
    if (IsClaimedBy(worker)) Release();
}

// Testing stockLimit > 0 first keeps a negative limit away from the size_t cast, where it would
// turn huge. With a limit of 6, five items give false and six give true.
bool CounterHandlerProfile::IsStocked() const {
    return stockLimit > 0 && stackingHandler &&
           stackingHandler->soupsMade.size() >= static_cast<size_t>(stockLimit);
}

}  // namespace game
