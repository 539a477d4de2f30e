// Money lying in piles, bread on stations and in the player's hands are kept across a close of the
// game: laid again at the next launch, within the stations' limits, and never granted twice.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/headless_run.h"
#include "app/run_bot.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/store/prefs_store.h"
#include "game/enumerators/player_contents.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/cash_manager.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"

namespace {

using StoreValues = std::vector<std::pair<std::string, engine::PrefValue>>;
constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;

app::SessionOptions InMemory(StoreValues start = {}) {
    app::SessionOptions options;
    options.scenePath = app::Session::DefaultScenePath();
    options.memory = true;
    options.seed = 4;
    options.startValues = std::move(start);
    return options;
}

// What the shop holds, object by object.
struct Held {
    std::map<std::string, int32_t> piles;   // notes of each pile, the starting pile left out
    std::map<std::string, int32_t> stacks;  // items of each bread stack
    int32_t startPile = 0;
    int32_t carried = 0;
    game::PlayerContents carriedKind = game::PlayerContents::None;
    int32_t wallet = 0;

    int32_t PileNotes() const {
        int32_t sum = 0;
        for (const auto& [path, notes] : piles) sum += notes;
        return sum;
    }
    int32_t StackItems() const {
        int32_t sum = 0;
        for (const auto& [path, items] : stacks) sum += items;
        return sum;
    }
};

Held Look(engine::Scene& scene) {
    Held held;
    const game::BoardingManager* boarding = game::BoardingManager::Instance(scene);
    for (game::CashGenerationSystem* pile : scene.FindObjectsOfType<game::CashGenerationSystem>()) {
        if (boarding && boarding->startingCash.Get() == pile)
            held.startPile = pile->HeldNotes();
        else
            held.piles[pile->gameObject().Path()] = pile->HeldNotes();
    }
    for (game::StackingHandler* stack : scene.FindObjectsOfType<game::StackingHandler>())
        if (stack->contents == game::PlayerContents::Food)
            held.stacks[stack->gameObject().Path()] = static_cast<int32_t>(stack->soupsMade.size());
    for (game::StackingSystem* carrier : scene.FindObjectsOfType<game::StackingSystem>())
        if (!carrier->isForAI) {
            held.carried = carrier->GetStackedItemsCount();
            held.carriedKind = carrier->playerContents;
        }
    if (const game::CashManager* wallet = game::CashManager::Instance(scene)) held.wallet = wallet->totalCash;
    return held;
}

bool IsKeptItemKey(std::string_view key) {
    using game::PrefKeys;
    return key.starts_with(PrefKeys::PileNotes) || key.starts_with(PrefKeys::StackCount) ||
           key.starts_with(PrefKeys::CarriedKind) || key.starts_with(PrefKeys::CarriedCount);
}

// Every frame the store says what the scene holds, so a close at any moment keeps all of it once.
void ExpectTheStoreMirrorsTheShop(engine::Scene& scene, engine::PrefsStore& store, long frame) {
    using game::PrefKeys;
    for (game::CashGenerationSystem* pile : scene.FindObjectsOfType<game::CashGenerationSystem>())
        if (pile->keepsNotes) {
            const std::string key =
                PrefKeys::Key(PrefKeys::PileNotes, PrefKeys::PathName(pile->gameObject()));
            ASSERT_EQ(store.GetInt(key, 0), pile->HeldNotes()) << key << " at frame " << frame;
        }
    for (game::StackingHandler* stack : scene.FindObjectsOfType<game::StackingHandler>())
        if (stack->contents == game::PlayerContents::Food) {
            const std::string key =
                PrefKeys::Key(PrefKeys::StackCount, PrefKeys::PathName(stack->gameObject()));
            ASSERT_EQ(store.GetInt(key, 0), static_cast<int32_t>(stack->soupsMade.size()))
                << key << " at frame " << frame;
        }
    for (game::StackingSystem* carrier : scene.FindObjectsOfType<game::StackingSystem>())
        if (!carrier->isForAI)
            ASSERT_EQ(store.GetInt(PrefKeys::CarriedCount, 0), carrier->GetStackedItemsCount())
                << "at frame " << frame;
}

TEST(KeptItems, ARelaunchLaysAgainThePilesStacksAndCarriedBreadOfTheClosedGame) {
    engine::Log::SetEcho(false);
    const int errorsBefore = engine::Log::ErrorCount();
    app::Session session(InMemory());
    app::RunBot bot(app::BotProfile::Expert, session, 4);
    Held before;
    bool sawCarriedBread = false;
    // Closed at moments when notes lie in piles and bread on the stations, once with bread in hand.
    long closedAt = -1;
    app::RunHeadless(session, 150 * 60, kFrame, nullptr, {}, [&](long next) {
        if (closedAt < 0 && next > 60 * 60) {
            const Held now = Look(session.GetScene());
            const bool carrying = now.carriedKind == game::PlayerContents::Food && now.carried > 0;
            if (now.PileNotes() > 0 && now.StackItems() > 0 && (carrying || next > 140 * 60)) {
                before = now;
                sawCarriedBread = carrying;
                closedAt = next;
                session.Relaunch();
                return;
            }
        }
        if (closedAt >= 0 && next == closedAt + 1) {
            const Held after = Look(session.GetScene());
            EXPECT_EQ(after.piles, before.piles);
            EXPECT_EQ(after.stacks, before.stacks);
            EXPECT_EQ(after.wallet, before.wallet);
            EXPECT_EQ(after.startPile, before.startPile);
            if (before.carriedKind == game::PlayerContents::Food) {
                EXPECT_EQ(after.carried, before.carried);
                EXPECT_EQ(after.carriedKind, game::PlayerContents::Food);
            }
        }
        ExpectTheStoreMirrorsTheShop(session.GetScene(), session.Store(), next);
        bot.BeforeFrame();
    });
    ASSERT_GE(closedAt, 0) << "the shop never held notes and bread at once: the test shows nothing";
    EXPECT_GT(before.PileNotes(), 0);
    EXPECT_GT(before.StackItems(), 0);
    EXPECT_TRUE(sawCarriedBread) << "closed without bread in hand";
    EXPECT_EQ(session.Launches(), 2);
    // The debug build checks the shop's rules every frame, the notes' books among them.
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

TEST(KeptItems, AFreshStartWritesNoneOfTheKeptItemKeys) {
    app::Session session(InMemory());
    app::RunHeadless(session, 60, kFrame, nullptr);
    for (const auto& [key, value] : session.Store().Values()) EXPECT_FALSE(IsKeptItemKey(key)) << key;
}

// A save from before piles and stacks were kept: the wallet, the onboarding and its starting
// notes still to pick up. Nothing is laid twice and nothing is lost.
TEST(KeptItems, ASaveWithoutKeptItemKeysLoadsWithNothingGrantedTwice) {
    app::Session session(InMemory(
        {{"Added", 1}, {"TotalCash", 1234}, {"TutIndex", 0}, {"StartCashLeft", 7}, {"LimitFalse", 6}}));
    app::RunHeadless(session, 2, kFrame, nullptr);
    const Held held = Look(session.GetScene());
    EXPECT_EQ(held.wallet, 1234);
    EXPECT_EQ(held.startPile, 7);
    EXPECT_EQ(held.PileNotes(), 0);
    EXPECT_EQ(held.StackItems(), 0);
    EXPECT_EQ(held.carried, 0);
    for (const auto& [key, value] : session.Store().Values()) EXPECT_FALSE(IsKeptItemKey(key)) << key;
}

// Whatever the save says, a launch lays no more than the stations and hands may hold, and the
// starting pile is only ever laid from its own count.
TEST(KeptItems, ARestoredStackKeepsItsStationsLimitAndTheCarriedStackItsCapacity) {
    const int errorsBefore = engine::Log::ErrorCount();
    const int32_t food = static_cast<int32_t>(game::PlayerContents::Food);
    app::Session session(InMemory({{"Added", 1},
                                   {"TotalCash", 50},
                                   {"TutDone", 1},
                                   {"Unlock0", 1},  // the first table, the counter and the oven
                                   {"Unlock1", 1},
                                   {"Unlock2", 1},
                                   {"LimitFalse", 5},
                                   {"CarriedKind", food},
                                   {"CarriedCount", 999},
                                   {"StackCountBreadMachineOutput", 999},
                                   {"StackCountCounterFoodStack", 3},
                                   {"PileNotesCounterCash", -4},
                                   {"PileNotesStartCash", 30}}));
    // Long enough for the machine to finish a loaf onto an output that was laid full.
    app::RunHeadless(session, 30 * 60, kFrame, nullptr);
    engine::Scene& scene = session.GetScene();
    const Held held = Look(scene);
    EXPECT_EQ(held.carried, 5);
    EXPECT_EQ(held.carriedKind, game::PlayerContents::Food);
    EXPECT_EQ(held.stacks.at("Counter/FoodStack"), 3);
    EXPECT_EQ(held.piles.at("CounterCash"), 0);
    EXPECT_EQ(held.startPile, 0);
    bool sawMachine = false;
    for (game::SoupMachineProfile* machine : scene.FindObjectsOfType<game::SoupMachineProfile>()) {
        if (machine->stackingHandler->gameObject().Path() != "BreadMachine/Output") continue;
        sawMachine = true;
        EXPECT_EQ(static_cast<int32_t>(machine->stackingHandler->soupsMade.size()), machine->soupMakingLimit);
    }
    EXPECT_TRUE(sawMachine);
    // The cut counts are written back as what the shop now holds.
    engine::PrefsStore& store = session.Store();
    EXPECT_EQ(store.GetInt("CarriedCount", -1), 5);
    EXPECT_EQ(store.GetInt("PileNotesCounterCash", -1), 0);
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

}  // namespace
