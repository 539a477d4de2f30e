#include "game/helpers/shop_record.h"

#include <algorithm>
#include <iterator>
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

bool IsUnder(const engine::GameObject& object, const engine::GameObject& ancestor) {
    for (const engine::Transform* t = &object.transform(); t; t = t->Parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

}  // namespace

// A count without its row would be neither carried over nor written down.
static_assert(sizeof(ShopRecord::Tally) == std::size(ShopRecord::kTallyFields) * sizeof(int64_t),
              "every count of the tally has its row in kTallyFields");

ShopRecord& ShopRecord::Of(engine::Scene& scene) {
    return scene.System<ShopRecord>();
}

ShopRecord::Tally ShopRecord::Counts() const {
    Tally t = carried;
    for (const TallyField& field : kTallyFields) t.*field.member += served.*field.member;
    // The cash books are told by the pile that credits a note and by the zones and rows that take
    // their price, as each happens: two moves in one frame are both counted.
    if (const CashLedger* books = scene.FindSystem<CashLedger>()) {
        t.cashEarned += books->CashCollected();
        t.cashSpent += books->CashPaidIn();
    }
    return t;
}

void ShopRecord::CarryOver(const Tally& earlier) {
    for (const TallyField& field : kTallyFields) carried.*field.member += earlier.*field.member;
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
    for (const ShopStation* station : index.EachLive<ShopStation>()) station->Describe(look);
    if (const DriveThruCustomerManager* road = DriveThruCustomerManager::Instance(scene))
        if (const CarProfile* car = road->FrontCar())
            look.carWaiting = car->curState == CustomerState::IsWaitingToBeServed && !car->isServed;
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
    return StackingHandler::CountIn(seat->stackingHandler);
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

void ShopRecord::RowButtons(const engine::PanelGroup& panel, std::vector<const engine::Button*>& out) const {
    out.clear();
    for (const engine::Button* button : catalog.EachLive<engine::Button>()) {
        if (!IsUnder(button->gameObject(), panel.gameObject())) continue;
        for (const engine::ButtonCall& call : button->onClick)
            if (const engine::GameObject* target = call.target.Get();
                target && target->GetComponent<ItemUpgradeProfile>()) {
                out.push_back(button);
                break;
            }
    }
}

const PlayerMovement* ShopRecord::Player() {
    return Index().First<PlayerMovement>();
}

void ShopRecord::Places(std::vector<Place>& out) {
    const ShopCatalog& index = Index();
    out.clear();
    auto stations = [&](ShopPlace kind) {
        for (const ShopStation* station : index.EachLive<ShopStation>())
            if (station->Place() == kind)
                out.push_back({&dynamic_cast<const engine::Component*>(station)->gameObject(), kind});
    };
    for (ShopPlace kind = ShopPlace::Seat; kind <= ShopPlace::Office;
         kind = static_cast<ShopPlace>(static_cast<int>(kind) + 1)) {
        switch (kind) {
            case ShopPlace::PayZone:
                for (const UnlockProfile* zone : index.EachLive<UnlockProfile>())
                    if (!zone->isUnlocked && zone->unlockCol && zone->unlockCol->IsActiveAndEnabled())
                        out.push_back({&zone->gameObject(), kind});
                break;
            case ShopPlace::UpgradeZone:
                for (const CounterUpgradeBase* zone : index.EachLive<CounterUpgradeBase>())
                    out.push_back({&zone->gameObject(), kind});
                break;
            case ShopPlace::Office:
                for (const ResourceSystem* office : index.EachLive<ResourceSystem>())
                    out.push_back({&office->gameObject(), kind});
                break;
            default:
                stations(kind);
        }
    }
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
