#pragma once
// A carrier's hand-off trigger. Walking into a station (a CarrierStation: its own class says what it
// does) starts the matching loading or dropping run of the carrier's carry stack, frees a seat whose
// dirty tray is collected, or, at a counter without a helper, serves the dine-in queue or the
// drive-thru car from the counter's stacks; walking out ends this carrier's presence at the
// station, which ends its runs there.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "engine/routines/routine.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

class CarrierStation;
class DineInCustomerManager;
class ReceptionProfile;
class SittingPoint;
class StackingHandler;
class StackingSystem;

class CollisionDetectionSystem : public engine::Component {
public:
    bool isForHelper = false;
    engine::Ref<StackingSystem> playerStackingSystem;
    engine::Ref<engine::Collider> col;
    engine::Ref<DineInCustomerManager> dineInCustomerManager;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Describe(engine::TypeBuilder<CollisionDetectionSystem>& t);

    // What the stations (CarrierStation) ask of the trigger that met them.
    // A worker walking out of a board station ends its claim there and switches its trigger off.
    void Release(engine::GameObject& station);
    // Frees the seat and starts loading its tray.
    void CollectAtSeat(SittingPoint& seat, StackingSystem& carrier);
    // The carrier stands on the seat, or has left it.
    void StandOnSeat(SittingPoint& seat);
    void LeaveSeat(SittingPoint& seat);
    // Serves the counter's queue, or its cars, while this carrier stays and no helper does.
    void ServeDineIn(ReceptionProfile& counter);
    void ServeCars(ReceptionProfile& counter);

private:
    // Up to this many stations on one object hear a carrier.
    using Stations = std::array<CarrierStation*, 8>;
    // The object's stations in their order; how many.
    size_t StationsOf(engine::GameObject& object, Stations& out);
    engine::Routine DroppingCoroutineDineIn(engine::Ref<StackingHandler> food,
                                            engine::Ref<StackingHandler> tray,
                                            engine::Ref<ReceptionProfile> counter);
    engine::Routine DroppingCoroutineDriveThru(engine::Ref<StackingHandler> food,
                                               engine::Ref<ReceptionProfile> counter);

    // The seats this carrier stands on, whatever their entry found: a tray that appears on one
    // later is collected without stepping off and on again.
    std::vector<engine::Ref<SittingPoint>> seatsHere;
    std::vector<CarrierStation*> found;  // room for StationsOf, kept so that it allocates once
};

}  // namespace game
