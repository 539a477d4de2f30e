#pragma once
#include <cstdint>
#include <vector>
// One entry of the workers' job board, placed on a station a worker can serve. It joins the
// board when it first becomes active, so stations hidden behind an unlock zone are offered only
// once they have been built.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/enumerators/counter_type.h"

namespace engine {
class Transform;
}

namespace game {

class StackingHandler;
class WorkersManager;
class WorkerHandBack;

class CounterHandlerProfile : public engine::Component {
public:
    CounterType counterType = CounterType::BreadCounter;
    // Where a worker stands to serve the station: on the floor, inside the station's trigger.
    engine::Ref<engine::Transform> pivotPos;
    // More places inside the station's trigger where a worker may stand, tried in order when
    // pivotPos is taken by another worker or the baker, so two never stand in one another.
    std::vector<engine::Ref<engine::Transform>> standPoints;
    // The claim: set by the board when it hands the entry out, cleared when its worker leaves.
    bool isMarkedByAi = false;
    engine::Ref<StackingHandler> stackingHandler;
    engine::Ref<WorkersManager> workersManager;

    // The worker that holds the claim, so that another worker walking out of this station
    // does not end it; empty while unclaimed.
    engine::Ref<WorkerHandBack> claimedBy;
    // A request for this kind of station found every one held, this one among them, and has
    // not been answered since (see WorkerSystem: a worker idling on a claim gives it up to one
    // that needs it).
    bool isWanted = false;
    // A drop station holding this many items or more on its stack asks for no more: workers
    // fetch bread only while some counter is below it. 0: no limit. Without one, workers stock
    // a counter faster than guests eat and its stack grows for as long as the shop runs.
    int32_t stockLimit = 0;

    bool IsStocked() const;

    void Start() override;

    // Ends the claim, whoever holds it.
    void Release();
    // Ends the claim only when `worker` holds it; a claim the board handed out but nobody has
    // taken up yet counts as that worker's.
    void ReleaseBy(const WorkerHandBack& worker);
    bool IsClaimedBy(const WorkerHandBack& worker) const;

    static void Describe(engine::TypeBuilder<CounterHandlerProfile>& t);
};

}  // namespace game
