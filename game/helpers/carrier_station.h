#pragma once
// A station a carrier's hand-off trigger works at: walking onto it starts the carrier's loading or
// dropping there (or the serving), walking off ends this carrier's part. The trigger
// (CollisionDetectionSystem) finds the stations of the object it met and calls each, so a new
// station says what it does with a carrier in its own class.
#include <cstdint>

namespace game {

class CollisionDetectionSystem;
class StackingSystem;

class CarrierStation {
public:
    // Where a station comes among the stations of one object: the drop stacks of a counter are
    // filled before the counter serves from them.
    enum class Order : uint8_t { Shelf, Machine, DineInDrop, DriveThruDrop, Trash, Seat, Serving };

    virtual Order CarrierOrder() const = 0;
    // The carrier came onto the station. Returns false when the arrival ends here: the object's
    // later stations hear nothing of it.
    virtual bool OnCarrierEnter(CollisionDetectionSystem& trigger, StackingSystem& carrier) = 0;
    virtual void OnCarrierExit(CollisionDetectionSystem& trigger, StackingSystem& carrier) = 0;

protected:
    ~CarrierStation() = default;
};

}  // namespace game
