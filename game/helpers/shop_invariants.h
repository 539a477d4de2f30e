#pragma once
// The rules the shop keeps whatever the player does, checked on the scene as a frame left it.
// A debug build checks every frame of every run; `sim --check` does in any build. Each rule that
// breaks is logged once for each object it breaks on, as one error line naming the rule, the
// object and the frame, and kept for the run's report.
//
// The rules:
//   seat-booking      a booked seat names a guest still in the shop, or holds its dirty tray
//   front-guest-served with someone at the serving spot (the baker or a cashier), food and trays
//                     on the counter and a clean free seat, the front guest is served within
//                     kServeSeconds of the moment all of that holds
//   stack-limit       no carry stack over its capacity (dirty trays have none) and no bread
//                     machine's output over its limit
//   cash-conserved    the notes laid at the start and paid by guests and cars are on their way
//                     to a pile, in one, on their way to the player or collected; and the wallet
//                     holds what it started with plus what collected notes credited, less what
//                     was paid into zones and offices
//   worker-claim      a job-board claim belongs to a worker on its way to that station or at it
//                     (for longer than kClaimGraceSeconds)
//   finished-object   a guest that has walked out is kept only while its seat names it, and a
//                     note listed in a pile is not back in the pool
#include <cstdint>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {
class Component;
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace game {

class CashGenerationSystem;
class CashLedger;
class CashManager;
class CounterHandlerProfile;
class CustomerProfile;
class DineInCustomerManager;
class PlayerMovement;
class ReceptionProfile;
class SittingPoint;
class SoupMachineProfile;
class StackingSystem;

enum class ShopRule : uint8_t {
    SeatBooking,
    FrontGuestServed,
    StackLimit,
    CashConserved,
    WorkerClaim,
    FinishedObject
};

struct BrokenRule {
    ShopRule rule = ShopRule::SeatBooking;
    std::string object;  // the scene path of the object it broke on
    long frame = 0;
    std::string detail;
};

class ShopInvariants {
public:
    static constexpr double kServeSeconds = 10.0;
    // A worker walking out of a station keeps its claim until its trigger has left the volume.
    static constexpr double kClaimGraceSeconds = 1.0;

    explicit ShopInvariants(engine::Scene& scene);

    // Checks the scene as the last frame left it.
    void Check();

    // Every rule broken so far, once for each object, in the order found.
    const std::vector<BrokenRule>& Broken() const { return broken; }
    static const char* RuleName(ShopRule rule);

private:
    struct CounterWatch {
        engine::Ref<ReceptionProfile> counter;
        engine::Ref<CustomerProfile> guest;  // the front guest all of it has held for
        double since = 0;
        bool stale = false;  // not found again by the last refresh
    };
    struct ClaimWatch {
        engine::Ref<CounterHandlerProfile> entry;
        double since = -1;  // when the claim was last seen unworked; below 0 while worked
        bool stale = false;
    };
    struct Seen {
        ShopRule rule;
        engine::ObjectId object;
        int part;
        bool operator==(const Seen&) const = default;
    };

    // What a component is to the rules.
    enum class Kind : uint8_t {
        Other,
        Wallet,
        Queue,
        Baker,
        Seat,
        Machine,
        Carrier,
        Guest,
        Pile,
        Counter,
        Entry
    };

    void Refresh();
    Kind KindOf(const engine::Component& component);
    void Index(engine::Transform& node);
    void CheckSeats();
    void CheckServing(double now);
    void CheckStacks();
    void CheckCash();
    void CheckClaims(double now);
    void CheckFinished();
    bool PlayerAt(const ReceptionProfile& counter) const;
    bool CleanFreeSeat() const;
    // Records and logs the break unless this rule already broke on this object (and part).
    bool IsNew(ShopRule rule, const engine::GameObject& object, int part = 0);
    void Report(ShopRule rule, const engine::GameObject& object, std::string detail);

    engine::Scene& scene;
    size_t indexedObjects = 0;
    long indexedFrame = -1;
    std::unordered_map<std::type_index, Kind> kinds;
    // The scene's books; a system lives as long as its scene.
    const CashLedger* ledger = nullptr;
    engine::Ref<CashManager> wallet;
    engine::Ref<DineInCustomerManager> guests;
    engine::Ref<PlayerMovement> player;
    std::vector<engine::Ref<SittingPoint>> seats;
    std::vector<engine::Ref<SoupMachineProfile>> machines;
    std::vector<engine::Ref<StackingSystem>> carriers;
    std::vector<engine::Ref<CustomerProfile>> allGuests;
    std::vector<engine::Ref<CashGenerationSystem>> piles;
    std::vector<CounterWatch> counters;
    std::vector<ClaimWatch> claims;
    std::vector<Seen> seen;
    std::vector<BrokenRule> broken;
};

}  // namespace game
