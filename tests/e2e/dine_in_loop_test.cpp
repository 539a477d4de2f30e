// One dine-in sale from bread to washed tray, played on the fixture shop by a scripted stick the
// way a player would walk it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/machines/tray_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/support/game_fixture.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/stacking_system.h"

namespace game {
namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;
// Close enough to a spot to let go of the stick. Above the player's turning radius (speed over
// turn rate), so it never circles a point it cannot reach.
constexpr float kArrive = 0.3f;
// Generous: every step takes a few seconds at most.
constexpr int kStepFrames = 20 * 60;

class ServeCounter {
public:
    explicit ServeCounter(engine::Scene& scene) : events(ShopEvents::Of(scene)) {
        events.OnDineInCustomerServed.Subscribe(this, &ServeCounter::OnServed);
    }
    ~ServeCounter() { events.OnDineInCustomerServed.Unsubscribe(this, &ServeCounter::OnServed); }
    ServeCounter(const ServeCounter&) = delete;
    ServeCounter& operator=(const ServeCounter&) = delete;
    int count = 0;

private:
    void OnServed() { ++count; }
    ShopEvents& events;
};

class DineInLoop : public testing::GameFixture {
protected:
    void SetUp() override {
        prefs->SetInt(PrefKeys::HasCounterDineIn, 1);
        engine::SceneLoader::LoadFile(NewScene(),
                                      std::string(BREADSHOP_TEST_DATA) + "/scenes/fixture_shop.json");
        stick = Find("Stick").GetComponent<engine::VirtualStick>();
        player = &Find("Player");
        carrier = player->GetComponent<StackingSystem>();
        wallet = Find("Managers").GetComponent<CashManager>();
        counter = Find("Counter").GetComponent<ReceptionProfile>();
        counterPile = Find("CounterCash").GetComponent<CashGenerationSystem>();
        seat = Find("Table/Seat0").GetComponent<SittingPoint>();
        sink = Find("Sink").GetComponent<SinkMachineProfile>();
        ASSERT_TRUE(stick && carrier && wallet && counter && counterPile && seat && sink);
    }

    engine::GameObject& Find(std::string_view path) {
        engine::GameObject* o = scene->Find(path);
        if (!o) throw std::runtime_error("fixture shop has no object " + std::string(path));
        return *o;
    }
    glm::vec3 Spot(std::string_view path) { return Find(path).transform().Position(); }
    glm::vec3 PlayerAt() const { return player->transform().Position(); }

    // Each frame points the stick from the player towards `target` (the stick's x and y are
    // the world's x and z while the input is not skewed) and lets go within kArrive of it,
    // until `done` holds. Fails with the step's name when it does not within `maxFrames`.
    ::testing::AssertionResult Walk(std::string_view step, glm::vec3 target,
                                    const std::function<bool()>& done, int maxFrames = kStepFrames) {
        for (int frame = 0; frame <= maxFrames; ++frame) {
            if (done()) {
                stick->SetInput({0, 0});
                return ::testing::AssertionSuccess();
            }
            glm::vec2 towards(target.x - PlayerAt().x, target.z - PlayerAt().z);
            float distance = glm::length(towards);
            stick->SetInput(distance > kArrive ? towards / distance : glm::vec2(0));
            scene->Frame(kFrame);
            ++frames;
        }
        stick->SetInput({0, 0});
        std::ostringstream why;
        why << "step \"" << step << "\" did not finish within " << maxFrames
            << " frames; the player stands at (" << PlayerAt().x << ", " << PlayerAt().z << ") carrying "
            << carrier->GetStackedItemsCount() << " item(s) of kind "
            << engine::EnumToString(carrier->playerContents) << ", wallet " << wallet->totalCash;
        return ::testing::AssertionFailure() << why.str();
    }
    ::testing::AssertionResult WalkTo(std::string_view step, glm::vec3 target) {
        return Walk(step, target, [&] {
            return glm::distance(glm::vec2(PlayerAt().x, PlayerAt().z), glm::vec2(target.x, target.z)) <=
                   kArrive;
        });
    }
    ::testing::AssertionResult Stand(std::string_view step, const std::function<bool()>& done,
                                     int maxFrames = kStepFrames) {
        return Walk(step, PlayerAt(), done, maxFrames);
    }

    engine::VirtualStick* stick = nullptr;
    engine::GameObject* player = nullptr;
    StackingSystem* carrier = nullptr;
    CashManager* wallet = nullptr;
    ReceptionProfile* counter = nullptr;
    CashGenerationSystem* counterPile = nullptr;
    SittingPoint* seat = nullptr;
    SinkMachineProfile* sink = nullptr;
    long frames = 0;
};

TEST_F(DineInLoop, OneSaleFromBreadToWashedTray) {
    ServeCounter serves(*scene);
    engine::Log::Capture log;
    StackingHandler& food = *counter->foodStack;
    StackingHandler& trays = *counter->trayStack;
    StackingHandler& seatStack = *seat->stackingHandler;
    const int32_t perNote = counterPile->cashPerPickUp;
    ASSERT_EQ(seat->cashGenerationSystem->cashPerPickUp, perNote) << "both piles pay alike in this shop";
    scene->Frame(kFrame);  // the sink lays out its clean trays before its first frame
    ++frames;
    const int32_t startCash = wallet->totalCash;
    ASSERT_EQ(sink->cleanStack->soupsMade.size(), 3u);
    const glm::vec3 behindCounter = Spot("Counter") + glm::vec3(0, 0, 1.3f);

    ASSERT_TRUE(Walk("machine: load bread", Spot("BreadMachine"), [&] {
        return carrier->GetStackedItemsCount() == 2 && carrier->playerContents == PlayerContents::Food;
    }));
    ASSERT_TRUE(Walk("counter: drop the bread", behindCounter, [&] {
        return food.soupsMade.size() == 2 && carrier->playerContents == PlayerContents::None;
    }));
    ASSERT_EQ(serves.count, 0) << "no trays on the counter yet";
    ASSERT_TRUE(Walk("clean shelf: load trays", Spot("Sink/Clean"), [&] {
        return carrier->GetStackedItemsCount() == 2 && carrier->playerContents == PlayerContents::Tray;
    }));
    ASSERT_TRUE(Walk("counter: drop the trays and serve", behindCounter,
                     [&] { return serves.count == 1 && carrier->GetStackedItemsCount() == 0; }));
    engine::Ref<CustomerProfile> guest = seat->curCustomer;
    ASSERT_TRUE(guest) << "the served customer booked the first seat";
    EXPECT_TRUE(seat->isOccupied);
    EXPECT_EQ(food.soupsMade.size(), 1u);
    EXPECT_EQ(trays.soupsMade.size(), 1u);

    ASSERT_TRUE(Walk("counter pile", Spot("CounterCash"),
                     [&] { return wallet->totalCash == startCash + 10 * perNote; }));
    ASSERT_TRUE(Stand("the customer sits, eats and pays", [&] {
        return guest->curState == CustomerState::FinishedMeal && seatStack.soupsMade.size() == 1;
    }));
    ASSERT_TRUE(Walk("seat pile", Spot("Table/Seat0Cash"),
                     [&] { return wallet->totalCash == startCash + 20 * perNote; }));
    ASSERT_TRUE(Walk("seat: collect the dirty tray", Spot("Table/Seat0"), [&] {
        return carrier->GetStackedItemsCount() == 1 && carrier->playerContents == PlayerContents::DirtyTray;
    }));
    engine::Ref<engine::GameObject> dirtyTray = carrier->stackedItems.back();
    // Round the counter's east end, clear of its trigger, to the sink.
    ASSERT_TRUE(WalkTo("round the counter", {3, 0, 2.5f}));
    ASSERT_TRUE(WalkTo("behind the counter", {3, 0, 7.5f}));
    const size_t cleanBefore = sink->cleanStack->soupsMade.size();
    ASSERT_TRUE(Walk("sink: drop the dirty tray", Spot("Sink"),
                     [&] { return carrier->GetStackedItemsCount() == 0; }));
    ASSERT_TRUE(Walk("sink: stay until the tray is clean", Spot("Sink"),
                     [&] { return sink->cleanStack->soupsMade.size() == cleanBefore + 1; }));
    RecordProperty("frames", static_cast<int>(frames));

    EXPECT_EQ(wallet->totalCash, startCash + 20 * perNote);
    EXPECT_FALSE(seat->isOccupied);
    EXPECT_FALSE(seat->curCustomer);
    EXPECT_EQ(sink->cleanStack->soupsMade.size(), cleanBefore + 1);
    EXPECT_TRUE(sink->dirtyStack->soupsMade.empty());
    EXPECT_EQ(prefs->GetInt(PrefKeys::TotalCash, -1), wallet->totalCash);
    EXPECT_EQ(serves.count, 1);
    // Its tray collected and the walk out done, nothing of the guest is left.
    EXPECT_FALSE(guest) << "the guest walked out and went";
    // A callback that throws is logged and play goes on: the loop must have run clean.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    // The washed tray is the one the guest left, back to its clean look.
    ASSERT_EQ(sink->cleanStack->soupsMade.back().Get(), dirtyTray.Get());
    auto* washed = dirtyTray->GetComponent<TrayProfile>();
    ASSERT_NE(washed, nullptr);
    EXPECT_TRUE(washed->cleanTray->ActiveSelf());
    EXPECT_FALSE(washed->dirtyTray->ActiveSelf());
}

// A player who takes a seat's tray and stays on the seat until the next guest there has eaten
// (the pickup run goes on and takes that guest's tray too) must not leave the seat booked for a
// guest who has gone. Played at both seats with a cashier serving, the queue moves again within
// a few seconds of the last tray being taken.
TEST_F(DineInLoop, StayingOnTheSeatsWhileGuestsComeAndGoNeverFreezesTheQueue) {
    prefs->SetInt("HasHelperDineIn", 1);
    SetUp();
    for (int i = 0; i < 20; ++i) {
        counter->foodStack->AddToStack(scene->CreateObject("Loaf" + std::to_string(i)));
        counter->trayStack->AddToStack(scene->CreateObject("CleanTray" + std::to_string(i)));
    }
    ServeCounter serves(*scene);
    const char* seatPaths[] = {"Table/Seat0", "Table/Seat1"};
    for (const char* path : seatPaths) {
        SCOPED_TRACE(path);
        StackingHandler& stack = *Find(path).GetComponent<SittingPoint>()->stackingHandler;
        ASSERT_TRUE(Stand("a guest leaves a tray on the seat", [&] { return !stack.IsEmpty(); }));
        const int held = carrier->GetStackedItemsCount();
        ASSERT_TRUE(
            Walk("take the tray", Spot(path), [&] { return carrier->GetStackedItemsCount() == held + 1; }));
        ASSERT_TRUE(Stand("stay until the next guest here has eaten and its tray is taken",
                          [&] { return carrier->GetStackedItemsCount() == held + 2 && stack.IsEmpty(); }));
    }
    const int before = serves.count;
    ASSERT_TRUE(WalkTo("off the seats", Spot("Table") + glm::vec3(0, 0, -3)));
    EXPECT_TRUE(Stand(
        "the queue moves", [&] { return serves.count > before; }, 5 * 60))
        << "both seats stay booked for guests who have gone";
}

}  // namespace
}  // namespace game
