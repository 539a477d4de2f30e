#include "game/bot/autoplay_player.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_surface.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_layout.h"
#include "game/bot/bot_input.h"
#include "game/systems/player/player_movement.h"

namespace game {

namespace {
// Decisions are taken again this often while a task runs, and at once when it ends.
constexpr float kDecideSeconds = 0.25f;
// Inside a station this far from its sides counts as there; the player then lets go.
constexpr float kInsideMargin = 0.3f;
// A task that has not ended by then is given up.
constexpr float kTaskSeconds = 30.0f;
// Waiting at a station with nothing happening ends a load, a serve or a wash.
constexpr float kIdleSeconds = 1.5f;
// The player's hand-off circle reaches about this far beyond its body's centre.
constexpr float kLeaveReach = 0.8f;
// Standing at a station this long with nothing moving: step out and back in.
constexpr float kRestartSeconds = 2.0f;
// Between two taps on a panel, so the first has been handled.
constexpr float kTapSeconds = 0.3f;
// The zones to keep off are looked at again this often.
constexpr float kZonesSeconds = 1.0f;
// Notes in a pile worth walking for before anything else: one sale's.
constexpr size_t kPileWorthASale = 10;

float UnlockWeight(UnlockType type) {
    switch (type) {
        case UnlockType::Table:
        case UnlockType::CounterDineIn:
        case UnlockType::CounterDriveThru:
        case UnlockType::SoupMachine:
        case UnlockType::Sink:
            return 3.0f;
        case UnlockType::HrOffice:
        case UnlockType::UpgradeOffice:
            return 1.5f;
        case UnlockType::Door:
            return 1.0f;
        case UnlockType::PackageMachine:
            return 0.5f;
    }
    throw std::out_of_range("UnlockWeight: type");
}

float RowWeight(ItemUpgradeType type) {
    switch (type) {
        case ItemUpgradeType::PlayerSpeed:
        case ItemUpgradeType::PlayerLimit:
        case ItemUpgradeType::AddProfits:
            return 1.5f;
        case ItemUpgradeType::WorkerSpeed:
        case ItemUpgradeType::WorkerLimit:
        case ItemUpgradeType::AddWorker:
            return 1.0f;
    }
    throw std::out_of_range("RowWeight: type");
}

// The mission's zone type, for the building missions.
std::optional<UnlockType> MissionZone(BoardingState state) {
    switch (state) {
        case BoardingState::CreateTable:
            return UnlockType::Table;
        case BoardingState::CreateCounterDineIn:
            return UnlockType::CounterDineIn;
        case BoardingState::CreateMachine:
            return UnlockType::SoupMachine;
        case BoardingState::CreateSink:
            return UnlockType::Sink;
        case BoardingState::OpenHrOffice:
            return UnlockType::HrOffice;
        case BoardingState::OPenUpgradeOffice:
            return UnlockType::UpgradeOffice;
        default:
            return std::nullopt;
    }
}

float OfferWeight(const ShopRecord::Offer& offer) {
    switch (offer.kind) {
        case ShopRecord::Offer::Kind::Zone:
            return UnlockWeight(offer.zoneType);
        case ShopRecord::Offer::Kind::StationUpgrade:
            return 2.0f;
        case ShopRecord::Offer::Kind::Row:
            return RowWeight(offer.rowType);
    }
    throw std::out_of_range("OfferWeight: kind");
}

// Whether the onboarding lets the bot buy it now: a building mission only its own zone, the
// cashier mission only a counter's upgrade, and rows once the script is done.
bool MissionAllows(const std::optional<BoardingState>& mission, const ShopRecord::Offer& offer) {
    if (!mission) return true;
    switch (offer.kind) {
        case ShopRecord::Offer::Kind::Zone:
            return MissionZone(*mission) == offer.zoneType;
        case ShopRecord::Offer::Kind::StationUpgrade:
            return *mission == BoardingState::HireCashier && offer.counterUpgrade;
        case ShopRecord::Offer::Kind::Row:
            return false;
    }
    throw std::out_of_range("MissionAllows: kind");
}

// A number that changes whenever a stay at a station achieves something: an item moved, a
// customer served (stacks shrink), cash collected or paid.
uint64_t Progress(const ShopRecord::Look& shop) {
    // Unsigned, so that the mixing wraps instead of overflowing.
    uint64_t v = static_cast<uint64_t>(shop.carried);
    for (size_t count : {shop.counterFood, shop.counterTrays, shop.shelfTrays, shop.sinkDirty})
        v = v * 131 + count;
    return v * 1000003 + static_cast<uint64_t>(shop.cash);
}

// What the player carries, as one number.
uint64_t Hands(const ShopRecord::Look& shop) {
    return static_cast<uint64_t>(shop.carried) * 8 + static_cast<uint64_t>(shop.kind);
}

BotArea AreaOf(const engine::GameObject& target) {
    return BotArea::Of(target);
}

// A point beside the area, on the side the player stands, to step out to.
glm::vec3 OutsideOf(const BotArea& area, glm::vec3 at) {
    glm::vec3 away = at - area.Centre();
    away.y = 0;
    if (glm::length(away) < 1e-3f) away = glm::vec3(0, 0, -1);
    away = glm::normalize(away);
    glm::vec3 p = at;
    for (int i = 0; i < 40 && area.Contains(p, -kLeaveReach - 0.3f); ++i) p += away * 0.25f;
    return p;
}

// A world direction on the floor as the stick reading that steers the player along it.
glm::vec2 StickFor(const PlayerMovement& player, glm::vec2 world) {
    return BotInput::StickFor(player, world);
}

}  // namespace

AutoplayPlayer::AutoplayPlayer(engine::Scene& scene) : record(ShopRecord::Of(scene)), navigator(scene) {}

std::optional<ShopRecord::Offer> AutoplayPlayer::BestOffer(const Look& shop) {
    std::optional<Offer> best;
    for (const Offer& o : record.Offers()) {
        if (!MissionAllows(shop.mission, o) || o.cost > shop.cash) continue;
        const float weight = OfferWeight(o);
        if (!best ||
            static_cast<double>(o.cost) / weight < static_cast<double>(best->cost) / OfferWeight(*best))
            best = o;
    }
    return best;
}

void AutoplayPlayer::Begin(Job job, const engine::GameObject* target, bool mustArriveFresh) {
    task = Task{};
    task.job = job;
    task.target = target;
    const PlayerMovement* player = record.Index().First<PlayerMovement>();
    // Within reach of the trigger, not only inside the area: a body on the threshold has already
    // arrived (an office's panel opens as it touches), and walking on in is no new arrival.
    if (mustArriveFresh && target && player)
        task.reenter = AreaOf(*target).Contains(player->transform().Position(), -kLeaveReach);
    navigator.Reset();
    KeepOffZones();
}

void AutoplayPlayer::KeepOffZones() {
    // Every pay zone and office but the one it goes to is walked round: stepping on one pays
    // or opens a panel.
    const engine::GameObject* target = task.target.Get();
    avoid.clear();
    auto keepOff = [&](const engine::GameObject& place) {
        if (&place == target) return;
        if (const BotArea area = AreaOf(place); area.IsValid()) avoid.push_back(area);
    };
    record.PayPlaces(payPlaces);
    for (const engine::GameObject* place : payPlaces) keepOff(*place);
    // The bot's own mesh is baked again only when this list or the stations change.
    navigator.Avoid(avoid, record.Index().Live<engine::NavSurface>());
}

glm::vec3 AutoplayPlayer::AimIn(const BotArea& area) const {
    glm::vec3 best = area.Centre();
    float bestClearance = std::numeric_limits<float>::max();
    auto clearance = [&](glm::vec3 p) {
        float c = std::numeric_limits<float>::max();
        for (const BotArea& other : avoid) c = std::min(c, other.Distance(p));
        return c;
    };
    bestClearance = clearance(best);
    // Near enough to a zone to brush it on the way in or out: look for more room.
    if (bestClearance > 1.5f) return best;
    for (float fx : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
        for (float fz : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
            const glm::vec3 p =
                area.Nearest(area.Centre() + glm::vec3(fx, 0, fz) * 10.0f, kInsideMargin + 0.1f);
            const glm::vec3 q = area.Centre() + (p - area.Centre()) * std::max(std::abs(fx), std::abs(fz));
            const float c = clearance(q);
            if (c > bestClearance + 0.05f) {
                best = q;
                bestClearance = c;
            }
        }
    return best;
}

void AutoplayPlayer::Decide(const Look& shop) {
    if (!shop.player || !shop.canCarry) {
        Begin(Job::None, nullptr);
        return;
    }
    const int32_t carried = shop.carried;
    const PlayerContents kind = shop.kind;

    // 2. Deliver what is carried.
    if (carried > 0) {
        if (kind == PlayerContents::DirtyTray && shop.sinkDrop) {
            Begin(Job::Deliver, shop.sinkDrop);
            return;
        }
        // Bread goes to whichever counter holds less of it: the drive-thru's window or the dine-in.
        if (kind == PlayerContents::Food && shop.driveThru &&
            (!shop.counterDrop || shop.driveThruFood < shop.counterFood)) {
            Begin(Job::Deliver, shop.driveThru);
            return;
        }
        if ((kind == PlayerContents::Food || kind == PlayerContents::Tray) && shop.counterDrop) {
            Begin(Job::Deliver, shop.counterDrop);
            return;
        }
    }

    auto fetchFood = [&] {
        if (!shop.fullestMachine) return false;
        Begin(Job::LoadFood, shop.fullestMachine);
        return true;
    };
    auto fetchTrays = [&] {
        if (shop.trayShelf && shop.shelfTrays > 0) {
            Begin(Job::LoadTrays, shop.trayShelf);
            return true;
        }
        if (shop.sink && shop.sinkDirty > 0 && !shop.sinkHasWorker) {
            Begin(Job::Wash, shop.sink, true);
            return true;
        }
        if (shop.dirtySeat) {
            Begin(Job::ClearSeat, shop.dirtySeat);
            return true;
        }
        return false;
    };
    auto serve = [&] {
        if (!shop.counter || !shop.playerServes) return false;
        Begin(Job::Serve, shop.counter, true);
        return true;
    };
    auto buy = [&] {
        const std::optional<Offer> offer = BestOffer(shop);
        if (!offer) return false;
        Begin(offer->row ? Job::Office : Job::Pay, offer->place, true);
        task.row = offer->row;
        task.startLevel = offer->level;
        ++purchasesStarted;
        return true;
    };

    // 3. The onboarding's mission.
    if (shop.mission) {
        switch (*shop.mission) {
            case BoardingState::PickSoupForDine:
            case BoardingState::DropSoupOnDineIn:
                if (fetchFood()) return;
                break;
            case BoardingState::PickATray:
            case BoardingState::DropTrayOnDineIn:
                if (fetchTrays()) return;
                break;
            case BoardingState::TakeOrderDineIn:
                // With the counter short of bread or trays (a part-full load dropped there), or
                // every seat taken (guests served before this mission left dirty trays), the rules
                // below stock it or clear a seat first: serving then ends at once, for ever.
                if (shop.seatFree && shop.counterFood > 0 && shop.counterTrays > 0 && serve()) return;
                break;
            case BoardingState::CleanTheTable:
            case BoardingState::PickDirtyDishes:
                if (shop.dirtySeat) {
                    Begin(Job::ClearSeat, shop.dirtySeat);
                    return;
                }
                break;
            case BoardingState::CleanDishes:
                if (shop.sink && shop.sinkDirty > 0) {
                    Begin(Job::Wash, shop.sink, true);
                    return;
                }
                break;
            default:
                break;  // building missions and the closing step: the rules below, limited to the mission's
                        // zone
        }
    }

    // 4. Buy.
    if (buy()) return;
    // 5. A pile worth a sale.
    if (shop.fullestPile && shop.fullestPileNotes >= kPileWorthASale) {
        Begin(Job::Collect, shop.fullestPile);
        return;
    }
    // 6. Stock the counter while customers wait.
    if (shop.counter && shop.customerWaiting) {
        if (shop.counterFood == 0 && fetchFood()) return;
        if (shop.counterTrays == 0 && fetchTrays()) return;
    }
    if (shop.driveThru && shop.carWaiting && shop.driveThruFood == 0 && fetchFood()) return;
    // 7. Clear a table.
    if (shop.dirtySeat) {
        Begin(Job::ClearSeat, shop.dirtySeat);
        return;
    }
    // 8. Serve.
    if (shop.customerWaiting && shop.seatFree && shop.counterFood > 0 && shop.counterTrays > 0 && serve())
        return;
    if (shop.carWaiting && shop.playerServesCars && shop.driveThruFood > 0) {
        Begin(Job::Serve, shop.driveThru, true);
        return;
    }
    // 9. Wash.
    if (shop.sink && shop.sinkDirty > 0 && !shop.sinkHasWorker) {
        Begin(Job::Wash, shop.sink, true);
        return;
    }
    // 10. Any cash, then stock up, then wait by the counter.
    if (shop.fullestPile) {
        Begin(Job::Collect, shop.fullestPile);
        return;
    }
    if (shop.counter) {
        const size_t enough = static_cast<size_t>(std::max(shop.capacity, 1));
        if (shop.counterFood < enough && fetchFood()) return;
        if (shop.counterTrays < enough && shop.shelfTrays > 0 && fetchTrays()) return;
    }
    Begin(Job::Wait, shop.counterDrop);
}

bool AutoplayPlayer::Done(const Look& shop) {
    const engine::GameObject* target = task.target.Get();
    if (task.job == Job::None || (task.job != Job::Wait && !target)) return true;
    if (task.elapsed > kTaskSeconds) return true;
    const int32_t carried = shop.carried;
    switch (task.job) {
        case Job::None:
            return true;
        case Job::Deliver:
            // Until the carry stack has also dropped its kind: the next load needs it cleared.
            return carried == 0 && shop.kind == PlayerContents::None;
        case Job::LoadFood: {
            if (carried > 0 && shop.kind != PlayerContents::Food) return true;
            return carried >= shop.capacity || (carried > 0 && task.idle > kIdleSeconds);
        }
        case Job::LoadTrays:
            if (carried > 0 && shop.kind != PlayerContents::Tray) return true;
            return carried >= shop.capacity || (carried > 0 && shop.shelfTrays == 0) ||
                   (carried == 0 && shop.shelfTrays == 0);
        case Job::Serve:
            if (shop.driveThru && target == shop.driveThru)
                return shop.driveThruFood == 0 || task.idle > kIdleSeconds;
            return shop.counterFood == 0 || shop.counterTrays == 0 || !shop.seatFree ||
                   task.idle > kIdleSeconds;
        case Job::ClearSeat: {
            const std::optional<size_t> trays = record.SeatTrays(*target);
            return !trays || *trays == 0;
        }
        case Job::Wash:
            return shop.sinkDirty == 0;
        case Job::Collect: {
            const std::optional<size_t> notes = record.PileNotes(*target);
            return !notes || *notes == 0;
        }
        case Job::Pay: {
            if (const std::optional<int32_t> done = record.ZoneProgress(*target);
                done && *done != task.startLevel)
                return true;
            return shop.cash <= 0;
        }
        case Job::Office: {
            const engine::GameObject* row = task.row.Get();
            const std::optional<ShopRecord::RowState> state = row ? record.Row(*row) : std::nullopt;
            return !state || state->level != task.startLevel ||
                   (task.tapped && !ShopRecord::PanelShown(record.PanelOf(*row)));
        }
        case Job::Wait:
            return task.elapsed > kDecideSeconds * 4;
    }
    throw std::out_of_range("AutoplayPlayer::Done: job");
}

bool AutoplayPlayer::HandlePanel(BotInput& input) {
    const engine::PanelGroup* open = record.OpenPanel();
    if (!open) return false;
    if (panelWait > 0) return true;
    panelWait = kTapSeconds;
    // Buy the chosen row when it is in this panel and still affordable, else close.
    const engine::GameObject* row = task.job == Job::Office ? task.row.Get() : nullptr;
    const std::optional<ShopRecord::RowState> state = row ? record.Row(*row) : std::nullopt;
    const bool buyIt = state && !task.tapped && state->level == task.startLevel && !state->maxLevel &&
                       state->affordable && record.PanelOf(*row) == open;
    const engine::Button* press = buyIt ? record.BuyButton(*open, *row) : record.CloseButton(*open);
    if (buyIt) task.tapped = true;
    if (!press) return true;
    input.Tap(engine::RectLayout::RectOf(press->gameObject()).Centre());
    ++taps;
    return true;
}

void AutoplayPlayer::Step(BotInput& input, float dt) {
    const PlayerMovement* player = record.Index().First<PlayerMovement>();
    if (!player) return;
    // Zones come and go as stations are built (an upgrade zone shows once its station stands).
    zonesIn -= dt;
    if (zonesIn <= 0) {
        KeepOffZones();
        zonesIn = kZonesSeconds;
    }
    task.elapsed += dt;
    panelWait = std::max(0.0f, panelWait - dt);
    if (HandlePanel(input)) {
        input.Steer(glm::vec2(0));
        return;
    }
    decideIn -= dt;
    // One look at the shop a frame: the bot only reads, so it stands until the next frame.
    const Look shop = record.TakeLook();
    if (Done(shop)) {
        Decide(shop);
        decideIn = kDecideSeconds;
    } else if (decideIn <= 0 && (task.job == Job::Wait || task.job == Job::Collect)) {
        // Low-value tasks give way when something better has come up.
        Decide(shop);
        decideIn = kDecideSeconds;
    }
    const engine::GameObject* target = task.target.Get();
    const glm::vec3 at = player->transform().Position();
    const bool canMove = player->curSpeed > 0;
    glm::vec2 world(0);
    if (target) {
        const BotArea area = AreaOf(*target);
        // Out far enough that the hand-off circle, as well as the body, has left the station.
        if (task.reenter && !area.Contains(at, -kLeaveReach)) task.reenter = false;
        if (task.reenter) {
            world = navigator.Steer(at, OutsideOf(area, at), 0.1f, canMove, dt);
        } else if (area.IsValid() && area.Contains(at, kInsideMargin)) {
            // A carry run at a shared station ends when a worker walks out of it; a person
            // steps out and back in to start another. Whether the run still goes shows in the
            // hands alone: workers and customers keep the station's own stacks moving.
            const bool carrying =
                task.job == Job::Deliver || task.job == Job::LoadTrays || task.job == Job::ClearSeat;
            const uint64_t now = carrying ? Hands(shop) : Progress(shop);
            task.idle = now == task.seen ? task.idle + dt : 0;
            task.seen = now;
            if (carrying && task.idle > kRestartSeconds) {
                task.reenter = true;
                task.idle = 0;
            }
            navigator.Steer(at, at, 1.0f, false, dt);
        } else {
            task.idle = 0;
            world = navigator.Steer(at, area.IsValid() ? AimIn(area) : target->transform().Position(), 0.05f,
                                    canMove, dt);
        }
    }
    input.Steer(StickFor(*player, world));
}

}  // namespace game
