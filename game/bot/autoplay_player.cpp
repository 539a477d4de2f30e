#include "game/bot/autoplay_player.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_surface.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"
#include "game/bot/bot_input.h"
#include "game/bot/shop_catalog.h"
#include "game/helpers/helpers.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/managers/ui_manager.h"
#include "game/profiles/counters/dine_in_counter_profile.h"
#include "game/profiles/counters/dish_counter.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/counters/trash_area_profile.h"
#include "game/profiles/customers/car_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/item_upgrade_profile.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/profiles/unlock_profile.h"
#include "game/profiles/upgrades/machine_upgrade_profile.h"
#include "game/profiles/upgrades/reception_upgrade_profile.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/counter_upgrade_base.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/resource_system.h"
#include "game/systems/stacking_system.h"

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
// The index of the shop is rebuilt this often, for objects made during play. Stations, zones
// and rows are all in the scene from its load (a pay zone only shows its station), so rarely.
constexpr float kRefreshSeconds = 30.0f;
// The zones to keep off are looked at again this often.
constexpr float kZonesSeconds = 1.0f;
// Notes in a pile worth walking for before anything else: one sale's.
constexpr size_t kPileWorthASale = 10;

size_t Count(const engine::Ref<StackingHandler>& stack) {
    const StackingHandler* s = stack.Get();
    return s ? s->soupsMade.size() : 0;
}

bool IsUnder(const engine::GameObject& object, const engine::GameObject& ancestor) {
    for (const engine::Transform* t = &object.transform(); t; t = t->Parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

bool PanelShown(const engine::PanelGroup* panel) {
    return panel && panel->Visible() && panel->EffectiveInteractable();
}

// The wallet must cover the whole remaining price, paid in steps of a twentieth of the full
// price; the last step is not cut short.
int64_t CostToFinish(int32_t remaining, int32_t fullPrice) {
    const int64_t step = fullPrice / 20;
    if (remaining <= 0) return 0;
    if (step <= 0) return std::numeric_limits<int64_t>::max();
    return (remaining + step - 1) / step * step;
}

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

}  // namespace

// What the bot knows of the shop at one decision: const views, gathered afresh. The lists are
// the player's own, refilled: one look at a time.
struct ShopView {
    const PlayerMovement* player = nullptr;
    const StackingSystem* carrier = nullptr;
    int64_t cash = 0;
    const ReceptionProfile* counter = nullptr;
    const engine::GameObject* counterDrop = nullptr;  // carries DineInCounterProfile
    const ReceptionProfile* driveThru = nullptr;      // the drive-thru window, once built
    bool carWaiting = false;
    std::vector<const SoupMachineProfile*>& machines;
    const DishCounter* trayShelf = nullptr;
    const SinkMachineProfile* sink = nullptr;
    const TrashAreaProfile* sinkDrop = nullptr;
    std::vector<const SittingPoint*>& dirtySeats;
    std::vector<const CashGenerationSystem*>& piles;
    bool customerWaiting = false;
    bool seatFree = false;
    // Onboarding mission, while the script runs.
    std::optional<BoardingState> mission;

    template <class Lists>
    ShopView(const engine::Scene& scene, const ShopCatalog& catalog, Lists& lists)
        : machines(lists.machines), dirtySeats(lists.dirtySeats), piles(lists.piles) {
        machines.clear();
        dirtySeats.clear();
        piles.clear();
        player = catalog.First<PlayerMovement>();
        carrier = player ? player->GetComponent<StackingSystem>() : nullptr;
        if (const CashManager* wallet = CashManager::Instance(scene)) cash = wallet->totalCash;
        for (const ReceptionProfile* r : catalog.EachLive<ReceptionProfile>()) {
            if (r->GetComponent<DineInCounterProfile>()) {
                if (!counter) counter = r;
            } else if (r->receptionType == ReceptionType::DriveThru && !driveThru) {
                driveThru = r;
            }
        }
        if (counter) counterDrop = &counter->gameObject();
        if (const DriveThruCustomerManager* road = DriveThruCustomerManager::Instance(scene))
            if (const CarProfile* car = road->FrontCar())
                carWaiting = car->curState == CustomerState::IsWaitingToBeServed && !car->isServed;
        if (!counterDrop)
            if (const DineInCounterProfile* d = catalog.First<DineInCounterProfile>())
                counterDrop = &d->gameObject();
        for (const SoupMachineProfile* m : catalog.EachLive<SoupMachineProfile>()) machines.push_back(m);
        for (const DishCounter* d : catalog.EachLive<DishCounter>()) {
            if (d->toDrop || !d->stack || d->stack->contents != PlayerContents::Tray) continue;
            trayShelf = d;
            break;
        }
        sink = catalog.First<SinkMachineProfile>();
        sinkDrop = catalog.First<TrashAreaProfile>();
        for (const SittingPoint* s : catalog.EachLive<SittingPoint>())
            if (Count(s->stackingHandler) > 0) dirtySeats.push_back(s);
        for (const CashGenerationSystem* p : catalog.EachLive<CashGenerationSystem>())
            if (!p->cashMade.empty()) piles.push_back(p);
        if (const DineInCustomerManager* queue = DineInCustomerManager::Instance(scene)) {
            seatFree = queue->IsPlaceAvailableAtTable();
            if (!queue->customers.empty())
                if (const CustomerProfile* front = queue->customers.front().Get())
                    customerWaiting = !front->isServed;
        }
        if (const BoardingManager* script = BoardingManager::Instance(scene))
            if (!script->tutorialShown && script->IsActiveAndEnabled()) mission = script->curState;
    }

    size_t CounterFood() const { return counter ? Count(counter->foodStack) : 0; }
    size_t CounterTrays() const { return counter ? Count(counter->trayStack) : 0; }
    size_t ShelfTrays() const { return trayShelf ? Count(trayShelf->stack) : 0; }
    size_t SinkDirty() const { return sink ? Count(sink->dirtyStack) : 0; }
    int32_t Carried() const { return carrier ? carrier->GetStackedItemsCount() : 0; }
    PlayerContents Kind() const { return carrier ? carrier->playerContents : PlayerContents::None; }
    int32_t Capacity() const { return carrier ? carrier->capacity : 0; }
    size_t DriveThruFood() const { return driveThru ? Count(driveThru->foodStack) : 0; }
    // Serving at a counter is the player's job until a cashier is hired there.
    bool PlayerServes() const { return counter && !counter->hasAHelper; }
    bool PlayerServesCars() const { return driveThru && !driveThru->hasAHelper; }

    const SoupMachineProfile* FullestMachine() const {
        const SoupMachineProfile* best = nullptr;
        for (const SoupMachineProfile* m : machines)
            if (!best || Count(m->stackingHandler) > Count(best->stackingHandler)) best = m;
        return best;
    }
    const CashGenerationSystem* FullestPile() const {
        const CashGenerationSystem* best = nullptr;
        for (const CashGenerationSystem* p : piles)
            if (!best || p->cashMade.size() > best->cashMade.size()) best = p;
        return best;
    }
};

namespace {

// One thing that can be bought, and where.
struct Offer {
    const engine::GameObject* place = nullptr;  // the zone, or the office area for a row
    const ItemUpgradeProfile* row = nullptr;
    int64_t cost = 0;
    float weight = 1;
    int32_t level = 0;  // zones: unlocked or upgrades made; rows: level
};

const engine::PanelGroup* PanelOf(const ItemUpgradeProfile& row) {
    const UIManager* ui = UIManager::Instance(row.scene());
    if (!ui) return nullptr;
    for (const engine::PanelGroup* panel : {ui->playerUpgradePanel.Get(), ui->workerUpgradePanel.Get()})
        if (panel && IsUnder(row.gameObject(), panel->gameObject())) return panel;
    return nullptr;
}

// The office area whose panel holds the row.
const ResourceSystem* OfficeOf(const ShopCatalog& catalog, const ItemUpgradeProfile& row) {
    const UIManager* ui = UIManager::Instance(row.scene());
    const engine::PanelGroup* panel = PanelOf(row);
    if (!ui || !panel) return nullptr;
    const ResourceType type =
        panel == ui->playerUpgradePanel.Get() ? ResourceType::Player : ResourceType::Worker;
    for (const ResourceSystem* area : catalog.EachLive<ResourceSystem>())
        if (area->resourceType == type) return area;
    return nullptr;
}

std::vector<Offer> Offers(const ShopCatalog& catalog, const ShopView& shop) {
    std::vector<Offer> offers;
    for (const UnlockProfile* zone : catalog.EachLive<UnlockProfile>()) {
        if (zone->isUnlocked || !zone->unlockCol || !zone->unlockCol->IsActiveAndEnabled()) continue;
        if (shop.mission && MissionZone(*shop.mission) != zone->type) continue;
        offers.push_back({&zone->gameObject(), nullptr,
                          CostToFinish(zone->curRemainingPrice, zone->itemPrice), UnlockWeight(zone->type),
                          0});
    }
    const bool hireCashier = shop.mission == BoardingState::HireCashier;
    if (!shop.mission || hireCashier) {
        for (const CounterUpgradeBase* zone : catalog.EachLive<CounterUpgradeBase>()) {
            if (!zone->StationIsBuilt()) continue;
            const bool isCounter = dynamic_cast<const ReceptionUpgradeProfile*>(zone) != nullptr;
            if (hireCashier && !isCounter) continue;
            offers.push_back({&zone->gameObject(), nullptr,
                              CostToFinish(zone->CurRemainingPrice, zone->upgradePrice), 2.0f,
                              zone->upgradeCount});
        }
    }
    if (!shop.mission) {
        for (const ItemUpgradeProfile* row : catalog.EachLive<ItemUpgradeProfile>()) {
            if (row->isMaxLevel) continue;
            const ResourceSystem* office = OfficeOf(catalog, *row);
            if (!office) continue;
            offers.push_back(
                {&office->gameObject(), row, row->itemPrice, RowWeight(row->upgradeType), row->level});
        }
    }
    return offers;
}

// The lowest price per weight among what the wallet covers; the first in scene order on a tie.
std::optional<Offer> BestOffer(const ShopCatalog& catalog, const ShopView& shop) {
    std::optional<Offer> best;
    for (const Offer& o : Offers(catalog, shop)) {
        if (o.cost > shop.cash) continue;
        if (!best || static_cast<double>(o.cost) / o.weight < static_cast<double>(best->cost) / best->weight)
            best = o;
    }
    return best;
}

// A number that changes whenever a stay at a station achieves something: an item moved, a
// customer served (stacks shrink), cash collected or paid.
uint64_t Progress(const ShopView& shop) {
    // Unsigned, so that the mixing wraps instead of overflowing.
    uint64_t v = static_cast<uint64_t>(shop.Carried());
    for (size_t count : {shop.CounterFood(), shop.CounterTrays(), shop.ShelfTrays(), shop.SinkDirty()})
        v = v * 131 + count;
    return v * 1000003 + static_cast<uint64_t>(shop.cash);
}

// What the player carries, as one number.
uint64_t Hands(const ShopView& shop) {
    return static_cast<uint64_t>(shop.Carried()) * 8 + static_cast<uint64_t>(shop.Kind());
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

AutoplayPlayer::AutoplayPlayer(const engine::Scene& scene) : scene(scene), navigator(scene) {}

void AutoplayPlayer::Begin(Job job, const engine::GameObject* target, bool mustArriveFresh) {
    task = Task{};
    task.job = job;
    task.target = target;
    const PlayerMovement* player = catalog.First<PlayerMovement>();
    if (mustArriveFresh && target && player)
        task.reenter = AreaOf(*target).Contains(player->transform().Position());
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
    for (const UnlockProfile* zone : catalog.EachLive<UnlockProfile>())
        if (!zone->isUnlocked) keepOff(zone->gameObject());
    for (const CounterUpgradeBase* zone : catalog.EachLive<CounterUpgradeBase>()) keepOff(zone->gameObject());
    for (const ResourceSystem* office : catalog.EachLive<ResourceSystem>()) keepOff(office->gameObject());
    // The bot's own mesh is baked again only when this list or the stations change.
    navigator.Avoid(avoid, catalog.Live<engine::NavSurface>());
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

void AutoplayPlayer::Decide(const ShopView& shop) {
    if (!shop.player || !shop.carrier) {
        Begin(Job::None, nullptr);
        return;
    }
    const int32_t carried = shop.Carried();
    const PlayerContents kind = shop.Kind();

    // 2. Deliver what is carried.
    if (carried > 0) {
        if (kind == PlayerContents::DirtyTray && shop.sinkDrop) {
            Begin(Job::Deliver, &shop.sinkDrop->gameObject());
            return;
        }
        // Bread goes to whichever counter holds less of it: the drive-thru's window or the dine-in.
        if (kind == PlayerContents::Food && shop.driveThru &&
            (!shop.counterDrop || shop.DriveThruFood() < shop.CounterFood())) {
            Begin(Job::Deliver, &shop.driveThru->gameObject());
            return;
        }
        if ((kind == PlayerContents::Food || kind == PlayerContents::Tray) && shop.counterDrop) {
            Begin(Job::Deliver, shop.counterDrop);
            return;
        }
    }

    auto fetchFood = [&] {
        const SoupMachineProfile* m = shop.FullestMachine();
        if (!m) return false;
        Begin(Job::LoadFood, &m->gameObject());
        return true;
    };
    auto fetchTrays = [&] {
        if (shop.trayShelf && shop.ShelfTrays() > 0) {
            Begin(Job::LoadTrays, &shop.trayShelf->gameObject());
            return true;
        }
        if (shop.sink && shop.SinkDirty() > 0 && !shop.sink->hasWorker) {
            Begin(Job::Wash, &shop.sink->gameObject(), true);
            return true;
        }
        if (!shop.dirtySeats.empty()) {
            Begin(Job::ClearSeat, &shop.dirtySeats.front()->gameObject());
            return true;
        }
        return false;
    };
    auto serve = [&] {
        if (!shop.counter || !shop.PlayerServes()) return false;
        Begin(Job::Serve, &shop.counter->gameObject(), true);
        return true;
    };
    auto buy = [&] {
        const std::optional<Offer> offer = BestOffer(catalog, shop);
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
                if (serve()) return;
                break;
            case BoardingState::CleanTheTable:
            case BoardingState::PickDirtyDishes:
                if (!shop.dirtySeats.empty()) {
                    Begin(Job::ClearSeat, &shop.dirtySeats.front()->gameObject());
                    return;
                }
                break;
            case BoardingState::CleanDishes:
                if (shop.sink && shop.SinkDirty() > 0) {
                    Begin(Job::Wash, &shop.sink->gameObject(), true);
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
    if (const CashGenerationSystem* pile = shop.FullestPile();
        pile && pile->cashMade.size() >= kPileWorthASale) {
        Begin(Job::Collect, &pile->gameObject());
        return;
    }
    // 6. Stock the counter while customers wait.
    if (shop.counter && shop.customerWaiting) {
        if (shop.CounterFood() == 0 && fetchFood()) return;
        if (shop.CounterTrays() == 0 && fetchTrays()) return;
    }
    if (shop.driveThru && shop.carWaiting && shop.DriveThruFood() == 0 && fetchFood()) return;
    // 7. Clear a table.
    if (!shop.dirtySeats.empty()) {
        Begin(Job::ClearSeat, &shop.dirtySeats.front()->gameObject());
        return;
    }
    // 8. Serve.
    if (shop.customerWaiting && shop.seatFree && shop.CounterFood() > 0 && shop.CounterTrays() > 0 && serve())
        return;
    if (shop.carWaiting && shop.PlayerServesCars() && shop.DriveThruFood() > 0) {
        Begin(Job::Serve, &shop.driveThru->gameObject(), true);
        return;
    }
    // 9. Wash.
    if (shop.sink && shop.SinkDirty() > 0 && !shop.sink->hasWorker) {
        Begin(Job::Wash, &shop.sink->gameObject(), true);
        return;
    }
    // 10. Any cash, then stock up, then wait by the counter.
    if (const CashGenerationSystem* pile = shop.FullestPile()) {
        Begin(Job::Collect, &pile->gameObject());
        return;
    }
    if (shop.counter) {
        const size_t enough = static_cast<size_t>(std::max(shop.Capacity(), 1));
        if (shop.CounterFood() < enough && fetchFood()) return;
        if (shop.CounterTrays() < enough && shop.ShelfTrays() > 0 && fetchTrays()) return;
    }
    Begin(Job::Wait, shop.counterDrop);
}

bool AutoplayPlayer::Done(const ShopView& shop) {
    const engine::GameObject* target = task.target.Get();
    if (task.job == Job::None || (task.job != Job::Wait && !target)) return true;
    if (task.elapsed > kTaskSeconds) return true;
    const int32_t carried = shop.Carried();
    switch (task.job) {
        case Job::None:
            return true;
        case Job::Deliver:
            // Until the carry stack has also dropped its kind: the next load needs it cleared.
            return carried == 0 && shop.Kind() == PlayerContents::None;
        case Job::LoadFood: {
            if (carried > 0 && shop.Kind() != PlayerContents::Food) return true;
            return carried >= shop.Capacity() || (carried > 0 && task.idle > kIdleSeconds);
        }
        case Job::LoadTrays:
            if (carried > 0 && shop.Kind() != PlayerContents::Tray) return true;
            return carried >= shop.Capacity() || (carried > 0 && shop.ShelfTrays() == 0) ||
                   (carried == 0 && shop.ShelfTrays() == 0);
        case Job::Serve:
            if (shop.driveThru && target == &shop.driveThru->gameObject())
                return shop.DriveThruFood() == 0 || task.idle > kIdleSeconds;
            return shop.CounterFood() == 0 || shop.CounterTrays() == 0 || !shop.seatFree ||
                   task.idle > kIdleSeconds;
        case Job::ClearSeat: {
            const SittingPoint* seat = target->GetComponent<SittingPoint>();
            return !seat || Count(seat->stackingHandler) == 0;
        }
        case Job::Wash:
            return shop.SinkDirty() == 0;
        case Job::Collect: {
            const CashGenerationSystem* pile = target->GetComponent<CashGenerationSystem>();
            return !pile || pile->cashMade.empty();
        }
        case Job::Pay: {
            if (const UnlockProfile* zone = target->GetComponent<UnlockProfile>())
                if (zone->isUnlocked) return true;
            if (const CounterUpgradeBase* zone = target->GetComponent<CounterUpgradeBase>())
                if (zone->upgradeCount != task.startLevel) return true;
            return shop.cash <= 0;
        }
        case Job::Office: {
            const ItemUpgradeProfile* row = task.row.Get();
            return !row || row->level != task.startLevel || (task.tapped && !PanelShown(PanelOf(*row)));
        }
        case Job::Wait:
            return task.elapsed > kDecideSeconds * 4;
    }
    throw std::out_of_range("AutoplayPlayer::Done: job");
}

bool AutoplayPlayer::HandlePanel(BotInput& input) {
    const UIManager* ui = UIManager::Instance(scene);
    if (!ui) return false;
    const engine::PanelGroup* open = nullptr;
    for (const engine::PanelGroup* panel : {ui->playerUpgradePanel.Get(), ui->workerUpgradePanel.Get()})
        if (PanelShown(panel)) open = panel;
    if (!open) return false;
    if (panelWait > 0) return true;
    panelWait = kTapSeconds;
    // Buy the chosen row when it is in this panel and still affordable, else close.
    const ItemUpgradeProfile* row = task.job == Job::Office ? task.row.Get() : nullptr;
    const bool buyIt = row && !task.tapped && row->level == task.startLevel && !row->isMaxLevel &&
                       row->isAffordable && PanelOf(*row) == open;
    const engine::GameObject* press = nullptr;
    for (const engine::Button* button : catalog.EachLive<engine::Button>()) {
        if (!IsUnder(button->gameObject(), open->gameObject())) continue;
        if (buyIt) {
            for (const engine::ButtonCall& call : button->onClick)
                if (call.operation == "PurchaseUpgrade" && call.target.Get() == &row->gameObject())
                    press = &button->gameObject();
        } else if (button->cancel) {
            press = &button->gameObject();
        }
        if (press) break;
    }
    if (buyIt) task.tapped = true;
    if (!press) return true;
    input.Tap(engine::RectLayout::RectOf(*press).Centre());
    ++taps;
    return true;
}

void AutoplayPlayer::Step(BotInput& input, float dt) {
    refreshIn -= dt;
    if (refreshIn <= 0) {
        catalog.Refresh(scene);
        refreshIn = kRefreshSeconds;
    }
    const PlayerMovement* player = catalog.First<PlayerMovement>();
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
    const ShopView shop(scene, catalog, seen);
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
