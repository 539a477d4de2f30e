#include "game/helpers/shop_record.h"

#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/prices.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/managers/ui_manager.h"
#include "game/managers/workers_manager.h"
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
#include "game/profiles/upgrades/reception_upgrade_profile.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/counter_upgrade_base.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/resource_system.h"
#include "game/systems/stacking_system.h"

namespace game {

namespace {

size_t Count(const engine::Ref<StackingHandler>& stack) {
    const StackingHandler* s = stack.Get();
    return s ? s->soupsMade.size() : 0;
}

bool IsUnder(const engine::GameObject& object, const engine::GameObject& ancestor) {
    for (const engine::Transform* t = &object.transform(); t; t = t->Parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

}  // namespace

ShopRecord& ShopRecord::Of(engine::Scene& scene) {
    return scene.System<ShopRecord>();
}

ShopRecord::Tally ShopRecord::Counts() const {
    Tally t = carried;
    t.customersServed += served.customersServed;
    t.carsServed += served.carsServed;
    // The cash books are told by the pile that credits a note and by the zones and rows that take
    // their price, as each happens: two moves in one frame are both counted.
    if (const CashLedger* books = scene.FindSystem<CashLedger>()) {
        t.cashEarned += books->CashCollected();
        t.cashSpent += books->CashPaidIn();
    }
    return t;
}

void ShopRecord::CarryOver(const Tally& earlier) {
    carried.customersServed += earlier.customersServed;
    carried.carsServed += earlier.carsServed;
    carried.cashEarned += earlier.cashEarned;
    carried.cashSpent += earlier.cashSpent;
}

int64_t ShopRecord::Cash() const {
    const CashManager* wallet = CashManager::Instance(scene);
    return wallet ? wallet->totalCash : 0;
}

long ShopRecord::Workers() const {
    const WorkersManager* roster = WorkersManager::Instance(scene);
    return roster ? static_cast<long>(roster->curWorkers.size()) : 0L;
}

long ShopRecord::JobsDone() const {
    const WorkersManager* roster = WorkersManager::Instance(scene);
    return roster ? roster->JobsDone() : 0L;
}

std::vector<ShopRecord::Built> ShopRecord::Unlocked() const {
    std::vector<UnlockProfile*> built;
    for (UnlockProfile* zone : scene.FindObjectsOfType<UnlockProfile>(true))
        if (zone->isUnlocked) built.push_back(zone);
    std::stable_sort(built.begin(), built.end(), [](const UnlockProfile* a, const UnlockProfile* b) {
        return a->unlockOrder < b->unlockOrder;
    });
    std::vector<Built> out;
    out.reserve(built.size());
    for (const UnlockProfile* zone : built) out.push_back({zone->type, zone->prefsId});
    return out;
}

std::vector<std::pair<ItemUpgradeType, int32_t>> ShopRecord::RowLevels() const {
    std::vector<std::pair<ItemUpgradeType, int32_t>> out;
    for (const ItemUpgradeProfile* row : scene.FindObjectsOfType<ItemUpgradeProfile>(true))
        out.emplace_back(row->upgradeType, row->level);
    return out;
}

std::vector<std::pair<std::string, int32_t>> ShopRecord::ZoneUpgrades() const {
    std::vector<std::pair<std::string, int32_t>> out;
    for (const CounterUpgradeBase* zone : scene.FindObjectsOfType<CounterUpgradeBase>(true))
        // A zone that never woke (under an object never shown) has no key stem yet.
        if (!zone->PrefString().empty()) out.emplace_back(zone->PrefString(), zone->upgradeCount);
    return out;
}

std::optional<ShopRecord::Onboarding> ShopRecord::OnboardingState() const {
    const BoardingManager* script = BoardingManager::Instance(scene);
    if (!script) return std::nullopt;
    Onboarding o;
    o.complete = script->tutorialShown;
    o.index = script->curStateIndex;
    o.current = script->curState;
    for (const auto& reached : script->ReachedMissions())
        o.missions.push_back({reached.state, reached.atSeconds});
    return o;
}

std::optional<BoardingState> ShopRecord::Mission() const {
    const BoardingManager* script = BoardingManager::Instance(scene);
    if (script && !script->tutorialShown && script->IsActiveAndEnabled()) return script->curState;
    return std::nullopt;
}

const ShopCatalog& ShopRecord::Index() {
    const double now = scene.GetTime().unscaledTime;
    if (!indexed || now - indexedAt >= kIndexSeconds) {
        catalog.Refresh(scene);
        indexed = true;
        indexedAt = now;
    }
    return catalog;
}

ShopRecord::Look ShopRecord::TakeLook() {
    const ShopCatalog& index = Index();
    Look look;
    look.player = index.First<PlayerMovement>();
    const StackingSystem* carrier = look.player ? look.player->GetComponent<StackingSystem>() : nullptr;
    look.canCarry = carrier != nullptr;
    if (carrier) {
        look.carried = carrier->GetStackedItemsCount();
        look.kind = carrier->playerContents;
        look.capacity = carrier->capacity;
    }
    look.cash = Cash();
    const ReceptionProfile* counter = nullptr;
    const ReceptionProfile* driveThru = nullptr;
    for (const ReceptionProfile* r : index.EachLive<ReceptionProfile>()) {
        if (r->GetComponent<DineInCounterProfile>()) {
            if (!counter) counter = r;
        } else if (r->receptionType == ReceptionType::DriveThru && !driveThru) {
            driveThru = r;
        }
    }
    if (counter) {
        look.counter = &counter->gameObject();
        look.counterDrop = look.counter;
        look.counterFood = Count(counter->foodStack);
        look.counterTrays = Count(counter->trayStack);
        look.playerServes = !counter->hasAHelper;
    }
    if (driveThru) {
        look.driveThru = &driveThru->gameObject();
        look.driveThruFood = Count(driveThru->foodStack);
        look.playerServesCars = !driveThru->hasAHelper;
    }
    if (const DriveThruCustomerManager* road = DriveThruCustomerManager::Instance(scene))
        if (const CarProfile* car = road->FrontCar())
            look.carWaiting = car->curState == CustomerState::IsWaitingToBeServed && !car->isServed;
    if (!look.counterDrop)
        if (const DineInCounterProfile* d = index.First<DineInCounterProfile>())
            look.counterDrop = &d->gameObject();
    size_t most = 0;
    for (const SoupMachineProfile* m : index.EachLive<SoupMachineProfile>()) {
        const size_t n = Count(m->stackingHandler);
        if (!look.fullestMachine || n > most) {
            look.fullestMachine = &m->gameObject();
            most = n;
        }
    }
    for (const DishCounter* d : index.EachLive<DishCounter>()) {
        if (d->toDrop || !d->stack || d->stack->contents != PlayerContents::Tray) continue;
        look.trayShelf = &d->gameObject();
        look.shelfTrays = Count(d->stack);
        break;
    }
    if (const SinkMachineProfile* sink = index.First<SinkMachineProfile>()) {
        look.sink = &sink->gameObject();
        look.sinkDirty = Count(sink->dirtyStack);
        look.sinkHasWorker = sink->hasWorker;
    }
    if (const TrashAreaProfile* drop = index.First<TrashAreaProfile>()) look.sinkDrop = &drop->gameObject();
    for (const SittingPoint* s : index.EachLive<SittingPoint>())
        if (Count(s->stackingHandler) > 0) {
            look.dirtySeat = &s->gameObject();
            break;
        }
    for (const CashGenerationSystem* p : index.EachLive<CashGenerationSystem>()) {
        if (p->cashMade.empty()) continue;
        if (!look.fullestPile || p->cashMade.size() > look.fullestPileNotes) {
            look.fullestPile = &p->gameObject();
            look.fullestPileNotes = p->cashMade.size();
        }
    }
    if (const DineInCustomerManager* queue = DineInCustomerManager::Instance(scene)) {
        look.seatFree = queue->IsPlaceAvailableAtTable();
        if (!queue->customers.empty())
            if (const CustomerProfile* front = queue->customers.front().Get())
                look.customerWaiting = !front->isServed;
    }
    look.mission = Mission();
    return look;
}

int64_t ShopRecord::CostToFinish(int32_t remaining, int32_t fullPrice) {
    // The zone's own steps with a wallet that never runs short: the last one takes only what is
    // left. A step that takes nothing never finishes.
    int64_t cost = 0;
    for (int32_t left = remaining; left > 0;) {
        const int32_t step = Prices::PayStep(fullPrice, left, std::numeric_limits<int32_t>::max());
        if (step <= 0) return std::numeric_limits<int64_t>::max();
        cost += step;
        left -= step;
    }
    return cost;
}

const std::vector<ShopRecord::Offer>& ShopRecord::Offers() {
    const ShopCatalog& index = Index();
    offers.clear();
    for (const UnlockProfile* zone : index.EachLive<UnlockProfile>()) {
        if (zone->isUnlocked || !zone->unlockCol || !zone->unlockCol->IsActiveAndEnabled()) continue;
        Offer o;
        o.kind = Offer::Kind::Zone;
        o.place = &zone->gameObject();
        o.zoneType = zone->type;
        o.cost = CostToFinish(zone->curRemainingPrice, zone->itemPrice);
        offers.push_back(o);
    }
    for (const CounterUpgradeBase* zone : index.EachLive<CounterUpgradeBase>()) {
        if (!zone->StationIsBuilt()) continue;
        Offer o;
        o.kind = Offer::Kind::StationUpgrade;
        o.place = &zone->gameObject();
        o.counterUpgrade = dynamic_cast<const ReceptionUpgradeProfile*>(zone) != nullptr;
        o.cost = CostToFinish(zone->CurRemainingPrice, zone->upgradePrice);
        o.level = zone->upgradeCount;
        offers.push_back(o);
    }
    const UIManager* ui = UIManager::Instance(scene);
    for (const ItemUpgradeProfile* row : index.EachLive<ItemUpgradeProfile>()) {
        if (row->isMaxLevel || !ui) continue;
        // The office whose panel holds the row sells it.
        const engine::PanelGroup* panel = PanelOf(row->gameObject());
        if (!panel) continue;
        const ResourceType type =
            panel == ui->playerUpgradePanel.Get() ? ResourceType::Player : ResourceType::Worker;
        const ResourceSystem* office = nullptr;
        for (const ResourceSystem* area : index.EachLive<ResourceSystem>())
            if (area->resourceType == type) {
                office = area;
                break;
            }
        if (!office) continue;
        Offer o;
        o.kind = Offer::Kind::Row;
        o.place = &office->gameObject();
        o.row = &row->gameObject();
        o.rowType = row->upgradeType;
        o.cost = row->itemPrice;
        o.level = row->level;
        offers.push_back(o);
    }
    return offers;
}

std::optional<size_t> ShopRecord::SeatTrays(const engine::GameObject& place) const {
    const SittingPoint* seat = place.GetComponent<SittingPoint>();
    if (!seat) return std::nullopt;
    return Count(seat->stackingHandler);
}

std::optional<size_t> ShopRecord::PileNotes(const engine::GameObject& place) const {
    const CashGenerationSystem* pile = place.GetComponent<CashGenerationSystem>();
    if (!pile) return std::nullopt;
    return pile->cashMade.size();
}

std::optional<int32_t> ShopRecord::ZoneProgress(const engine::GameObject& place) const {
    if (const UnlockProfile* zone = place.GetComponent<UnlockProfile>()) return zone->isUnlocked ? 1 : 0;
    if (const CounterUpgradeBase* zone = place.GetComponent<CounterUpgradeBase>()) return zone->upgradeCount;
    return std::nullopt;
}

std::optional<ShopRecord::RowState> ShopRecord::Row(const engine::GameObject& row) const {
    const ItemUpgradeProfile* r = row.GetComponent<ItemUpgradeProfile>();
    if (!r) return std::nullopt;
    return RowState{r->level, r->isMaxLevel, r->isAffordable};
}

bool ShopRecord::PanelShown(const engine::PanelGroup* panel) {
    return panel && panel->Visible() && panel->EffectiveInteractable();
}

const engine::PanelGroup* ShopRecord::OpenPanel() const {
    const UIManager* ui = UIManager::Instance(scene);
    if (!ui) return nullptr;
    const engine::PanelGroup* open = nullptr;
    for (const engine::PanelGroup* panel : {ui->playerUpgradePanel.Get(), ui->workerUpgradePanel.Get()})
        if (PanelShown(panel)) open = panel;
    return open;
}

const engine::PanelGroup* ShopRecord::PanelOf(const engine::GameObject& row) const {
    const UIManager* ui = UIManager::Instance(scene);
    if (!ui) return nullptr;
    for (const engine::PanelGroup* panel : {ui->playerUpgradePanel.Get(), ui->workerUpgradePanel.Get()})
        if (panel && IsUnder(row, panel->gameObject())) return panel;
    return nullptr;
}

const engine::Button* ShopRecord::BuyButton(const engine::PanelGroup& panel,
                                            const engine::GameObject& row) const {
    for (const engine::Button* button : catalog.EachLive<engine::Button>())
        if (IsUnder(button->gameObject(), panel.gameObject()) && button->Calls(row)) return button;
    return nullptr;
}

const engine::Button* ShopRecord::CloseButton(const engine::PanelGroup& panel) const {
    for (const engine::Button* button : catalog.EachLive<engine::Button>())
        if (IsUnder(button->gameObject(), panel.gameObject()) && button->cancel) return button;
    return nullptr;
}

void ShopRecord::PayPlaces(std::vector<const engine::GameObject*>& out) {
    const ShopCatalog& index = Index();
    out.clear();
    for (const UnlockProfile* zone : index.EachLive<UnlockProfile>())
        if (!zone->isUnlocked) out.push_back(&zone->gameObject());
    for (const CounterUpgradeBase* zone : index.EachLive<CounterUpgradeBase>())
        out.push_back(&zone->gameObject());
    for (const ResourceSystem* office : index.EachLive<ResourceSystem>())
        out.push_back(&office->gameObject());
}

}  // namespace game
