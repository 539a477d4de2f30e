// The shipped shop, assets/scenes/shop.json, loaded and played headless the way a person would
// play it: by steering the stick towards a station and standing there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/fx/audio_recipes.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/audio_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/particle_manager.h"
#include "game/managers/ui_manager.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/dining_table_profile.h"
#include "game/profiles/item_upgrade_profile.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/machines/tray_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/profiles/unlock_profile.h"
#include "game/registry.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"
#include "shipped_shop.h"
#include "stick_walk.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ShopScene : public ::testing::Test {
protected:
    void SetUp() override {
        errorsBefore = engine::Log::ErrorCount();
        // The shop itself, not its onboarding, which would hide all but one zone at a time.
        session = std::make_unique<app::Session>(
            testing::ShippedShop(1, {{std::string(game::PrefKeys::TutDone), int32_t{1}}}));
        prefs = &session->Store();
        Loaded();
    }

    // A restart of the shop on the current store.
    void Load() {
        session->Relaunch();
        Loaded();
    }

    void Loaded() {
        scene = &session->GetScene();
        player = Get<game::PlayerMovement>("Player");
        carry = Get<game::StackingSystem>("Player");
        stick = scene->FindObjectOfType<engine::VirtualStick>(true);
        ASSERT_NE(stick, nullptr);
        elapsed = 0;
    }

    // A restart of a save whose zones with these ids are paid, as paying them stores it.
    void RestartWithPaid(std::initializer_list<int> zoneIds) {
        for (int id : zoneIds) prefs->SetInt(game::PrefKeys::Key("Unlock", id), 1);
        prefs->SetInt(game::PrefKeys::HasCounterDineIn, 1);
        Load();
    }
    // The first table, the dine-in counter, the first bread machine and the sink.
    static constexpr std::initializer_list<int> kFirstFour = {0, 1, 2, 3};

    template <class T>
    T* Get(const std::string& path) {
        engine::GameObject* object = scene->Find(path);
        EXPECT_NE(object, nullptr) << path;
        T* component = object ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(component, nullptr) << path;
        return component;
    }

    void Frame() {
        scene->Frame(kFrame);
        elapsed += kFrame;
    }

    // Steers towards `target` until within `radius` of it (on the floor), then lets go of the
    // stick. False if `seconds` pass first.
    bool WalkTo(glm::vec3 target, float radius = 0.25f, float seconds = 15) {
        return testing::WalkWithStick(*stick, player->transform(), target, radius, seconds, kFrame,
                                      [this] { Frame(); });
    }

    // Stands still until `done` holds; false if `seconds` pass first.
    bool WaitFor(const std::function<bool()>& done, float seconds) {
        return testing::WaitFrames(done, seconds, kFrame, [this] { Frame(); });
    }

    std::unique_ptr<app::Session> session;
    engine::PrefsStore* prefs = nullptr;  // the session's
    engine::Scene* scene = nullptr;       // its scene of the moment
    int errorsBefore = 0;
    float elapsed = 0;
    game::PlayerMovement* player = nullptr;
    game::StackingSystem* carry = nullptr;
    engine::VirtualStick* stick = nullptr;
};

TEST_F(ShopScene, WakesWithoutErrorsAndHoldsEveryPieceOfTheLoop) {
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);

    for (bool present : {static_cast<bool>(game::CashManager::Instance(*scene)),
                         static_cast<bool>(game::AudioManager::Instance(*scene)),
                         static_cast<bool>(game::ParticleManager::Instance(*scene)),
                         static_cast<bool>(game::UIManager::Instance(*scene)),
                         static_cast<bool>(game::DineInCustomerManager::Instance(*scene))})
        EXPECT_TRUE(present);
    EXPECT_NE(engine::Camera::Main(*scene), nullptr);
    EXPECT_TRUE(player->useSkewedInput);
    EXPECT_TRUE(game::ParticleManager::Instance(*scene)->unlockVfx &&
                game::ParticleManager::Instance(*scene)->upgradeVfx);

    // Every sound the game asks for has a row, a source and a recipe behind its clip.
    engine::AudioRecipes recipes =
        engine::AudioRecipes::LoadFile((app::Session::AssetsDir() / "sounds" / "recipes.json").string());
    const auto& rows = game::AudioManager::Instance(*scene)->sounds;
    for (const char* name : {"Pick", "AddCoins", "RemoveCoins", "Unlock", "Upgrade", "Order", "Btn"}) {
        auto row =
            std::find_if(rows.begin(), rows.end(), [&](const game::Sounds& s) { return s.name == name; });
        ASSERT_NE(row, rows.end()) << name;
        EXPECT_TRUE(row->source) << name;
        EXPECT_NE(recipes.Find(row->clip.name), nullptr) << name << ": " << row->clip.name;
    }

    // A fresh save holds only the zones: no station stands and no customer comes.
    auto* customers = game::DineInCustomerManager::Instance(*scene);
    EXPECT_FALSE(customers->startSystem);
    EXPECT_TRUE(customers->customers.empty());
    for (const char* station : {"TableA", "Counter", "BreadMachine", "Sink", "HrOffice", "UpgradeOffice"})
        EXPECT_FALSE(scene->Find(station)->ActiveSelf()) << station;

    // With the first four paid, and all tables: customers come, the four tables take guests, the
    // sink starts with clean trays on its shelf, and the queue's first slot is the one called to
    // the counter.
    RestartWithPaid({0, 1, 2, 3, 4, 8, 10});
    for (int i = 0; i < 10; ++i) Frame();
    customers = game::DineInCustomerManager::Instance(*scene);
    EXPECT_TRUE(customers->startSystem);
    EXPECT_EQ(prefs->GetInt(game::PrefKeys::HasCounterDineIn, 0), 1);
    EXPECT_FALSE(customers->customers.empty());
    EXPECT_EQ(customers->availableTables.size(), 4u);
    EXPECT_TRUE(customers->IsPlaceAvailableAtTable());
    EXPECT_GE(customers->startZOffset, 2.5f);
    EXPECT_LT(customers->startZOffset - customers->customerPlacingOffset, 2.5f);
    EXPECT_FALSE(customers->noSeatError->ActiveSelf());

    auto* sink = Get<game::SinkMachineProfile>("Sink");
    EXPECT_GT(sink->numberOfDishes, 0);
    EXPECT_EQ(static_cast<int>(sink->cleanStack->soupsMade.size()), sink->numberOfDishes);
    for (auto& tray : sink->cleanStack->soupsMade) {
        auto* look = tray->GetComponent<game::TrayProfile>();
        ASSERT_NE(look, nullptr);
        EXPECT_TRUE(look->cleanTray->ActiveSelf());
        EXPECT_FALSE(look->dirtyTray->ActiveSelf());
    }
    auto* counter = Get<game::ReceptionProfile>("Counter");
    EXPECT_FALSE(counter->hasAHelper);
    EXPECT_TRUE(counter->cashGenerationSystem);
}

// The whole road of a dine-in sale, walked by the baker: bread from the machine and trays from
// the sink's shelf onto the counter, the front customer served, the cash collected; then the
// guest eats and leaves, and the dirty tray goes back through the sink.
TEST_F(ShopScene, AWalkingBakerMakesTheFirstSaleWithinAMinuteAndTheTrayComesBackClean) {
    RestartWithPaid(kFirstFour);
    auto* machine = Get<game::SoupMachineProfile>("BreadMachine");
    auto* counter = Get<game::ReceptionProfile>("Counter");
    auto* counterCash = Get<game::CashGenerationSystem>("CounterCash");
    auto* sink = Get<game::SinkMachineProfile>("Sink");
    auto* wallet = game::CashManager::Instance(*scene);
    const glm::vec3 machineFront = machine->transform().Position() + glm::vec3(0, 0, -1.9);
    const glm::vec3 counterBack = counter->transform().Position() + glm::vec3(0, 0, 1.2);
    const glm::vec3 shelfFront = scene->Find("CleanShelf")->transform().Position() + glm::vec3(0, 0, -1.0);
    const glm::vec3 sinkFront = sink->transform().Position() + glm::vec3(0, 0, -1.3);

    ASSERT_TRUE(WalkTo(machineFront));
    ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() >= 3; }, 15)) << "no bread loaded";
    EXPECT_EQ(carry->playerContents, game::PlayerContents::Food);

    ASSERT_TRUE(WalkTo(counterBack));
    ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() == 0; }, 5)) << "bread not dropped";
    EXPECT_GE(counter->foodStack->soupsMade.size(), 3u);

    ASSERT_TRUE(WalkTo(shelfFront));
    ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() >= 3; }, 5)) << "no trays loaded";
    EXPECT_EQ(carry->playerContents, game::PlayerContents::Tray);

    ASSERT_TRUE(WalkTo(counterBack));
    ASSERT_TRUE(WaitFor([&] { return !counterCash->cashMade.empty(); }, 20)) << "nobody served";
    EXPECT_LT(elapsed, 60.0f) << "the first sale took " << elapsed << " s";
    RecordProperty("firstSaleSeconds", std::to_string(elapsed));

    const int32_t before = wallet->totalCash;
    ASSERT_TRUE(WalkTo(counterCash->transform().Position()));
    ASSERT_TRUE(WaitFor([&] { return wallet->totalCash >= before + 10 * counterCash->cashPerPickUp; }, 5));

    // The served guest sits, eats, pays at the table and leaves its tray dirty on the seat.
    game::StackingHandler* dirtySpot = nullptr;
    for (const char* seat : {"TableA/SeatW", "TableA/SeatE", "TableB/SeatW", "TableB/SeatE"})
        if (auto* point = Get<game::SittingPoint>(seat); point && point->isOccupied)
            dirtySpot = point->stackingHandler.Get();
    ASSERT_NE(dirtySpot, nullptr) << "no seat was booked";
    ASSERT_TRUE(WaitFor([&] { return !dirtySpot->soupsMade.empty(); }, 20)) << "the guest never finished";

    // Trays left over from the first trip go back onto the counter, then the dirty one is fetched.
    if (carry->GetStackedItemsCount() > 0) {
        ASSERT_TRUE(WalkTo(counterBack));
        ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() == 0; }, 5));
    }
    glm::vec3 seatAt = dirtySpot->transform().Parent()->Position();
    glm::vec3 tableAt = dirtySpot->transform().Parent()->Parent()->Position();
    // Come at the seat from the aisle side, away from the table.
    ASSERT_TRUE(WalkTo(seatAt + glm::normalize(seatAt - tableAt) * 0.6f + glm::vec3(0, 0, 1.2f), 0.3f));
    ASSERT_TRUE(WalkTo(seatAt + glm::normalize(seatAt - tableAt) * 0.6f, 0.3f));
    ASSERT_TRUE(WaitFor([&] { return carry->playerContents == game::PlayerContents::DirtyTray; }, 5));

    const size_t cleanBefore = sink->cleanStack->soupsMade.size();
    ASSERT_TRUE(WalkTo(sinkFront + glm::vec3(3, 0, -2), 0.5f));
    ASSERT_TRUE(WalkTo(sinkFront));
    ASSERT_TRUE(WaitFor([&] { return sink->cleanStack->soupsMade.size() > cleanBefore; }, 10))
        << "not washed";
    auto* washed = sink->cleanStack->soupsMade.back()->GetComponent<game::TrayProfile>();
    EXPECT_TRUE(washed->cleanTray->ActiveSelf());
    EXPECT_FALSE(washed->dirtyTray->ActiveSelf());
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

// A collider's footprint on the floor, in world x and z, through its object's whole transform.
struct Footprint {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    bool Contains(glm::vec2 p, float margin = 0) const {
        return p.x > lo.x - margin && p.x < hi.x + margin && p.y > lo.y - margin && p.y < hi.y + margin;
    }
    bool Overlaps(const Footprint& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};

Footprint FootprintOf(const engine::Collider& c) {
    Footprint f;
    const glm::mat4& toWorld = c.transform().LocalToWorld();
    const glm::vec3 half =
        c.shape == engine::ShapeKind::Box ? c.size * 0.5f : glm::vec3(c.radius, 0, c.radius);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            glm::vec3 p(toWorld * glm::vec4(c.center + glm::vec3(sx * half.x, 0, sz * half.z), 1));
            f.lo = glm::min(f.lo, glm::vec2(p.x, p.z));
            f.hi = glm::max(f.hi, glm::vec2(p.x, p.z));
        }
    return f;
}

// The layout the pay zones and the later road, cars and workers rely on: every zone shows a
// price the pay-in steps divide evenly and a fill, stands apart from the other zones, the
// first four fit the first-run grant, nothing solid or triggering reaches into the road strip
// outside the left wall, and the worker spawns stand on open floor.
TEST_F(ShopScene, ZonesShowTheirPricesAndLeaveTheRoadAndTheSpawnsFree) {
    engine::GameObject* zones = scene->Find("Zones");
    ASSERT_NE(zones, nullptr);
    std::vector<std::pair<std::string, Footprint>> triggers;
    std::map<std::string, int32_t> prices;
    for (engine::Transform* child : zones->transform().Children()) {
        engine::GameObject& zone = child->gameObject();
        const std::string name = zone.Name();
        SCOPED_TRACE(name);
        auto* trigger = zone.GetComponent<engine::Collider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger);
        triggers.emplace_back(name, FootprintOf(*trigger));
        auto* price = Get<engine::Label>(zone.Path() + "/Canvas/Price");
        auto* fill = Get<engine::FillImage>(zone.Path() + "/Canvas/Fill");
        ASSERT_TRUE(price && fill);
        EXPECT_TRUE(price->worldSpace && fill->worldSpace);
        EXPECT_GE(price->fontSize, 0.5f) << "too small to read from the follow camera";
        ASSERT_EQ(price->text.rfind('$', 0), 0u) << price->text;
        const int32_t amount = std::stoi(price->text.substr(1));
        // Twenty equal steps: a price off the grid would charge more than it says at the last one.
        EXPECT_TRUE(amount >= 20 && amount % 20 == 0) << amount;
        prices[name] = amount;
        if (name.rfind("Unlock", 0) == 0) {
            EXPECT_NE(scene->Find(zone.Path() + "/CashPoint"), nullptr);
        }
    }
    for (const char* name :
         {"UnlockTableA", "UnlockTableB", "UnlockTableC", "UnlockTableD", "UnlockCounterDineIn",
          "UnlockCounterDriveThru", "UnlockBreadMachine", "UnlockBreadMachine2", "UnlockSink",
          "UnlockHrOffice", "UnlockUpgradeOffice", "UnlockDoor", "UpgradeBreadMachine",
          "UpgradeBreadMachine2", "UpgradeSink", "UpgradeCounterDineIn", "UpgradeCounterDriveThru"})
        EXPECT_EQ(prices.count(name), 1u) << name;
    for (size_t i = 0; i < triggers.size(); ++i)
        for (size_t j = i + 1; j < triggers.size(); ++j)
            EXPECT_FALSE(triggers[i].second.Overlaps(triggers[j].second))
                << triggers[i].first << " and " << triggers[j].first;

    const int32_t firstFour = prices["UnlockTableA"] + prices["UnlockCounterDineIn"] +
                              prices["UnlockBreadMachine"] + prices["UnlockSink"];
    EXPECT_LE(firstFour, game::CashManager::Instance(*scene)->startingCash);

    const float roadEdge = -9.5f;
    std::vector<Footprint> solids;
    for (engine::Collider* c : scene->FindObjectsOfType<engine::Collider>(true)) {
        const Footprint f = FootprintOf(*c);
        // The road's own markers are the only volumes that belong in the strip.
        if (c->gameObject().Path().rfind("Road/", 0) == 0) continue;
        EXPECT_GE(f.lo.x, roadEdge - 1e-3f) << c->gameObject().Path() << " reaches into the road strip";
        if (!c->isTrigger) solids.push_back(f);
    }
    engine::GameObject* window = scene->Find("Road/Window");
    ASSERT_NE(window, nullptr);
    EXPECT_LT(window->transform().Position().x, roadEdge);

    engine::GameObject* spawns = scene->Find("WorkerSpawns");
    ASSERT_NE(spawns, nullptr);
    EXPECT_GE(spawns->transform().Children().size(), 5u);
    for (engine::Transform* spawn : spawns->transform().Children()) {
        const glm::vec3 at = spawn->Position();
        EXPECT_TRUE(at.x > -9 && at.x < 15 && at.z > -7 && at.z < 13)
            << spawn->gameObject().Path() << " is outside";
        for (const Footprint& solid : solids)
            EXPECT_FALSE(solid.Contains({at.x, at.z}, 0.6f))
                << spawn->gameObject().Path() << " stands in a solid";
    }
}

// The two office sheets: hidden at start, three rows each (caption, five ticks, a price button
// and its blocker), and a close button. Walking into the upgrade office shows only its sheet and
// stops the baker; a click on the close button, through the event system as a finger would,
// hides both and lets the baker walk again.
TEST_F(ShopScene, AnOfficeOpensItsSheetAndItsCloseButtonShutsIt) {
    struct Sheet {
        const char* path;
        const char* title;
        std::vector<std::pair<const char*, const char*>> rows;
    };
    const Sheet sheets[] = {
        {"Hud/PlayerPanel",
         "UPGRADES",
         {{"PlayerSpeed", "MOVE SPEED"}, {"PlayerLimit", "CAPACITY"}, {"AddProfits", "PROFITS"}}},
        {"Hud/WorkerPanel",
         "HR",
         {{"WorkerSpeed", "MOVE SPEED"}, {"WorkerLimit", "CAPACITY"}, {"AddWorker", "EMPLOYEE"}}},
    };
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.path);
        auto* group = Get<engine::PanelGroup>(sheet.path);
        ASSERT_NE(group, nullptr);
        EXPECT_FALSE(group->Visible());
        EXPECT_FALSE(group->interactable);
        EXPECT_FALSE(group->blocksRaycasts);
        EXPECT_TRUE(group->modal) << "keys and the gamepad would not reach it";
        const std::string base = std::string(sheet.path) + "/Sheet/";
        EXPECT_EQ(Get<engine::Label>(base + "Title")->text, sheet.title);
        auto* close = Get<engine::Button>(base + "Close");
        EXPECT_TRUE(close->cancel) << "Escape would not close it";
        ASSERT_EQ(close->onClick.size(), 1u);
        EXPECT_EQ(close->onClick[0].component, "EventsManager");
        EXPECT_EQ(close->onClick[0].operation, "CloseUpgradePanel");
        for (auto [row, caption] : sheet.rows) {
            const std::string at = base + row;
            EXPECT_EQ(Get<engine::Label>(at + "/Caption")->text, caption);
            for (int i = 0; i < 5; ++i) {
                const std::string tick = at + "/Ticks/Tick" + std::to_string(i);
                ASSERT_NE(scene->Find(tick + "/Done"), nullptr) << tick;
                ASSERT_NE(scene->Find(tick + "/UnDone"), nullptr) << tick;
            }
            EXPECT_EQ(scene->Find(at + "/Ticks/Tick5"), nullptr);
            Get<engine::Button>(at + "/Buy");
            EXPECT_EQ(Get<engine::Label>(at + "/Buy/Price")->text.rfind('$', 0), 0u);
            // The blocker covers the button, so a touch on it presses nothing.
            auto* blocker = Get<engine::RectLayout>(at + "/Blocker");
            EXPECT_TRUE(blocker->raycastTarget);
        }
    }

    // Both offices built.
    RestartWithPaid({6, 7});
    auto* playerSheet = Get<engine::PanelGroup>("Hud/PlayerPanel");
    auto* workerSheet = Get<engine::PanelGroup>("Hud/WorkerPanel");
    Frame();  // the first frame puts the baker at the start point
    player->transform().SetPosition(scene->Find("UpgradeOffice/Area")->transform().Position());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(playerSheet->Visible());
    EXPECT_FALSE(workerSheet->Visible());
    EXPECT_EQ(player->curSpeed, 0);

    engine::EventSystem& events = engine::EventSystem::Of(*scene);
    const glm::vec2 onClose =
        engine::RectLayout::RectOf(*scene->Find("Hud/PlayerPanel/Sheet/Close")).Centre();
    events.FeedPointer(true, onClose);
    stick->FeedPointer(true, onClose);
    Frame();
    events.FeedPointer(false, onClose);
    stick->FeedPointer(false, onClose);
    Frame();
    EXPECT_FALSE(playerSheet->Visible());
    EXPECT_FALSE(workerSheet->Visible());
    EXPECT_GT(player->curSpeed, 0);
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

// A new shop played from a fresh store: the baker walks into the four first zones and pays them
// from the starting cash, makes the first sale, builds the upgrade office and buys a move-speed
// level with a press on its button, then pays what is left into the HR office's zone. A restart
// shows everything as it was left, the part payment too.
TEST_F(ShopScene, ANewShopIsBuiltSoldFromUpgradedAndComesBackAsItWasLeft) {
    auto* wallet = game::CashManager::Instance(*scene);
    ASSERT_EQ(wallet->totalCash, 300) << "the first-run grant";
    auto zone = [&](const char* name) { return Get<game::UnlockProfile>(std::string("Zones/") + name); };
    // Where the baker stands in each zone: inside its trigger, clear of the station it raises.
    const std::pair<const char*, glm::vec3> firstFour[] = {{"UnlockCounterDineIn", {0, 0, 5.6f}},
                                                           {"UnlockBreadMachine", {5, 0, 9.0f}},
                                                           {"UnlockSink", {-5.8f, 0, 9.2f}},
                                                           {"UnlockTableA", {-4.5f, 0, 2.0f}}};
    for (const auto& [written, at] : firstFour) {
        const char* name = written;  // a copy: clang 14 cannot capture a structured binding
        SCOPED_TRACE(name);
        ASSERT_TRUE(WalkTo(at, 0.3f));
        ASSERT_TRUE(WaitFor([&] { return zone(name)->isUnlocked; }, 5));
        EXPECT_TRUE(zone(name)->associatedItem->ActiveSelf());
        EXPECT_FALSE(zone(name)->fillerCanvas->ActiveSelf());
    }
    EXPECT_EQ(wallet->totalCash, 0) << "the four cost the grant, not a unit more";
    const float built = elapsed;
    RecordProperty("firstFourBuiltSeconds", std::to_string(built));

    // The first sale, as a baker who knows the way makes it.
    auto* machine = Get<game::SoupMachineProfile>("BreadMachine");
    auto* counter = Get<game::ReceptionProfile>("Counter");
    auto* counterCash = Get<game::CashGenerationSystem>("CounterCash");
    const glm::vec3 counterBack = counter->transform().Position() + glm::vec3(0, 0, 1.2f);
    ASSERT_TRUE(WalkTo(machine->transform().Position() + glm::vec3(0, 0, -1.9f)));
    ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() >= 3; }, 15)) << "no bread loaded";
    ASSERT_TRUE(WalkTo(counterBack));
    ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() == 0; }, 5)) << "bread not dropped";
    ASSERT_TRUE(WalkTo(scene->Find("CleanShelf")->transform().Position() + glm::vec3(0, 0, -1.0f)));
    ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() >= 3; }, 5)) << "no trays loaded";
    ASSERT_TRUE(WalkTo(counterBack));
    ASSERT_TRUE(WaitFor([&] { return !counterCash->cashMade.empty(); }, 20)) << "nobody served";
    EXPECT_LT(elapsed, 75.0f) << "the first sale came " << elapsed << " s into a new shop";
    RecordProperty("firstSaleSeconds", std::to_string(elapsed));
    ASSERT_TRUE(WalkTo(counterCash->transform().Position()));
    ASSERT_TRUE(WaitFor([&] { return wallet->totalCash >= 10 * counterCash->cashPerPickUp; }, 5));
    const int32_t saleCash = wallet->totalCash;

    // A few dozen sales later, as far as the wallet knows: the office and a first row.
    const int32_t officePrice = zone("UnlockUpgradeOffice")->itemPrice;
    const int32_t hrPrice = zone("UnlockHrOffice")->itemPrice;
    wallet->IncrementCash(officePrice + 100);
    ASSERT_TRUE(WalkTo({12.5f, 0, -3.5f}, 0.3f));
    ASSERT_TRUE(WaitFor([&] { return zone("UnlockUpgradeOffice")->isUnlocked; }, 5))
        << zone("UnlockUpgradeOffice")->curRemainingPrice << " left, wallet " << wallet->totalCash;
    auto* playerSheet = Get<engine::PanelGroup>("Hud/PlayerPanel");
    ASSERT_TRUE(WaitFor([&] { return playerSheet->Visible(); }, 1)) << "the new office opens its sheet";
    EXPECT_EQ(player->curSpeed, 0);
    auto* speedRow = Get<game::ItemUpgradeProfile>("Hud/PlayerPanel/Sheet/PlayerSpeed");
    EXPECT_FALSE(speedRow->blocker->ActiveSelf());
    const float speedBefore = player->speed;

    engine::EventSystem& events = engine::EventSystem::Of(*scene);
    auto press = [&](const char* path) {
        const glm::vec2 at = engine::RectLayout::RectOf(*scene->Find(path)).Centre();
        events.FeedPointer(true, at);
        stick->FeedPointer(true, at);
        Frame();
        events.FeedPointer(false, at);
        stick->FeedPointer(false, at);
        Frame();
    };
    press("Hud/PlayerPanel/Sheet/PlayerSpeed/Buy");
    EXPECT_EQ(speedRow->level, 1);
    EXPECT_EQ(speedRow->priceText->text, "$150");
    EXPECT_FLOAT_EQ(player->speed, speedBefore + player->incrementAmount);
    EXPECT_EQ(wallet->totalCash, saleCash);
    press("Hud/PlayerPanel/Sheet/Close");
    EXPECT_FALSE(playerSheet->Visible());

    // Out of the office's open side and round its wall to the HR office's zone, which takes what
    // the wallet holds and no more.
    ASSERT_TRUE(WalkTo({9.5f, 0, -3.5f}, 0.4f));
    ASSERT_TRUE(WalkTo({9.5f, 0, 3.5f}, 0.4f));
    ASSERT_TRUE(WalkTo({12.5f, 0, 3.5f}, 0.3f));
    ASSERT_TRUE(WaitFor([&] { return wallet->totalCash == 0; }, 3));
    for (int i = 0; i < 10; ++i) Frame();
    const int32_t hrLeft = zone("UnlockHrOffice")->curRemainingPrice;
    EXPECT_EQ(hrLeft, hrPrice - saleCash);
    EXPECT_FALSE(zone("UnlockHrOffice")->isUnlocked);
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);

    // Quit and start again.
    const float storedSpeed = player->speed;
    Load();
    for (int i = 0; i < 5; ++i) Frame();
    wallet = game::CashManager::Instance(*scene);
    EXPECT_EQ(wallet->totalCash, 0);
    for (const char* name :
         {"UnlockCounterDineIn", "UnlockBreadMachine", "UnlockSink", "UnlockTableA", "UnlockUpgradeOffice"}) {
        EXPECT_TRUE(zone(name)->isUnlocked) << name;
        EXPECT_TRUE(zone(name)->associatedItem->ActiveSelf()) << name;
        EXPECT_EQ(zone(name)->associatedItem->transform().LocalScale(), glm::vec3(1)) << name;
        EXPECT_FALSE(zone(name)->fillerCanvas->ActiveSelf()) << name;
    }
    game::UnlockProfile* hr = zone("UnlockHrOffice");
    EXPECT_FALSE(hr->isUnlocked);
    EXPECT_EQ(hr->curRemainingPrice, hrLeft);
    EXPECT_EQ(hr->priceText->text, std::string("$").append(std::to_string(hrLeft)));
    EXPECT_NEAR(hr->priceFiller->FillAmount(), static_cast<float>(saleCash) / static_cast<float>(hrPrice),
                1e-6f);
    EXPECT_FALSE(scene->Find("HrOffice")->ActiveSelf());
    speedRow = Get<game::ItemUpgradeProfile>("Hud/PlayerPanel/Sheet/PlayerSpeed");
    EXPECT_EQ(speedRow->level, 1);
    EXPECT_EQ(speedRow->priceText->text, "$150");
    EXPECT_TRUE(scene->Find("Hud/PlayerPanel/Sheet/PlayerSpeed/Ticks/Tick0/Done")->ActiveSelf());
    EXPECT_FALSE(scene->Find("Hud/PlayerPanel/Sheet/PlayerSpeed/Ticks/Tick1/Done")->ActiveSelf());
    EXPECT_FLOAT_EQ(player->speed, storedSpeed);
    EXPECT_TRUE(game::DineInCustomerManager::Instance(*scene)->startSystem);
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

}  // namespace
