#include "game/helpers/shop_invariants.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/enum_names.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/enumerators/customer_state.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/cash_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/profiles/counters/counter_handler_profile.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"
#include "game/systems/worker/worker_system.h"

namespace game {

namespace {
// The index is rebuilt when objects have come or gone, at most every kRefreshFrames (a busy shop
// makes and removes objects most frames; a walk of the whole scene each time would cost more than
// the rules), and at least every kRebuildFrames, so that an object made in the frame another went
// is not missed for long. What the rules check outlasts half a second.
constexpr long kRefreshFrames = 30;
constexpr long kRebuildFrames = 120;

bool Live(const engine::Component& c) {
    return c.gameObject().ActiveInHierarchy();
}

std::string PathOf(const engine::Ref<CounterHandlerProfile>& entry) {
    return entry ? entry->gameObject().Path() : std::string("none");
}

}  // namespace

const char* ShopInvariants::RuleName(ShopRule rule) {
    switch (rule) {
        case ShopRule::SeatBooking:
            return "seat-booking";
        case ShopRule::FrontGuestServed:
            return "front-guest-served";
        case ShopRule::StackLimit:
            return "stack-limit";
        case ShopRule::CashConserved:
            return "cash-conserved";
        case ShopRule::WorkerClaim:
            return "worker-claim";
        case ShopRule::FinishedObject:
            return "finished-object";
    }
    return "unknown";
}

ShopInvariants::ShopInvariants(engine::Scene& scene) : scene(scene) {}

void ShopInvariants::Check() {
    const long frame = scene.GetTime().frameCount;
    const long since = frame - indexedFrame;
    if (indexedFrame < 0 || since >= kRebuildFrames ||
        (since >= kRefreshFrames && scene.ObjectCount() != indexedObjects))
        Refresh();
    const double now = scene.GetTime().time;
    CheckSeats();
    CheckServing(now);
    CheckStacks();
    CheckCash();
    CheckClaims(now);
    CheckFinished();
}

void ShopInvariants::Refresh() {
    indexedObjects = scene.ObjectCount();
    indexedFrame = scene.GetTime().frameCount;
    wallet.Reset();
    guests.Reset();
    player.Reset();
    seats.clear();
    machines.clear();
    carriers.clear();
    allGuests.clear();
    piles.clear();
    // Watches carry over for the objects still there; new ones start afresh.
    for (CounterWatch& w : counters) w.stale = true;
    for (ClaimWatch& w : claims) w.stale = true;
    ledger = scene.FindSystem<CashLedger>();
    for (engine::GameObject* root : scene.Roots())
        if (root && !root->IsTemplate()) Index(root->transform());
    std::erase_if(counters, [](const CounterWatch& w) { return w.stale; });
    std::erase_if(claims, [](const ClaimWatch& w) { return w.stale; });
}

ShopInvariants::Kind ShopInvariants::KindOf(const engine::Component& component) {
    const std::type_index type(typeid(component));
    if (auto it = kinds.find(type); it != kinds.end()) return it->second;
    Kind kind = Kind::Other;
    if (dynamic_cast<const CashManager*>(&component))
        kind = Kind::Wallet;
    else if (dynamic_cast<const DineInCustomerManager*>(&component))
        kind = Kind::Queue;
    else if (dynamic_cast<const PlayerMovement*>(&component))
        kind = Kind::Baker;
    else if (dynamic_cast<const SittingPoint*>(&component))
        kind = Kind::Seat;
    else if (dynamic_cast<const SoupMachineProfile*>(&component))
        kind = Kind::Machine;
    else if (dynamic_cast<const StackingSystem*>(&component))
        kind = Kind::Carrier;
    else if (dynamic_cast<const CustomerProfile*>(&component))
        kind = Kind::Guest;
    else if (dynamic_cast<const CashGenerationSystem*>(&component))
        kind = Kind::Pile;
    else if (dynamic_cast<const ReceptionProfile*>(&component))
        kind = Kind::Counter;
    else if (dynamic_cast<const CounterHandlerProfile*>(&component))
        kind = Kind::Entry;
    kinds.emplace(type, kind);
    return kind;
}

// One pass over the components of each object; which rule a component's type matters to is
// worked out once for each type, not by a cast to every type for every component.
void ShopInvariants::Index(engine::Transform& node) {
    engine::GameObject& object = node.gameObject();
    for (const auto& owned : object.Components()) {
        engine::Component* component = owned.get();
        if (!component) continue;
        switch (KindOf(*component)) {
            case Kind::Other:
                break;
            case Kind::Wallet:
                if (!wallet) wallet = static_cast<CashManager*>(component);
                break;
            case Kind::Queue:
                if (!guests) guests = static_cast<DineInCustomerManager*>(component);
                break;
            case Kind::Baker:
                if (!player) player = static_cast<PlayerMovement*>(component);
                break;
            case Kind::Seat:
                seats.emplace_back(*static_cast<SittingPoint*>(component));
                break;
            case Kind::Machine:
                machines.emplace_back(*static_cast<SoupMachineProfile*>(component));
                break;
            case Kind::Carrier:
                carriers.emplace_back(*static_cast<StackingSystem*>(component));
                break;
            case Kind::Guest:
                allGuests.emplace_back(*static_cast<CustomerProfile*>(component));
                break;
            case Kind::Pile:
                piles.emplace_back(*static_cast<CashGenerationSystem*>(component));
                break;
            case Kind::Counter: {
                auto* c = static_cast<ReceptionProfile*>(component);
                if (c->receptionType != ReceptionType::DineIn) break;
                auto it = std::find_if(counters.begin(), counters.end(),
                                       [c](const CounterWatch& w) { return w.counter.Get() == c; });
                if (it != counters.end())
                    it->stale = false;
                else
                    counters.push_back(CounterWatch{engine::Ref<ReceptionProfile>(*c), {}, 0, false});
                break;
            }
            case Kind::Entry: {
                auto* c = static_cast<CounterHandlerProfile*>(component);
                auto it = std::find_if(claims.begin(), claims.end(),
                                       [c](const ClaimWatch& w) { return w.entry.Get() == c; });
                if (it != claims.end())
                    it->stale = false;
                else
                    claims.push_back(ClaimWatch{engine::Ref<CounterHandlerProfile>(*c), -1, false});
                break;
            }
        }
    }
    for (engine::Transform* child : node.Children())
        if (child) Index(*child);
}

bool ShopInvariants::IsNew(ShopRule rule, const engine::GameObject& object, int part) {
    const Seen key{rule, object.Id(), part};
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return false;
    seen.push_back(key);
    return true;
}

void ShopInvariants::Report(ShopRule rule, const engine::GameObject& object, std::string detail) {
    BrokenRule b{rule, object.Path(), scene.GetTime().frameCount, std::move(detail)};
    engine::Log::Error(std::string("invariant ") + RuleName(rule) + " broken at frame " +
                       std::to_string(b.frame) + ": " + b.object + ": " + b.detail);
    broken.push_back(std::move(b));
}

void ShopInvariants::CheckSeats() {
    for (const engine::Ref<SittingPoint>& ref : seats) {
        const SittingPoint* seat = ref.Get();
        if (!seat || !Live(*seat) || !seat->isOccupied) continue;
        const CustomerProfile* guest = seat->curCustomer.Get();
        const bool guestHere = guest && !guest->HasLeft();
        const bool trayLeft = seat->stackingHandler && !seat->stackingHandler->soupsMade.empty();
        if (guestHere || trayLeft) continue;
        if (!IsNew(ShopRule::SeatBooking, seat->gameObject())) continue;
        Report(ShopRule::SeatBooking, seat->gameObject(),
               std::string("booked, with no tray on it, for ") +
                   (guest ? "a guest who has walked out (" + guest->gameObject().Path() + ")" : "nobody"));
    }
}

bool ShopInvariants::PlayerAt(const ReceptionProfile& counter) const {
    const PlayerMovement* baker = player.Get();
    if (!baker || !Live(*baker)) return false;
    // The baker's middle inside the counter's trigger volume: surely in it, whatever its size.
    const engine::GameObject& object = counter.gameObject();
    for (const auto& component : object.Components()) {
        const auto* volume = dynamic_cast<const engine::Collider*>(component.get());
        if (!volume || !volume->isTrigger || !volume->IsEnabled()) continue;
        const glm::vec3 local =
            counter.transform().InverseTransformPoint(baker->transform().Position()) - volume->center;
        if (volume->shape == engine::ShapeKind::Circle) {
            if (std::hypot(local.x, local.z) <= volume->radius) return true;
        } else if (std::abs(local.x) <= volume->size.x / 2 && std::abs(local.z) <= volume->size.z / 2) {
            return true;
        }
    }
    return false;
}

bool ShopInvariants::CleanFreeSeat() const {
    for (const engine::Ref<SittingPoint>& ref : seats) {
        const SittingPoint* seat = ref.Get();
        if (seat && Live(*seat) && !seat->isOccupied && seat->stackingHandler &&
            seat->stackingHandler->soupsMade.empty())
            return true;
    }
    return false;
}

void ShopInvariants::CheckServing(double now) {
    const DineInCustomerManager* queue = guests.Get();
    for (CounterWatch& watch : counters) {
        const ReceptionProfile* counter = watch.counter.Get();
        const CustomerProfile* front =
            queue && !queue->customers.empty() ? queue->customers.front().Get() : nullptr;
        const bool waiting =
            front && front->curState == CustomerState::IsWaitingToBeServed && !front->isServed;
        const bool stocked = counter && counter->foodStack && !counter->foodStack->soupsMade.empty() &&
                             counter->trayStack && !counter->trayStack->soupsMade.empty();
        const bool ready = counter && Live(*counter) && waiting && stocked && CleanFreeSeat() &&
                           (counter->hasAHelper || PlayerAt(*counter));
        if (!ready) {
            watch.guest.Reset();
            continue;
        }
        if (watch.guest.Get() != front) {
            watch.guest = queue->customers.front();
            watch.since = now;
            continue;
        }
        if (now - watch.since <= kServeSeconds) continue;
        if (!IsNew(ShopRule::FrontGuestServed, counter->gameObject())) continue;
        Report(ShopRule::FrontGuestServed, counter->gameObject(),
               front->gameObject().Path() + " not served " +
                   std::to_string(static_cast<int>(now - watch.since)) + " s after " +
                   (counter->hasAHelper ? "the cashier" : "the baker") +
                   " stood at a stocked counter with a clean seat free");
    }
}

void ShopInvariants::CheckStacks() {
    for (const engine::Ref<StackingSystem>& ref : carriers) {
        const StackingSystem* stack = ref.Get();
        if (!stack || !Live(*stack)) continue;
        // Dirty trays are loaded whatever the capacity.
        if (stack->playerContents == PlayerContents::DirtyTray) continue;
        if (stack->GetStackedItemsCount() <= stack->capacity) continue;
        if (!IsNew(ShopRule::StackLimit, stack->gameObject())) continue;
        Report(ShopRule::StackLimit, stack->gameObject(),
               "carries " + std::to_string(stack->GetStackedItemsCount()) + " items, capacity " +
                   std::to_string(stack->capacity));
    }
    for (const engine::Ref<SoupMachineProfile>& ref : machines) {
        const SoupMachineProfile* machine = ref.Get();
        if (!machine || !Live(*machine) || !machine->stackingHandler || machine->soupMakingLimit <= 0)
            continue;
        const size_t held = machine->stackingHandler->soupsMade.size();
        if (held <= static_cast<size_t>(machine->soupMakingLimit)) continue;
        if (!IsNew(ShopRule::StackLimit, machine->gameObject())) continue;
        Report(ShopRule::StackLimit, machine->gameObject(),
               "output holds " + std::to_string(held) + " items, limit " +
                   std::to_string(machine->soupMakingLimit));
    }
}

void ShopInvariants::CheckCash() {
    const CashManager* purse = wallet.Get();
    const CashLedger* books = ledger;
    if (!purse || !books) return;
    // Notes: what was laid and paid is still on its way to a pile, lying in one, flying to the
    // player, or collected. A pile's notes to come count only while its adding routine runs: a
    // stopped routine has dropped them.
    int64_t lying = 0, flying = 0, coming = 0;
    for (const engine::Ref<CashGenerationSystem>& ref : piles) {
        const CashGenerationSystem* pile = ref.Get();
        if (!pile) continue;
        lying += static_cast<int64_t>(pile->cashMade.size());
        flying += pile->notesInFlight;
        if (pile->notesToCome > 0 && pile->IsRoutineRunning("SpawnCash")) coming += pile->notesToCome;
    }
    const int64_t notesIn = books->StartingNotes() + books->RestoredNotes() + books->NotesPaidTotal();
    const int64_t notesOut = coming + lying + flying + books->NotesCollected();
    if (notesIn != notesOut && IsNew(ShopRule::CashConserved, purse->gameObject(), 0))
        Report(ShopRule::CashConserved, purse->gameObject(),
               "notes: " + std::to_string(books->StartingNotes()) + " laid at the start + " +
                   std::to_string(books->RestoredNotes()) + " kept from the last launch + " +
                   std::to_string(books->NotesPaidTotal()) +
                   " paid by guests and cars != " + std::to_string(coming) + " coming + " +
                   std::to_string(lying) + " lying + " + std::to_string(flying) + " in flight + " +
                   std::to_string(books->NotesCollected()) + " collected");
    // Cash: the wallet's total against its own books, each term counted where it moved.
    const int64_t expected =
        books->StartingWallet() + books->CashCollected() + books->AwayCollectedTotal() - books->CashPaidIn();
    if (expected != purse->totalCash && IsNew(ShopRule::CashConserved, purse->gameObject(), 1))
        Report(ShopRule::CashConserved, purse->gameObject(),
               "wallet " + std::to_string(purse->totalCash) +
                   " != " + std::to_string(books->StartingWallet()) + " at the start + " +
                   std::to_string(books->CashCollected()) + " collected + " +
                   std::to_string(books->AwayCollectedTotal()) + " earned away - " +
                   std::to_string(books->CashPaidIn()) + " paid into zones and offices");
}

void ShopInvariants::CheckClaims(double now) {
    for (ClaimWatch& watch : claims) {
        const CounterHandlerProfile* entry = watch.entry.Get();
        if (!entry || !entry->isMarkedByAi) {
            watch.since = -1;
            continue;
        }
        const auto* worker = dynamic_cast<const WorkerSystem*>(entry->claimedBy.Get());
        if (worker && worker->gameObject().ActiveInHierarchy() && worker->Works(*entry)) {
            watch.since = -1;
            continue;
        }
        if (watch.since < 0) watch.since = now;
        if (now - watch.since <= kClaimGraceSeconds) continue;
        if (!IsNew(ShopRule::WorkerClaim, entry->gameObject())) continue;
        Report(ShopRule::WorkerClaim, entry->gameObject(),
               worker
                   ? "claimed by " + worker->gameObject().Path() +
                         ", which is neither on its way to it nor at it (" +
                         engine::EnumToString(worker->curState) + ", job " +
                         PathOf(worker->curCounterToHandle) + ", leaving " + PathOf(worker->lastCounter) + ")"
                   : std::string("claimed by no worker"));
    }
}

void ShopInvariants::CheckFinished() {
    for (const engine::Ref<CustomerProfile>& ref : allGuests) {
        const CustomerProfile* guest = ref.Get();
        if (!guest || !guest->HasLeft()) continue;
        const SittingPoint* seat = guest->sittingPoint.Get();
        if (seat && seat->curCustomer.Get() == guest) continue;
        if (!IsNew(ShopRule::FinishedObject, guest->gameObject())) continue;
        Report(ShopRule::FinishedObject, guest->gameObject(),
               "walked out, and no seat names it, yet it is kept");
    }
    for (const engine::Ref<CashGenerationSystem>& ref : piles) {
        const CashGenerationSystem* pile = ref.Get();
        if (!pile) continue;
        for (const engine::Ref<engine::GameObject>& note : pile->cashMade) {
            if (note && note->ActiveSelf()) continue;
            if (!IsNew(ShopRule::FinishedObject, pile->gameObject())) break;
            Report(
                ShopRule::FinishedObject, pile->gameObject(),
                note ? "lists " + note->Path() + ", which is back in the pool" : "lists a note that is gone");
            break;
        }
    }
}

}  // namespace game
