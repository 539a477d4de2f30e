#include "game/managers/boarding_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/ui/label.h"
#include "game/helpers/arrow_pointer.h"
#include "game/helpers/waypoint_marker.h"
#include "game/managers/shop_events.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"
#include "support/dine_in_scene.h"
#include "support/game_fixture.h"

namespace game {
namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;

// The mission places of the fixture scene, in the order of the script's objects.
const char* const kShownPlaces[] = {"Places/Table",      "Places/Counter",  "Places/Machine",
                                    "Places/Sink",       "Places/TrayPick", "Places/TakeOrder",
                                    "Places/AddCashier", "Places/Hr",       "Places/UpgradeOffice"};

class BoardingManagerTest : public testing::GameFixture {
protected:
    // A launch of the onboarding fixture on the test's store.
    BoardingManager& Launch() {
        engine::SceneLoader::LoadFile(NewScene(),
                                      std::string(BREADSHOP_TEST_DATA) + "/scenes/onboarding.json");
        boarding = scene->Find("Managers")->GetComponent<BoardingManager>();
        marker = scene->Find("Player")->GetComponent<WaypointMarker>();
        arrow = scene->Find("Arrow")->GetComponent<ArrowPointer>();
        caption = scene->Find("Hud/Mission")->GetComponent<engine::Label>();
        highlight = scene->Find("HighlightCam")->GetComponent<engine::VirtualCamera>();
        return *boarding;
    }
    void Frames(int n = 1) { engine::EngineLoop::RunFrames(*scene, n, kFrame); }
    engine::GameObject& Object(const char* path) { return *scene->Find(path); }
    bool Shown(const char* path) { return Object(path).ActiveSelf(); }
    glm::vec3 PlayerAt() { return Object("Player").transform().Position(); }
    size_t Banknotes() {
        return scene->Find("StartCash")->GetComponent<CashGenerationSystem>()->cashMade.size();
    }
    std::vector<std::string> ShownPlaces() {
        std::vector<std::string> out;
        for (const char* p : kShownPlaces)
            if (Shown(p)) out.push_back(p);
        return out;
    }
    std::string Caption() { return caption->Text(); }

    BoardingManager* boarding = nullptr;
    WaypointMarker* marker = nullptr;
    ArrowPointer* arrow = nullptr;
    engine::Label* caption = nullptr;
    engine::VirtualCamera* highlight = nullptr;
};

TEST_F(BoardingManagerTest, FirstLaunchGrantsTheBanknotesAndStartsAtTheOnBoardPointOnTheTableMission) {
    Launch();
    EXPECT_EQ(BoardingManager::Instance(*scene), boarding);
    EXPECT_EQ(Banknotes(), 12u) << "placed at creation";
    EXPECT_FALSE(boarding->tutorialShown);
    EXPECT_EQ(boarding->curState, BoardingState::CreateTable);
    EXPECT_EQ(boarding->playerMovement.Get(), Object("Player").GetComponent<PlayerMovement>());
    EXPECT_FALSE(Shown("ExtraStation"));
    EXPECT_FALSE(Shown("ExtraZone"));
    EXPECT_TRUE(marker->IsEnabled());
    EXPECT_TRUE(Shown("Arrow"));
    Frames();
    EXPECT_NEAR(glm::distance(PlayerAt(), glm::vec3(0, 0, 0)), 0, 1e-4f) << "at onBoardPos";
    EXPECT_EQ(Caption(), "Create A Table!");
    EXPECT_EQ(ShownPlaces(), std::vector<std::string>{"Places/Table"});
    EXPECT_EQ(marker->target.Get(), &Object("Places/Table").transform());
    EXPECT_EQ(arrow->target.Get(), &Object("Places/Table").transform());
    ASSERT_EQ(boarding->ReachedMissions().size(), 1u);
    EXPECT_EQ(boarding->ReachedMissions()[0].state, BoardingState::CreateTable);
    EXPECT_EQ(boarding->ReachedMissions()[0].atSeconds, 0);

    // A restart before the first step grants the banknotes again.
    Launch();
    EXPECT_EQ(Banknotes(), 12u);
    Frames();
    EXPECT_NEAR(glm::distance(PlayerAt(), glm::vec3(0, 0, 0)), 0, 1e-4f);
}

// The starting banknotes are the player's until they are picked up: a restart before then lays
// out the ones still lying there, and once picked up they never come again. A save from before
// the count was kept has no count: it is granted them only at the first mission.
TEST_F(BoardingManagerTest, TheStartingPileIsGrantedUntilItIsCollectedAndNeverAgain) {
    Launch();
    ASSERT_EQ(Banknotes(), 12u);
    Frames();
    EXPECT_FALSE(prefs->HasKey("StartCashLeft")) << "an idle start stores nothing new";
    Launch();
    EXPECT_EQ(Banknotes(), 12u) << "not collected yet: laid out again";

    // A few picked up, then the baker steps off.
    auto* stick = scene->Find("Stick")->GetComponent<engine::VirtualStick>();
    Frames();
    while (Banknotes() > 10) {
        stick->SetInput({1, 0});
        Frames();
        ASSERT_LT(scene->GetTime().time, 5.0) << "the pile is never reached";
    }
    // Out of reach at once: at a note a frame, walking off would take the lot.
    stick->SetInput({0, 0});
    scene->Find("StartCash")
        ->GetComponent<CashGenerationSystem>()
        ->OnTriggerExit(*Object("Player").GetComponent<engine::Collider>());
    Frames(30);
    const size_t left = Banknotes();
    ASSERT_GT(left, 0u);
    ASSERT_LT(left, 12u);
    EXPECT_EQ(prefs->GetInt("StartCashLeft", -1), static_cast<int>(left));
    Launch();
    EXPECT_EQ(Banknotes(), left) << "only what was left";
    EXPECT_EQ(boarding->curState, BoardingState::CreateTable);

    // All of it: no more at any later launch.
    stick = scene->Find("Stick")->GetComponent<engine::VirtualStick>();
    Frames();
    for (int i = 0; i < 120 && Banknotes() > 0; ++i) {
        stick->SetInput({1, 0});
        Frames();
    }
    ASSERT_EQ(Banknotes(), 0u);
    Frames(30);
    EXPECT_EQ(prefs->GetInt("StartCashLeft", -1), 0);
    for (int relaunch = 0; relaunch < 3; ++relaunch) {
        Launch();
        EXPECT_EQ(Banknotes(), 0u) << "relaunch " << relaunch;
        Frames();
    }
}

// The first missions, from a save that never counted the starting pile: only the first one lays
// it out. A save that did count it lays out what is left, whatever the mission.
TEST_F(BoardingManagerTest, PastTheFirstMissionASaveWithoutTheCountIsNeverGrantedThePile) {
    struct Case {
        int index;
        std::optional<int> left;
        size_t notes;
    };
    const Case cases[] = {{0, std::nullopt, 12},
                          {1, std::nullopt, 0},
                          {2, std::nullopt, 0},
                          {3, std::nullopt, 0},
                          {4, std::nullopt, 0},
                          {5, std::nullopt, 0},
                          {0, 0, 0},
                          {3, 12, 12},
                          {5, 4, 4},
                          {0, 99, 12},
                          {2, -5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + ", left " +
                     (c.left ? std::to_string(*c.left) : "none"));
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        prefs->SetInt("TutIndex", c.index);
        if (c.left) prefs->SetInt("StartCashLeft", *c.left);
        Launch();
        EXPECT_EQ(Banknotes(), c.notes);
        Frames();
        EXPECT_EQ(prefs->HasKey("StartCashLeft"), c.left.has_value()) << "a launch alone writes no count";
    }
}

TEST_F(BoardingManagerTest, RestartAtTheTrayMissionStartsAtStartPosWithTheFinishedPlacesShown) {
    prefs->SetInt("TutIndex", 6);
    Launch();
    EXPECT_EQ(Banknotes(), 0u);
    EXPECT_EQ(boarding->curState, BoardingState::PickATray);
    Frames();
    EXPECT_NEAR(glm::distance(PlayerAt(), glm::vec3(6, 0, 0)), 0, 1e-4f) << "at startPos";
    EXPECT_EQ(Caption(), "Pick A Tray!");
    EXPECT_EQ(ShownPlaces(), (std::vector<std::string>{"Places/Table", "Places/Counter", "Places/Machine",
                                                       "Places/Sink", "Places/TrayPick"}));
    EXPECT_EQ(marker->target.Get(), &Object("Places/TrayTarget").transform()) << "aims past the shown object";
    EXPECT_EQ(arrow->target.Get(), &Object("Places/TrayTarget").transform());
    EXPECT_FALSE(Shown("ExtraStation"));
}

// The whole script by the calls that end each mission: the captions, targets and highlights of
// the sequence, the index saved at every step, and the closing step.
TEST_F(BoardingManagerTest, TheSequenceRunsInOrderWithItsCaptionsTargetsAndHighlights) {
    enum class By { Unlock, Step, Served };
    struct Step {
        By by;
        UnlockType unlock;
        BoardingState state;  // for By::Step
        const char* caption;  // of the mission reached
        const char* waypoint;
        const char* arrowAt;
        bool highlighted;
    };
    const Step steps[] = {
        {By::Unlock, UnlockType::Table, {}, "Create A Counter!", "Places/Counter", "Places/Counter", true},
        {By::Unlock,
         UnlockType::CounterDineIn,
         {},
         "Create A Bread Machine!",
         "Places/Machine",
         "Places/Machine",
         true},
        {By::Unlock, UnlockType::SoupMachine, {}, "Create A Sink!", "Places/Sink", "Places/Sink", false},
        {By::Unlock, UnlockType::Sink, {}, "Pick A Bread!", "Places/SoupPick", "Places/SoupPick", true},
        {By::Step,
         {},
         BoardingState::DropSoupOnDineIn,
         "Drop Bread On Counter!",
         "Places/CounterDrop",
         "Places/CounterDrop",
         false},
        {By::Step,
         {},
         BoardingState::PickATray,
         "Pick A Tray!",
         "Places/TrayTarget",
         "Places/TrayTarget",
         false},
        {By::Step,
         {},
         BoardingState::DropTrayOnDineIn,
         "Drop Tray On Counter!",
         "Places/CounterDrop",
         "Places/CounterDrop",
         false},
        {By::Step,
         {},
         BoardingState::TakeOrderDineIn,
         "Take The Order!",
         "Places/TakeOrder",
         "Places/TakeOrder",
         false},
        {By::Served, {}, {}, "Clean The Table!", "Places/CleanTable", "Places/CleanTable", false},
        {By::Step,
         {},
         BoardingState::PickDirtyDishes,
         "Throw Dishes In The Sink!",
         "Places/TrashDrop",
         "Places/CleanDish",
         false},
        {By::Step,
         {},
         BoardingState::CleanDishes,
         "Clean The Dishes!",
         "Places/CleanDish",
         "Places/CleanDish",
         false},
        {By::Step,
         {},
         BoardingState::HireCashier,
         "Hire A Cashier!",
         "Places/AddCashier",
         "Places/AddCashier",
         false},
        {By::Step, {}, BoardingState::OpenHrOffice, "Open HR Office!", "Places/Hr", "Places/Hr", true},
        {By::Unlock,
         UnlockType::HrOffice,
         {},
         "Open Upgrades Office!",
         "Places/UpgradeOffice",
         "Places/UpgradeOffice",
         true},
    };
    Launch();
    Frames();
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.caption);
        switch (s.by) {
            case By::Unlock:
                boarding->SetNextStateAs(s.unlock);
                break;
            case By::Step:
                boarding->SetState(s.state);
                break;
            case By::Served:
                ShopEvents::Of(*scene).DineInCustomerServed();
                break;
        }
        ++index;
        EXPECT_EQ(boarding->curStateIndex, index);
        EXPECT_EQ(prefs->GetInt("TutIndex", -1), index);
        EXPECT_EQ(boarding->curState, boarding->requiredStates[static_cast<size_t>(index)])
            << "the sequence produces the listed order";
        EXPECT_EQ(highlight->priority, s.highlighted ? 20 : 1);
        EXPECT_EQ(Shown("Hud/InGame"), !s.highlighted);
        Frames();
        EXPECT_EQ(Caption(), s.caption);
        EXPECT_EQ(marker->target.Get(), &Object(s.waypoint).transform());
        EXPECT_EQ(arrow->target.Get(), &Object(s.arrowAt).transform());
        // Past any highlight: one second of real time.
        engine::EngineLoop::RunSeconds(*scene, 1.05, kFrame);
        EXPECT_EQ(highlight->priority, 1);
        EXPECT_TRUE(Shown("Hud/InGame"));
    }
    EXPECT_EQ(ShownPlaces().size(), std::size(kShownPlaces)) << "every mission's place stays shown";
    EXPECT_FALSE(Shown("ExtraStation"));

    engine::Log::Capture log;
    boarding->SetNextStateAs(UnlockType::UpgradeOffice);
    EXPECT_EQ(boarding->curState, BoardingState::Complete);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 15);
    EXPECT_EQ(highlight->priority, 20) << "the last unlock is highlighted too";
    EXPECT_EQ(prefs->GetInt("TutDone", 0), 0) << "finished by the next late frame";
    Frames();
    EXPECT_TRUE(boarding->tutorialShown);
    EXPECT_EQ(Caption(), "");
    EXPECT_FALSE(marker->IsEnabled());
    EXPECT_FALSE(Shown("Player/Pivot"));
    EXPECT_FALSE(Shown("Arrow"));
    EXPECT_TRUE(Shown("ExtraStation"));
    EXPECT_TRUE(Shown("ExtraZone"));
    EXPECT_EQ(prefs->GetInt("TutDone", 0), 1);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 15);
    EXPECT_EQ(log.Count(engine::LogLevel::Info), 1);
    EXPECT_TRUE(log.Contains("Completed missions"));
    ASSERT_EQ(boarding->ReachedMissions().size(), 16u);
    EXPECT_EQ(boarding->ReachedMissions().back().state, BoardingState::Complete);
    EXPECT_GT(boarding->ReachedMissions().back().atSeconds, boarding->ReachedMissions()[1].atSeconds);

    // The next launch skips the script: the player at startPos, the pointers off, the scene's
    // objects as the scene has them.
    Launch();
    EXPECT_TRUE(boarding->tutorialShown);
    EXPECT_EQ(Banknotes(), 0u);
    Frames();
    EXPECT_NEAR(glm::distance(PlayerAt(), glm::vec3(6, 0, 0)), 0, 1e-4f);
    EXPECT_FALSE(marker->IsEnabled());
    EXPECT_FALSE(Shown("Arrow"));
    EXPECT_TRUE(Shown("ExtraStation")) << "not touched by a finished script";
    EXPECT_TRUE(Shown("Places/Table"));
    EXPECT_EQ(Caption(), "");
    EXPECT_TRUE(boarding->ReachedMissions().empty());

    // Unlocks still come; each takes the end branch.
    boarding->SetNextStateAs(UnlockType::Table);
    EXPECT_EQ(boarding->curState, BoardingState::Complete);
    EXPECT_EQ(Caption(), " ");
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 15) << "the end branch writes no index";
    EXPECT_EQ(highlight->priority, 1);
}

TEST_F(BoardingManagerTest, ServingOnlyEndsTheOrderMissionAndAnUnlockAloneDecidesTheNextMission) {
    prefs->SetInt("TutIndex", 7);
    Launch();
    ASSERT_EQ(boarding->curState, BoardingState::DropTrayOnDineIn);
    ShopEvents::Of(*scene).DineInCustomerServed();
    EXPECT_EQ(boarding->curState, BoardingState::DropTrayOnDineIn);
    boarding->SetState(BoardingState::TakeOrderDineIn);
    ShopEvents::Of(*scene).DineInCustomerServed();
    ShopEvents::Of(*scene).DineInCustomerServed();
    EXPECT_EQ(boarding->curState, BoardingState::CleanTheTable);
    EXPECT_EQ(boarding->curStateIndex, 9) << "a second serve is no step";

    // The zone's type decides, whatever the mission: a door restarts the table mission.
    boarding->SetNextStateAs(UnlockType::Door);
    EXPECT_EQ(boarding->curState, BoardingState::CreateTable);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 10);
    EXPECT_EQ(highlight->priority, 20);

    // Disabled, it no longer hears the event.
    boarding->SetState(BoardingState::TakeOrderDineIn);
    boarding->SetEnabled(false);
    ShopEvents::Of(*scene).DineInCustomerServed();
    EXPECT_EQ(boarding->curState, BoardingState::TakeOrderDineIn);
}

// A zone with no mission throws and counts no step, so the index saved by the next step still
// names the mission then current.
TEST_F(BoardingManagerTest, AnUnlockWithNoMissionThrowsAndLeavesTheIndexAlone) {
    prefs->SetInt("TutIndex", 2);
    Launch();
    Frames();
    for (UnlockType rejected : {UnlockType::CounterDriveThru, UnlockType::PackageMachine}) {
        SCOPED_TRACE(engine::EnumToString(rejected));
        EXPECT_THROW(boarding->SetNextStateAs(rejected), std::out_of_range);
        EXPECT_EQ(boarding->curStateIndex, 2);
        EXPECT_EQ(boarding->curState, BoardingState::CreateMachine);
        EXPECT_EQ(highlight->priority, 1);
    }
    boarding->SetNextStateAs(UnlockType::SoupMachine);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 3);
    Launch();
    EXPECT_EQ(boarding->curState, BoardingState::CreateSink) << "the saved index maps to the mission reached";
}

TEST_F(BoardingManagerTest, ASavedIndexOutsideTheSequenceNeverReadsPastIt) {
    struct Case {
        int saved;
        std::optional<BoardingState> state;  // none: run through
    };
    for (Case c : {Case{16, std::nullopt}, Case{1000, std::nullopt}, Case{-3, BoardingState::CreateTable}}) {
        SCOPED_TRACE(c.saved);
        prefs = engine::PrefsStore::InMemory();
        prefs->SetInt("TutIndex", c.saved);
        engine::Log::Capture log;
        Launch();
        EXPECT_TRUE(log.Contains("TutIndex")) << "a warning names the key";
        Frames();
        if (c.state) {
            EXPECT_EQ(boarding->curState, *c.state);
            EXPECT_EQ(boarding->curStateIndex, 0);
            EXPECT_EQ(Banknotes(), 12u);
            EXPECT_EQ(Caption(), "Create A Table!");
            continue;
        }
        // Counted as done: finished on the first late frame with the last entry's index.
        EXPECT_TRUE(boarding->tutorialShown);
        EXPECT_EQ(prefs->GetInt("TutDone", 0), 1);
        EXPECT_EQ(prefs->GetInt("TutIndex", -1), 15);
        EXPECT_EQ(Banknotes(), 0u);
        EXPECT_NEAR(glm::distance(PlayerAt(), glm::vec3(6, 0, 0)), 0, 1e-4f);
        EXPECT_EQ(ShownPlaces().size(), std::size(kShownPlaces));
        EXPECT_TRUE(Shown("ExtraStation"));
        EXPECT_TRUE(log.Contains("Completed missions"));
    }
}

// For one real second the play controls are hidden, the highlight camera looks at the floor
// arrow and the stick moves nothing, whatever the game's time scale.
TEST_F(BoardingManagerTest, TheHighlightStopsThePlayerForOneRealSecond) {
    prefs->SetInt("TutIndex", 1);
    Launch();
    Frames();
    auto* stick = scene->Find("Stick")->GetComponent<engine::VirtualStick>();
    scene->GetTime().timeScale = 0.25f;
    boarding->SetNextStateAs(UnlockType::CounterDineIn);
    EXPECT_EQ(highlight->follow.Get(), &Object("Arrow").transform());
    EXPECT_EQ(highlight->lookAt.Get(), &Object("Arrow").transform());
    EXPECT_FALSE(Shown("Hud/InGame"));
    const glm::vec3 before = PlayerAt();
    for (int i = 0; i < 50; ++i) {
        stick->SetInput({1, 0});
        Frames();
    }
    EXPECT_NEAR(glm::distance(PlayerAt(), before), 0, 1e-4f) << "stopped";
    EXPECT_EQ(highlight->priority, 20);
    for (int i = 0; i < 15; ++i) {
        stick->SetInput({1, 0});
        Frames();
    }
    EXPECT_EQ(highlight->priority, 1) << "after one unscaled second, not four scaled ones";
    EXPECT_FALSE(highlight->follow);
    EXPECT_FALSE(highlight->lookAt);
    EXPECT_TRUE(Shown("Hud/InGame"));
    for (int i = 0; i < 30; ++i) {
        stick->SetInput({1, 0});
        Frames();
    }
    EXPECT_GT(glm::distance(PlayerAt(), before), 0.1f) << "moving again";
}

// Both ways of serving the first guest end "Take The Order!": the player standing at the counter
// and a hired cashier.
class BoardingServeTest : public testing::DineInScene {};

TEST_F(BoardingServeTest, ThePlayerOrACashierServingCompletesTheOrderMission) {
    for (bool cashier : {false, true}) {
        SCOPED_TRACE(cashier ? "cashier" : "player");
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        prefs->SetInt("HasCounterDineIn", 1);
        if (cashier) prefs->SetInt("HasHelperDineIn", 1);
        NewScene();
        BoardingManager* boarding;
        testing::Counter counter;
        StackingSystem* player;
        DineInCustomerManager* manager;
        {
            auto build = GetScene().Build();
            MakeFloor();
            manager = &MakeManager(MakeCustomerTemplate(
                {.moveSpeed = 5, .checkingDistance = 0.3f, .mealEatingDelay = 30, .chaosDelay = 5}));
            MakeTable("Table", {2, 0, 2}, 2);
            counter = MakeCounter("Counter", {-4, 0, 4.5f}, ReceptionType::DineIn, 0.5f);
            player = &MakeCarrierBody("Player", {8, 0, -8});
            boarding = &GetScene().CreateObject("Boarding").AddComponent<BoardingManager>();
            boarding->requiredStates = {BoardingState::TakeOrderDineIn, BoardingState::CleanTheTable};
        }
        ASSERT_TRUE(RunUntil(
            [&] { return !manager->customers.empty() && Waiting(manager->customers[0].Get()); }, 10));
        ASSERT_EQ(boarding->curState, BoardingState::TakeOrderDineIn) << "nobody served without stock";
        Stock(*counter.food, 1);
        Stock(*counter.tray, 1);
        if (!cashier) WalkTo(*player, counter.reception->transform().Position());
        ASSERT_TRUE(RunUntil([&] { return boarding->curState == BoardingState::CleanTheTable; }, 3));
        EXPECT_EQ(prefs->GetInt("TutIndex", -1), 1);
    }
}

// The script in a working shop: the baker's hands, a counter, one seat and a sink, so the
// script can see what is already done and what cannot be done yet.
class BoardingGuideTest : public testing::DineInScene {
protected:
    void Launch(int index, bool allDropped = false) {
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        prefs->SetInt("HasCounterDineIn", 1);
        prefs->SetInt("TutIndex", index);
        NewScene();
        auto build = GetScene().Build();
        MakeFloor();
        customer = MakeCustomerTemplate({.mealEatingDelay = 30});
        MakeManager(customer);
        seat = MakeTable("Table", {2, 0, 2}, 1).sittingPoints[0].Get();
        counter = MakeCounter("Counter", {-4, 0, 4.5f});
        player = &MakeCarrierBody("Player", {8, 0, -8});
        auto& sink = GetScene().CreateObject("Sink").AddComponent<SinkMachineProfile>();
        sink.dirtyStack = MakeStation("SinkDirty", PlayerContents::DirtyTray, 0);
        sink.cleanStack = MakeStation("SinkClean", PlayerContents::Tray, 0);
        sinkDirty = sink.dirtyStack.Get();
        boarding = &GetScene().CreateObject("Boarding").AddComponent<BoardingManager>();
        boarding->requiredStates = {BoardingState::CreateTable,       BoardingState::CreateCounterDineIn,
                                    BoardingState::CreateMachine,     BoardingState::CreateSink,
                                    BoardingState::PickSoupForDine,   BoardingState::DropSoupOnDineIn,
                                    BoardingState::PickATray,         BoardingState::DropTrayOnDineIn,
                                    BoardingState::TakeOrderDineIn,   BoardingState::CleanTheTable,
                                    BoardingState::PickDirtyDishes,   BoardingState::CleanDishes,
                                    BoardingState::HireCashier,       BoardingState::OpenHrOffice,
                                    BoardingState::OPenUpgradeOffice, BoardingState::Complete};
        boarding->allDropped = allDropped;
        boarding->missionText = GetScene().CreateObject("Mission").AddComponent<engine::Label>();
        boarding->arrowPointer = GetScene().CreateObject("Arrow").AddComponent<ArrowPointer>();
        boarding->soupPickPos = MakePoint("SoupPick", {0, 0, 10});
        boarding->trayPickTarget = MakePoint("TrayPick", {2, 0, 10});
        boarding->counterDineDropPos = MakePoint("CounterDrop", {4, 0, 10});
        boarding->takeDineOrderPos = MakePoint("TakeOrder", {6, 0, 10});
        boarding->cleanTablePos = MakePoint("CleanTable", {8, 0, 10});
        boarding->trashDropPos = MakePoint("TrashDrop", {-8, 0, 12});
        boarding->cleanDishPos = MakePoint("CleanDish", {-6, 0, 12});
    }
    std::string Caption() { return boarding->missionText->Text(); }
    std::string ArrowAt() {
        const engine::Transform* t = boarding->arrowPointer->target.Get();
        return t ? t->gameObject().Name() : "";
    }
    void Frames(int n = 1) { engine::EngineLoop::RunFrames(GetScene(), n, kFrame); }

    engine::Prefab customer;
    SittingPoint* seat = nullptr;
    testing::Counter counter;
    StackingSystem* player = nullptr;
    StackingHandler* sinkDirty = nullptr;
    BoardingManager* boarding = nullptr;
};

// A caption never asks for a step that cannot be taken yet: while it cannot (after a restart
// nothing carried, on a seat or at the sink is kept; a guest still eating), the caption and the
// pointers lead to the step that comes first, and the mission stays as it is.
TEST_F(BoardingGuideTest, AMissionThatCannotBeTakenYetLeadsToTheStepThatComesFirst) {
    enum class World {
        Nothing,
        CounterFood,
        CounterStocked,
        HandsFood,
        HandsTrays,
        HandsDirty,
        GuestEating,
        GuestGone,
        SeatDirty,
        SinkDirty
    };
    struct Case {
        int index;
        World world;
        const char* caption;
        const char* arrowAt;
    };
    const Case cases[] = {
        // "Clean The Table!" after a restart: no tray, no guest; first a guest to serve.
        {9, World::Nothing, "Pick A Bread!", "SoupPick"},
        {9, World::CounterFood, "Pick A Tray!", "TrayPick"},
        {9, World::CounterStocked, "Take The Order!", "TakeOrder"},
        {9, World::HandsFood, "Drop Bread On Counter!", "CounterDrop"},
        {9, World::HandsTrays, "Drop Tray On Counter!", "CounterDrop"},
        {9, World::GuestEating, "Let The Guest Eat!", "CleanTable"},
        // A seat still booked for a guest who has left waits for no one.
        {9, World::GuestGone, "Pick A Bread!", "SoupPick"},
        {9, World::SeatDirty, "Clean The Table!", "CleanTable"},
        // "Throw Dishes In The Sink!" with nothing in hand.
        {10, World::Nothing, "Pick A Bread!", "SoupPick"},
        {10, World::SeatDirty, "Clean The Table!", "CleanTable"},
        {10, World::HandsDirty, "Throw Dishes In The Sink!", "CleanDish"},
        // "Clean The Dishes!" with no dish at the sink.
        {11, World::Nothing, "Pick A Bread!", "SoupPick"},
        {11, World::GuestEating, "Let The Guest Eat!", "CleanTable"},
        {11, World::SeatDirty, "Clean The Table!", "CleanTable"},
        {11, World::HandsDirty, "Throw Dishes In The Sink!", "CleanDish"},
        {11, World::SinkDirty, "Clean The Dishes!", "CleanDish"},
        // "Take The Order!" at an empty counter.
        {8, World::Nothing, "Pick A Bread!", "SoupPick"},
        {8, World::CounterStocked, "Take The Order!", "TakeOrder"},
        // The drops with nothing to drop, the picks with the other kind in hand.
        {5, World::Nothing, "Pick A Bread!", "SoupPick"},
        {5, World::HandsFood, "Drop Bread On Counter!", "CounterDrop"},
        {7, World::Nothing, "Pick A Tray!", "TrayPick"},
        {4, World::HandsTrays, "Drop Tray On Counter!", "CounterDrop"},
        {6, World::HandsFood, "Drop Bread On Counter!", "CounterDrop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.index) + ", expecting " + c.caption);
        Launch(c.index);
        Frames();
        switch (c.world) {
            case World::Nothing:
                break;
            case World::CounterFood:
                Stock(*counter.food, 1);
                break;
            case World::CounterStocked:
                Stock(*counter.food, 1);
                Stock(*counter.tray, 1);
                break;
            case World::HandsFood:
                Hold(*player, PlayerContents::Food, 2);
                break;
            case World::HandsTrays:
                Hold(*player, PlayerContents::Tray, 2);
                break;
            case World::HandsDirty:
                Hold(*player, PlayerContents::DirtyTray, 1);
                break;
            case World::GuestEating:
                seat->UseTheSpot();
                seat->curCustomer = SpawnCustomer(customer, {2, 0, 3});
                break;
            case World::GuestGone:
                seat->UseTheSpot();
                seat->curCustomer = SpawnCustomer(customer, {2, 0, 3});
                seat->curCustomer->gameObject().SetActive(false);
                break;
            case World::SeatDirty:
                Stock(*seat->stackingHandler, 1);
                break;
            case World::SinkDirty:
                Stock(*sinkDirty, 1);
                break;
        }
        Frames();
        EXPECT_EQ(Caption(), c.caption);
        EXPECT_EQ(ArrowAt(), c.arrowAt);
        EXPECT_EQ(boarding->curStateIndex, c.index) << "the mission itself stays";
        EXPECT_EQ(boarding->curState, boarding->requiredStates[static_cast<size_t>(c.index)]);
    }
}

// A mission whose step the baker has already taken ends as it begins: bread picked up while
// the sink was being built, trays or a dirty tray already in hand.
TEST_F(BoardingGuideTest, AMissionAlreadyDoneWhenItBeginsEndsAtOnce) {
    Launch(3);
    Hold(*player, PlayerContents::Food, 3);
    ASSERT_EQ(boarding->curState, BoardingState::CreateSink);
    boarding->SetNextStateAs(UnlockType::Sink);
    EXPECT_EQ(boarding->curState, BoardingState::PickSoupForDine);
    Frames();
    EXPECT_EQ(boarding->curState, BoardingState::DropSoupOnDineIn);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 5);
    EXPECT_EQ(Caption(), "Drop Bread On Counter!") << "never \"Pick A Bread!\" with bread in hand";

    Launch(5);
    Hold(*player, PlayerContents::Tray, 2);
    boarding->SetState(BoardingState::PickATray);
    Frames();
    EXPECT_EQ(boarding->curState, BoardingState::DropTrayOnDineIn);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 7);

    Launch(8);
    Hold(*player, PlayerContents::DirtyTray, 1);
    ShopEvents::Of(*scene).DineInCustomerServed();
    EXPECT_EQ(boarding->curState, BoardingState::CleanTheTable);
    Frames();
    EXPECT_EQ(boarding->curState, BoardingState::PickDirtyDishes);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 10);
    EXPECT_EQ(Caption(), "Throw Dishes In The Sink!");

    // Loading does not end the pick missions when allDropped is set; holding does not either.
    Launch(3, true);
    Hold(*player, PlayerContents::Food, 3);
    boarding->SetNextStateAs(UnlockType::Sink);
    Frames(3);
    EXPECT_EQ(boarding->curState, BoardingState::PickSoupForDine);
    EXPECT_EQ(prefs->GetInt("TutIndex", -1), 4);
}

}  // namespace
}  // namespace game
