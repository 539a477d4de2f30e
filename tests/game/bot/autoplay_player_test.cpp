#include "game/bot/autoplay_player.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "game/bot/bot_input.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/boarding_manager.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/support/game_fixture.h"
#include "game/systems/stacking_system.h"

namespace game {
namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;
using Job = AutoplayPlayer::Job;

struct MissionCase {
    const char* name;
    std::optional<BoardingState> mission;  // none: no onboarding in the scene
    bool finished;                         // the script was completed in an earlier launch
    Job expected;
};

void PrintTo(const MissionCase& c, std::ostream* out) {
    *out << c.name;
}

class AutoplayMission : public testing::GameFixture, public ::testing::WithParamInterface<MissionCase> {};

// The fixture shop opens with an empty counter and a customer on the way: left to itself the bot
// fetches bread first. While the onboarding runs, the mission decides instead.
TEST_P(AutoplayMission, FirstJobFollowsTheMission) {
    const MissionCase& c = GetParam();
    prefs->SetInt(PrefKeys::HasCounterDineIn, 1);
    if (c.finished) prefs->SetInt(PrefKeys::TutDone, 1);
    engine::SceneLoader::LoadFile(NewScene(), std::string(BREADSHOP_TEST_DATA) + "/scenes/fixture_shop.json");
    if (c.mission) {
        engine::Scene::BuildScope build = scene->Build();
        BoardingManager& script = scene->CreateObject("Onboarding").AddComponent<BoardingManager>();
        script.requiredStates = {*c.mission};
    }
    for (int i = 0; i < 3; ++i) scene->Frame(kFrame);
    AutoplayPlayer bot(*scene);
    BotInput hands = BotInput::Of(*scene);
    bot.Step(hands, kFrame);
    EXPECT_EQ(bot.CurrentJob(), c.expected);
    EXPECT_NE(hands.Stick(), glm::vec2(0)) << "it sets off at once";
}

INSTANTIATE_TEST_SUITE_P(
    Missions, AutoplayMission,
    ::testing::Values(MissionCase{"NoOnboarding", std::nullopt, false, Job::LoadFood},
                      MissionCase{"PickABread", BoardingState::PickSoupForDine, false, Job::LoadFood},
                      MissionCase{"PickATray", BoardingState::PickATray, false, Job::LoadTrays},
                      MissionCase{"DropTheTray", BoardingState::DropTrayOnDineIn, false, Job::LoadTrays},
                      // Taking the order at an empty counter would never end: it is stocked first.
                      MissionCase{"TakeTheOrderAtAnEmptyCounter", BoardingState::TakeOrderDineIn, false,
                                  Job::LoadFood},
                      MissionCase{"FinishedEarlier", BoardingState::PickATray, true, Job::LoadFood}),
    [](const auto& info) { return std::string(info.param.name); });

// Taking the first order needs a seat for the guest. Guests served before the mission came (a
// person walking past the counter with it stocked) can leave every seat with a dirty tray: serving
// then ends at once and is chosen again, for ever, unless the bot clears a seat first.
class AutoplayTakeTheOrder : public testing::GameFixture, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(SeatsDirty, AutoplayTakeTheOrder, ::testing::Bool());

TEST_P(AutoplayTakeTheOrder, ServesOnlyWithASeatToOffer) {
    const bool seatsDirty = GetParam();
    prefs->SetInt(PrefKeys::HasCounterDineIn, 1);
    engine::SceneLoader::LoadFile(NewScene(), std::string(BREADSHOP_TEST_DATA) + "/scenes/fixture_shop.json");
    {
        engine::Scene::BuildScope build = scene->Build();
        BoardingManager& script = scene->CreateObject("Onboarding").AddComponent<BoardingManager>();
        script.requiredStates = {BoardingState::TakeOrderDineIn};
    }
    const ReceptionProfile& counter = *scene->Find("Counter")->GetComponent<ReceptionProfile>();
    counter.foodStack->AddToStack(engine::Ref<engine::GameObject>(scene->CreateObject("Bread")));
    counter.trayStack->AddToStack(engine::Ref<engine::GameObject>(scene->CreateObject("CleanTray")));
    if (seatsDirty)
        for (const char* name : {"Table/Seat0", "Table/Seat1"}) {
            SittingPoint& seat = *scene->Find(name)->GetComponent<SittingPoint>();
            seat.UseTheSpot();
            seat.stackingHandler->AddToStack(
                engine::Ref<engine::GameObject>(scene->CreateObject("DirtyTray")));
        }
    for (int i = 0; i < 3; ++i) scene->Frame(kFrame);
    AutoplayPlayer bot(*scene);
    const Job expected = seatsDirty ? Job::ClearSeat : Job::Serve;
    // Over several decisions: a serve that ends at once is chosen again on the next step.
    for (int i = 0; i < 30; ++i) {
        BotInput hands = BotInput::Of(*scene);
        bot.Step(hands, kFrame);
        ASSERT_EQ(bot.CurrentJob(), expected) << "step " << i;
    }
}

// Should the player's drop run at the counter end while it stands on (its presence there lost),
// standing on gets nothing more dropped: the bot steps out and back in, even while others keep
// the counter's stacks moving (a worker dropping trays, a cashier serving).
class AutoplayShop : public testing::GameFixture, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(CounterBusy, AutoplayShop, ::testing::Bool());

TEST_P(AutoplayShop, RestartsADropThatAWorkerEnded) {
    const bool othersAtTheCounter = GetParam();
    prefs->SetInt(PrefKeys::HasCounterDineIn, 1);
    engine::SceneLoader::LoadFile(NewScene(), std::string(BREADSHOP_TEST_DATA) + "/scenes/fixture_shop.json");
    const StackingSystem& carrier = *scene->Find("Player")->GetComponent<StackingSystem>();
    StackingHandler& food = *scene->Find("Counter")->GetComponent<ReceptionProfile>()->foodStack;
    StackingHandler& trays = *scene->Find("Counter")->GetComponent<ReceptionProfile>()->trayStack;
    engine::GameObject& tray = scene->CreateObject("OthersTray");
    int frame = 0;
    AutoplayPlayer bot(*scene);
    bool ended = false;
    float seconds = 0;
    for (; seconds < 60; seconds += kFrame) {
        BotInput hands = BotInput::Of(*scene);
        bot.Step(hands, kFrame);
        scene->Frame(kFrame);
        // The first loaf is down and more are coming: the player's run there ends now.
        if (!ended && bot.CurrentJob() == Job::Deliver && !food.soupsMade.empty() &&
            carrier.GetStackedItemsCount() > 0) {
            food.CarrierLeft(carrier);
            ended = true;
        }
        if (ended && carrier.GetStackedItemsCount() == 0) break;
        if (othersAtTheCounter && ++frame % 20 == 0) {
            if (trays.soupsMade.empty())
                trays.AddToStack(engine::Ref<engine::GameObject>(tray));
            else
                trays.GetLastSoupItem();
        }
    }
    ASSERT_TRUE(ended) << "the bot never dropped bread at the counter";
    EXPECT_EQ(carrier.GetStackedItemsCount(), 0) << "the bread it still held was never dropped";
    EXPECT_LT(seconds, 30.0f);
}

}  // namespace
}  // namespace game
