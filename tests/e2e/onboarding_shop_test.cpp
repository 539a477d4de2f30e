// A new player in the shipped shop: from a fresh store, a scripted stick follows the onboarding's
// fifteen missions to the end, earning the later zones' prices by running the shop the way the
// missions taught; a restart then skips the script.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/scene_loader.h"
#include "engine/sdk/publisher_sdk.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/label.h"
#include "game/helpers/arrow_pointer.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/sitting_point.h"
#include "game/helpers/waypoint_marker.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/machines/sink_machine_profile.h"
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

using game::BoardingState;

class OnboardingShop : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        // The shop starts the SDK; keep its events out of the user's data folder.
        sdk.DisableLogFile();
        engine::PublisherSdk::Use(&sdk);
        errorsBefore = engine::Log::ErrorCount();
    }
    void TearDown() override {
        session.reset();
        engine::PublisherSdk::Use(nullptr);
    }

    // The shop on a fresh store at the first start, then restarted on the same store.
    void Load() {
        if (session)
            session->Relaunch();
        else
            session = std::make_unique<app::Session>(testing::ShippedShop());
        prefs = &session->Store();
        scene = &session->GetScene();
        boarding = game::BoardingManager::Instance(*scene);
        ASSERT_NE(boarding, nullptr);
        player = &Find("Player");
        carry = player->GetComponent<game::StackingSystem>();
        stick = scene->FindObjectOfType<engine::VirtualStick>(true);
        wallet = game::CashManager::Instance(*scene);
        ASSERT_TRUE(carry && stick && wallet);
    }
    // The game closed and opened again on the save an older game would have written at this
    // moment: one that does not keep trays (their keys left out).
    void LoadWithoutKeptTrays() {
        std::vector<std::pair<std::string, engine::PrefValue>> older;
        for (const std::string& key : prefs->Keys()) {
            if (key.starts_with(game::PrefKeys::TrayCount) || key == game::PrefKeys::TraysLaid) continue;
            if (std::optional<engine::PrefValue> value = prefs->Find(key)) older.emplace_back(key, *value);
        }
        session.reset();
        session = std::make_unique<app::Session>(testing::ShippedShop(1, std::move(older)));
        Load();
    }

    engine::GameObject& Find(const std::string& path) {
        engine::GameObject* o = scene->Find(path);
        if (!o) throw std::runtime_error("the shop has no object " + path);
        return *o;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error(path + " lacks the component asked for");
        return *c;
    }
    glm::vec3 At() const { return player->transform().Position(); }
    std::string Caption() { return Get<engine::Label>("Hud/Mission").Text(); }

    void Frame() {
        scene->Frame(kFrame);
        seconds += kFrame;
    }

    // Every helper below returns false after noting in `failure` what did not happen.
    bool Fail(const std::string& what) {
        std::ostringstream why;
        why << what << " (at " << seconds << " s; mission " << engine::EnumToString(boarding->curState)
            << ", baker at (" << At().x << ", " << At().z << "), carrying " << carry->GetStackedItemsCount()
            << ", wallet " << wallet->totalCash << ", oven " << Oven().soupsMade.size() << ", kind "
            << engine::EnumToString(carry->playerContents) << ")";
        failure = why.str();
        return false;
    }

    // Steers along `route` to its last point, letting go within `radius` of it.
    bool Walk(std::vector<glm::vec3> route, float radius = 0.3f, float limit = 30) {
        for (size_t i = 0; i < route.size(); ++i) {
            const glm::vec3 target = route[i];
            const float close = i + 1 == route.size() ? radius : 0.5f;
            for (float t = 0;; t += kFrame) {
                const glm::vec3 d(target.x - At().x, 0, target.z - At().z);
                if (glm::length(d) < close) break;
                if (t > limit) {
                    stick->SetInput({0, 0});
                    return Fail("did not reach (" + std::to_string(target.x) + ", " +
                                std::to_string(target.z) + ")");
                }
                stick->SetInput(testing::StickFor(d));
                Frame();
            }
        }
        stick->SetInput({0, 0});
        Frame();
        return true;
    }
    // Stands still until `done`; `what` names the wait when it does not come within `limit`.
    bool Wait(const std::string& what, const std::function<bool()>& done, float limit) {
        for (float t = 0; t < limit; t += kFrame) {
            if (done()) return true;
            Frame();
        }
        return done() || Fail(what);
    }
    void Idle(float limit) {
        for (float t = 0; t < limit; t += kFrame) Frame();
    }

    // --- the shop's places, and safe ways between them (clear of the counter, the tables and
    // the cashier's upgrade zone, which takes money from anyone passing through it).
    const glm::vec3 counterBack{0, 0, 5.7f};
    const glm::vec3 machineFront{5, 0, 8.4f};
    const glm::vec3 ovenWait{5, 0, 7.0f};  // outside the oven's trigger
    const glm::vec3 shelfFront{-2, 0, 10.2f};
    const glm::vec3 sinkFront{-5.8f, 0, 9.3f};
    const glm::vec3 sinkExit{-5.8f, 0, 7.0f};  // away from the clean shelf's trigger
    const glm::vec3 counterCash{3.1f, 0, 5.8f};
    const glm::vec3 tableCash{-4.5f, 0, 2.7f};
    const glm::vec3 eastOfCounter{2.3f, 0, 3.0f};
    const glm::vec3 westOfTables{-6.6f, 0, 3.0f};

    game::StackingHandler& Food() { return *Get<game::ReceptionProfile>("Counter").foodStack; }
    game::StackingHandler& Trays() { return *Get<game::ReceptionProfile>("Counter").trayStack; }
    game::StackingHandler& Oven() { return Get<game::StackingHandler>("BreadMachine/Output"); }
    game::StackingHandler& Shelf() { return Get<game::StackingHandler>("CleanShelf/Stack"); }
    size_t Carried() const { return carry->GetStackedItemsCount(); }
    bool Dirty(const char* seat) {
        return !Get<game::SittingPoint>(std::string("TableA/") + seat).stackingHandler->soupsMade.empty();
    }
    // The way round the first table to a seat, from the east of the counter.
    std::vector<glm::vec3> ToSeat(const char* seat) {
        const glm::vec3 at = Find(std::string("TableA/") + seat).transform().Position();
        const glm::vec3 out = glm::normalize(at - Find("TableA").transform().Position()) * 0.6f;
        return {eastOfCounter, at + out + glm::vec3(0, 0, 1.2f), at + out};
    }

    bool Collect(const char* pilePath, glm::vec3 at) {
        auto& pile = Get<game::CashGenerationSystem>(pilePath);
        if (pile.cashMade.empty()) return true;
        return Walk({at}, 0.4f) &&
               Wait(
                   std::string("collecting ") + pilePath, [&] { return pile.cashMade.empty(); }, 8);
    }

    // Bread and trays onto the counter when it runs low. A loading run ends when the station runs
    // dry, so the baker waits outside the oven for a batch before stepping in.
    bool StockCounter() {
        // A stray tray picked up on the way goes onto the counter first: a stack holds one kind.
        if (Carried() > 0 && carry->playerContents == game::PlayerContents::Tray &&
            (!Walk({counterBack}) || !Wait(
                                         "dropping a stray tray", [&] { return Carried() == 0; }, 6)))
            return false;
        if (Food().soupsMade.size() < 3) {
            if (!Walk({ovenWait}, 0.4f) ||
                !Wait(
                    "a batch of bread", [&] { return Oven().soupsMade.size() >= 4; }, 15) ||
                !Walk({machineFront}) ||
                !Wait(
                    "loading bread", [&] { return Carried() >= 4; }, 6) ||
                !Walk({counterBack}) ||
                !Wait(
                    "dropping bread", [&] { return Carried() == 0; }, 6))
                return false;
        }
        if (Trays().soupsMade.size() < 3 && Shelf().soupsMade.size() >= 2) {
            if (!Walk({shelfFront}) || !Wait(
                                           "loading trays", [&] { return Carried() >= 2; }, 6))
                return false;
            Wait(
                "the rest of the trays", [&] { return Shelf().soupsMade.empty() || Carried() >= 4; }, 2);
            if (!Walk({counterBack}) || !Wait(
                                            "dropping trays", [&] { return Carried() == 0; }, 6))
                return false;
        }
        return true;
    }

    // Dirty trays off the first table's seats to the sink, washed there.
    bool ClearTable() {
        bool took = false;
        for (const char* seat : {"SeatE", "SeatW"}) {
            if (!Dirty(seat)) continue;
            if (!Walk(ToSeat(seat)) ||
                !Wait(
                    std::string("taking the tray at ") + seat, [&] { return !Dirty(seat); }, 6))
                return false;
            took = true;
        }
        if (!took) return true;
        auto& sink = Get<game::SinkMachineProfile>("Sink");
        return Walk({westOfTables, sinkFront}) &&
               Wait(
                   "dropping at the sink", [&] { return Carried() == 0; }, 6) &&
               Wait(
                   "washing", [&] { return sink.dirtyStack->soupsMade.empty(); }, 20) &&
               Walk({sinkExit}, 0.5f);
    }

    // One round of keeping the shop running; the baker serves by standing at the counter until a
    // cashier does it.
    bool WorkARound(int& served) {
        if (!StockCounter()) return false;
        if (!Get<game::ReceptionProfile>("Counter").hasAHelper) {
            const int before = served;
            if (!Walk({counterBack})) return false;
            Wait(
                "a serve", [&] { return served > before || Food().IsEmpty() || Trays().IsEmpty(); }, 8);
        }
        return Collect("CounterCash", counterCash) && ClearTable() && Collect("TableA/Cash", tableCash);
    }
    bool EarnAtLeast(int32_t amount, int& served) {
        const double until = seconds + 15 * 60;
        while (wallet->totalCash < amount) {
            if (seconds > until) return Fail("could not earn " + std::to_string(amount) + " in 15 minutes");
            const double before = seconds;
            if (!WorkARound(served)) return false;
            if (seconds - before < 1) Idle(1);  // nothing to do: let the shop make some
        }
        return true;
    }

    // A new player who does what the caption says, until the script reaches `until`. Each
    // caption shown is noted once in `seen`; one no player could act on fails.
    bool FollowTheCaptions(BoardingState until, std::vector<std::string>& seen, double limit = 240) {
        const double end = seconds + limit;
        while (boarding->curState != until) {
            if (seconds > end) return Fail("the captions did not lead to " + engine::EnumToString(until));
            const std::string caption = Caption();
            if (seen.empty() || seen.back() != caption) seen.push_back(caption);
            auto changed = [this, caption, until] {
                return Caption() != caption || boarding->curState == until;
            };
            bool done = false;
            if (caption == "Create A Table!")
                done = Walk({{-4.5f, 0, 2.0f}}) && Wait(caption, changed, 10);
            else if (caption == "Create A Counter!")
                done = Walk({{0, 0, 5.6f}}) && Wait(caption, changed, 10);
            else if (caption == "Create A Bread Machine!")
                done = Walk({{5, 0, 9.0f}}) && Wait(caption, changed, 10);
            else if (caption == "Create A Sink!")
                done = Walk({{-5.8f, 0, 9.2f}}) && Wait(caption, changed, 10);
            else if (caption == "Pick A Bread!")
                done = Walk({ovenWait}, 0.4f) &&
                       Wait(
                           "a batch of bread", [&] { return Oven().soupsMade.size() >= 3; }, 20) &&
                       Walk({machineFront}) && Wait(caption, changed, 6);
            else if (caption == "Drop Bread On Counter!" || caption == "Drop Tray On Counter!")
                done = Walk({counterBack}) && Wait(caption, changed, 8);
            else if (caption == "Pick A Tray!")
                done = Walk({shelfFront}) && Wait(caption, changed, 6);
            else if (caption == "Take The Order!")
                done = Walk({counterBack}) && Wait(caption, changed, 15);
            else if (caption == "Let The Guest Eat!")
                done = Walk({counterCash, eastOfCounter}) && Wait(caption, changed, 45);
            else if (caption == "Clean The Table!")
                done = Walk({counterCash}) && Walk(ToSeat(Dirty("SeatE") ? "SeatE" : "SeatW")) &&
                       Wait(caption, changed, 6);
            else if (caption == "Throw Dishes In The Sink!")
                done = Walk({westOfTables, sinkFront}) && Wait(caption, changed, 6);
            else if (caption == "Clean The Dishes!")
                done = Walk({sinkFront}) && Wait(caption, changed, 20);
            else
                return Fail("a caption no player can act on: \"" + caption + "\"");
            if (!done) return false;
        }
        return true;
    }

    engine::SdkApp sdk;
    std::unique_ptr<app::Session> session;
    engine::PrefsStore* prefs = nullptr;  // the session's
    engine::Scene* scene = nullptr;       // its scene of the moment
    int errorsBefore = 0;
    double seconds = 0;
    game::BoardingManager* boarding = nullptr;
    engine::GameObject* player = nullptr;
    game::StackingSystem* carry = nullptr;
    engine::VirtualStick* stick = nullptr;
    game::CashManager* wallet = nullptr;
    std::string failure;
};

class ServeCount {
public:
    explicit ServeCount(engine::Scene& scene) : events(game::ShopEvents::Of(scene)) {
        events.OnDineInCustomerServed.Subscribe(this, &ServeCount::Note);
    }
    ~ServeCount() { events.OnDineInCustomerServed.Unsubscribe(this, &ServeCount::Note); }
    ServeCount(const ServeCount&) = delete;
    ServeCount& operator=(const ServeCount&) = delete;
    int count = 0;

private:
    void Note() { ++count; }
    game::ShopEvents& events;
};

TEST_F(OnboardingShop, AFreshStoreIsLedThroughEveryMissionAndARestartSkipsTheScript) {
    Load();
    std::optional<ServeCount> serves(std::in_place, *scene);  // this scene's; the restart has its own
    Frame();
    EXPECT_NEAR(glm::distance(At(), Find("Guide/OnBoard").transform().Position()), 0, 0.05f);
    EXPECT_EQ(Caption(), "Create A Table!");
    EXPECT_FALSE(Find("Counter").ActiveSelf()) << "stations wait for their missions";
    EXPECT_FALSE(Find("Zones/UnlockCounterDineIn").ActiveSelf());
    EXPECT_FALSE(Find("TableB").ActiveSelf());
    EXPECT_EQ(Get<game::CashGenerationSystem>("StartCash").cashMade.size(), 20u);

    // Each mission: what the baker does, then the wait for the script to move on. A mission the
    // step before already finished (serving starts the moment the trays land) is passed.
    std::vector<std::pair<BoardingState, double>> reached;
    auto step = [&](BoardingState from, const std::function<bool()>& act) {
        if (boarding->curState == from && (!act() || !Wait(
                                                         "the end of " + engine::EnumToString(from),
                                                         [&] { return boarding->curState != from; }, 30)))
            return false;
        reached.emplace_back(boarding->curState, seconds);
        return true;
    };
    auto walk = [&](std::vector<glm::vec3> way) { return [this, way] { return Walk(way); }; };
    auto nothing = [] { return true; };

    // The first four places, from the wallet's grant; the starting banknotes first.
    ASSERT_TRUE(Collect("StartCash", Find("StartCash").transform().Position())) << failure;
    ASSERT_TRUE(step(BoardingState::CreateTable, walk({{-4.5f, 0, 2.0f}}))) << failure;
    ASSERT_TRUE(step(BoardingState::CreateCounterDineIn, walk({{0, 0, 5.6f}}))) << failure;
    ASSERT_TRUE(step(BoardingState::CreateMachine, walk({{5, 0, 9.0f}}))) << failure;
    EXPECT_EQ(Caption(), "Create A Sink!");
    ASSERT_TRUE(step(BoardingState::CreateSink, walk({{-5.8f, 0, 9.2f}}))) << failure;

    // The first sale.
    ASSERT_TRUE(step(BoardingState::PickSoupForDine, walk({machineFront}))) << failure;
    ASSERT_TRUE(Wait(
        "bread", [&] { return Carried() >= 3; }, 12))
        << failure;
    ASSERT_TRUE(step(BoardingState::DropSoupOnDineIn, walk({counterBack}))) << failure;
    ASSERT_TRUE(Wait(
        "bread dropped", [&] { return Carried() == 0; }, 6))
        << failure;
    ASSERT_TRUE(step(BoardingState::PickATray, walk({shelfFront}))) << failure;
    ASSERT_TRUE(Wait(
        "trays", [&] { return Carried() >= 2; }, 6))
        << failure;
    ASSERT_TRUE(step(BoardingState::DropTrayOnDineIn, walk({counterBack}))) << failure;
    ASSERT_TRUE(step(BoardingState::TakeOrderDineIn, nothing)) << failure;
    EXPECT_EQ(serves->count, 1);
    ASSERT_TRUE(Collect("CounterCash", counterCash)) << failure;

    // The table, the dishes.
    ASSERT_TRUE(step(BoardingState::CleanTheTable, [&] {
        return Wait(
                   "a dirty tray", [&] { return Dirty("SeatW") || Dirty("SeatE"); }, 40) &&
               Walk(ToSeat(Dirty("SeatE") ? "SeatE" : "SeatW"));
    })) << failure;
    ASSERT_TRUE(step(BoardingState::PickDirtyDishes, walk({westOfTables, sinkFront}))) << failure;
    ASSERT_TRUE(step(BoardingState::CleanDishes, nothing)) << failure;
    ASSERT_TRUE(Collect("TableA/Cash", tableCash)) << failure;

    // The cashier and the two offices, each paid from what the shop earns.
    ASSERT_TRUE(Find("Zones/UpgradeCounterDineIn").ActiveSelf());
    ASSERT_TRUE(EarnAtLeast(300, serves->count)) << failure;
    ASSERT_TRUE(step(BoardingState::HireCashier, walk({eastOfCounter, {-1.2f, 0, 3.0f}, {-2.9f, 0, 4.3f}})))
        << failure;
    EXPECT_TRUE(Get<game::ReceptionProfile>("Counter").hasAHelper);
    ASSERT_TRUE(Walk({{-1.2f, 0, 3.0f}, eastOfCounter})) << failure;
    ASSERT_TRUE(EarnAtLeast(Get<game::UnlockProfile>("Zones/UnlockHrOffice").itemPrice, serves->count))
        << failure;
    ASSERT_TRUE(step(BoardingState::OpenHrOffice, walk({{9.5f, 0, 3.5f}, {12.5f, 0, 3.5f}}))) << failure;
    // The new office opens its sheet under the baker: close it and walk out.
    auto& movement = *player->GetComponent<game::PlayerMovement>();
    ASSERT_TRUE(Wait(
        "the HR sheet", [&] { return movement.curSpeed == 0; }, 3))
        << failure;
    // Keys held through the highlight's end move nothing while the sheet is open.
    Idle(0.1f);
    const glm::vec3 underSheet = At();
    stick->FeedKey(engine::StickKey::S, true);
    Idle(1.5f);
    stick->FeedKey(engine::StickKey::S, false);
    EXPECT_NEAR(glm::distance(At(), underSheet), 0, 0.01f) << "walked away under the open sheet";
    game::ShopEvents::Of(*scene).CloseUpgradePanel();
    ASSERT_TRUE(Walk({{9.5f, 0, 3.5f}, eastOfCounter})) << failure;
    engine::Log::Capture log;
    ASSERT_TRUE(EarnAtLeast(Get<game::UnlockProfile>("Zones/UnlockUpgradeOffice").itemPrice, serves->count))
        << failure;
    ASSERT_TRUE(
        step(BoardingState::OPenUpgradeOffice, walk({{9.5f, 0, 3.5f}, {9.5f, 0, -3.5f}, {12.5f, 0, -3.5f}})))
        << failure;
    EXPECT_EQ(boarding->curState, BoardingState::Complete);

    // The closing step, in the same frame as the last payment.
    EXPECT_TRUE(boarding->tutorialShown);
    EXPECT_TRUE(log.Contains("Completed missions"));
    EXPECT_EQ(Caption(), "");
    EXPECT_FALSE(Find("GuideArrow").ActiveSelf());
    EXPECT_FALSE(Find("Player/Pointer").ActiveSelf());
    EXPECT_EQ(prefs->GetInt(game::PrefKeys::TutDone, 0), 1);
    EXPECT_EQ(prefs->GetInt(game::PrefKeys::TutIndex, -1), 15);
    EXPECT_TRUE(Find("Zones/UnlockTableB").ActiveSelf()) << "the rest of the shop opens";
    EXPECT_FALSE(Find("TableB").ActiveSelf()) << "its zone hides the table until it is paid";
    EXPECT_EQ(reached.size(), 15u);
    EXPECT_EQ(boarding->ReachedMissions().size(), 16u);
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
    const double total = seconds;
    RecordProperty("onboardingSeconds", std::to_string(total));
    RecordProperty("customersServed", std::to_string(serves->count));
    std::printf("onboarding finished after %.1f simulated seconds, %d customers served\n", total,
                serves->count);
    for (const auto& m : boarding->ReachedMissions())
        std::printf("  %-20s at %6.1f s\n", engine::EnumToString(m.state).c_str(), m.atSeconds);

    // A restart: no script, the baker at the start point, the pointers off.
    serves.reset();
    Load();
    Frame();
    EXPECT_TRUE(boarding->tutorialShown);
    EXPECT_NEAR(glm::distance(At(), Find("Guide/Start").transform().Position()), 0, 0.05f);
    EXPECT_FALSE(Find("GuideArrow").ActiveSelf());
    EXPECT_FALSE(Get<game::WaypointMarker>("Player").IsEnabled());
    EXPECT_EQ(Caption(), "");
    EXPECT_TRUE(Find("Counter").ActiveSelf());
    EXPECT_TRUE(Find("Zones/UnlockTableB").ActiveSelf());
    EXPECT_TRUE(Get<game::CashGenerationSystem>("StartCash").cashMade.empty());
}

// A new player who quits and comes back during the first missions: the starting banknotes are
// theirs once, however often and whenever the shop is relaunched, even with notes in the air.
TEST_F(OnboardingShop, RelaunchingThroughTheFirstMissionsNeverGrantsTheStartingPileTwice) {
    Load();
    Frame();
    auto pile = [&]() -> game::CashGenerationSystem& { return Get<game::CashGenerationSystem>("StartCash"); };
    auto worth = [&] { return wallet->totalCash + static_cast<int32_t>(pile().cashMade.size()) * 5; };
    ASSERT_EQ(pile().cashMade.size(), 20u);
    const int32_t held = worth();
    auto relaunch = [&] {
        Load();
        Frame();
    };

    relaunch();
    EXPECT_EQ(pile().cashMade.size(), 20u) << "not picked up yet";
    EXPECT_EQ(worth(), held);

    // Quit while notes fly to the baker: those in the air are laid out again.
    const glm::vec3 pileAt = Find("StartCash").transform().Position();
    ASSERT_TRUE(Walk({pileAt}, 0.6f)) << failure;
    ASSERT_TRUE(Wait(
        "the first notes", [&] { return pile().cashMade.size() <= 14; }, 3))
        << failure;
    relaunch();
    EXPECT_EQ(worth(), held) << "a relaunch with notes in the air";

    ASSERT_TRUE(Collect("StartCash", pileAt)) << failure;
    Idle(1);
    EXPECT_EQ(wallet->totalCash, held);
    relaunch();
    EXPECT_TRUE(pile().cashMade.empty()) << "collected at the first mission: not again";
    EXPECT_EQ(wallet->totalCash, held);

    // Each of the first five missions done, then a relaunch: never the pile again.
    struct Step {
        BoardingState from;
        std::vector<glm::vec3> way;
    };
    const Step steps[] = {
        {BoardingState::CreateTable, {{-4.5f, 0, 2.0f}}},
        {BoardingState::CreateCounterDineIn, {{0, 0, 5.6f}}},
        {BoardingState::CreateMachine, {{5, 0, 9.0f}}},
        {BoardingState::CreateSink, {{-5.8f, 0, 9.2f}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(engine::EnumToString(step.from));
        ASSERT_EQ(boarding->curState, step.from);
        ASSERT_TRUE(Walk(step.way)) << failure;
        ASSERT_TRUE(Wait(
            "the mission's end", [&] { return boarding->curState != step.from; }, 30))
            << failure;
        Idle(1.5f);
        const BoardingState reached = boarding->curState;
        const int32_t before = wallet->totalCash;
        relaunch();
        EXPECT_EQ(boarding->curState, reached);
        EXPECT_TRUE(pile().cashMade.empty());
        Idle(1);
        EXPECT_EQ(wallet->totalCash, before);
    }
    // The loaf picked up on the way to the sink was kept over the relaunches: the bread mission
    // is done and the tray is next.
    EXPECT_EQ(boarding->curState, BoardingState::PickATray);
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

// Trays on a seat or waiting at the sink are not kept over a relaunch (the sink lays its whole
// set again); the bread left on the counter is. Relaunched at "Clean The Table!" or at "Clean The
// Dishes!", a player who does what the captions say is led to serve the next guest first, with
// the bread already there, and finishes the mission with it.
TEST_F(OnboardingShop, RelaunchedMidwayTheCaptionsFollowWhatWasKeptAndLeadToTheNextGuest) {
    Load();
    Frame();
    std::vector<std::string> seen;
    ASSERT_TRUE(Collect("StartCash", Find("StartCash").transform().Position())) << failure;
    ASSERT_TRUE(FollowTheCaptions(BoardingState::CleanTheTable, seen)) << failure;

    // Relaunched while the first guest eats: the tray it leaves will never be, and the trays still
    // in hand are to go on the counter.
    Load();
    Frame();
    ASSERT_EQ(boarding->curState, BoardingState::CleanTheTable);
    EXPECT_NE(Caption(), "Clean The Table!") << "no table to clean";
    ASSERT_EQ(carry->playerContents, game::PlayerContents::Tray) << "the trays in hand were not kept";
    seen.clear();
    ASSERT_TRUE(FollowTheCaptions(BoardingState::PickDirtyDishes, seen)) << failure;
    const std::vector<std::string> toTheTable = {"Drop Tray On Counter!", "Take The Order!",
                                                 "Let The Guest Eat!", "Clean The Table!"};
    EXPECT_EQ(seen, toTheTable);

    // Relaunched with the dishes at the sink: they are kept, and washing them is what is left.
    ASSERT_TRUE(FollowTheCaptions(BoardingState::CleanDishes, seen)) << failure;
    Load();
    Frame();
    ASSERT_EQ(boarding->curState, BoardingState::CleanDishes);
    EXPECT_EQ(Caption(), "Clean The Dishes!");

    // The same moment in a save of an older game, which kept no trays: no dish to clean, and the
    // captions lead to the next guest's.
    LoadWithoutKeptTrays();
    Frame();
    ASSERT_EQ(boarding->curState, BoardingState::CleanDishes);
    EXPECT_NE(Caption(), "Clean The Dishes!") << "no dish to clean";
    seen.clear();
    ASSERT_TRUE(FollowTheCaptions(BoardingState::HireCashier, seen)) << failure;
    const std::vector<std::string> toTheSink = {
        "Pick A Tray!",     "Drop Tray On Counter!",     "Take The Order!",  "Let The Guest Eat!",
        "Clean The Table!", "Throw Dishes In The Sink!", "Clean The Dishes!"};
    EXPECT_EQ(seen, toTheSink);
    EXPECT_EQ(prefs->GetInt(game::PrefKeys::TutIndex, -1), 12);
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

}  // namespace
