// Money lying in piles, bread and trays on stations and in the hands of the player and the
// workers are kept across a close of the game: laid again at the next launch, within the
// stations' and carriers' limits, and never granted twice.
#include <gtest/gtest.h>

#include <atomic>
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
#include "game/helpers/sitting_point.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/dining_table_profile.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"
#include "game/systems/worker/worker_system.h"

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
using Hands = std::pair<game::PlayerContents, int32_t>;

bool IsTray(game::PlayerContents kind) {
    return kind == game::PlayerContents::Tray || kind == game::PlayerContents::DirtyTray;
}

struct Held {
    std::map<std::string, int32_t> piles;   // notes of each pile, the starting pile left out
    std::map<std::string, int32_t> stacks;  // items of each bread stack
    std::map<std::string, int32_t> trays;   // trays of each tray stack
    std::vector<Hands> workers;             // each worker's hands, in hiring order
    int32_t startPile = 0;
    int32_t carried = 0;
    game::PlayerContents carriedKind = game::PlayerContents::None;
    int32_t wallet = 0;

    // Every tray in a place that keeps it: stacks, the player's and the workers' hands.
    int32_t TraysKept() const {
        int32_t sum = IsTray(carriedKind) ? carried : 0;
        for (const auto& [path, n] : trays) sum += n;
        for (const auto& [kind, n] : workers) sum += IsTray(kind) ? n : 0;
        return sum;
    }
    int32_t WorkerItems() const {
        int32_t sum = 0;
        for (const auto& [kind, n] : workers) sum += n;
        return sum;
    }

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
    for (game::StackingHandler* stack : scene.FindObjectsOfType<game::StackingHandler>()) {
        if (stack->contents == game::PlayerContents::Food)
            held.stacks[stack->gameObject().Path()] = static_cast<int32_t>(stack->soupsMade.size());
        else if (IsTray(stack->contents))
            held.trays[stack->gameObject().Path()] = static_cast<int32_t>(stack->soupsMade.size());
    }
    for (game::StackingSystem* carrier : scene.FindObjectsOfType<game::StackingSystem>())
        if (!carrier->isForAI) {
            held.carried = carrier->GetStackedItemsCount();
            held.carriedKind = carrier->playerContents;
        }
    if (const game::WorkersManager* roster = game::WorkersManager::Instance(scene))
        for (const auto& worker : roster->curWorkers)
            if (worker && worker->stackingSystem)
                held.workers.emplace_back(worker->stackingSystem->playerContents,
                                          worker->stackingSystem->GetStackedItemsCount());
    if (const game::CashManager* wallet = game::CashManager::Instance(scene)) held.wallet = wallet->totalCash;
    return held;
}

bool IsKeptItemKey(std::string_view key) {
    using game::PrefKeys;
    return key.starts_with(PrefKeys::PileNotes) || key.starts_with(PrefKeys::StackCount) ||
           key.starts_with(PrefKeys::CarriedKind) || key.starts_with(PrefKeys::CarriedCount) ||
           key.starts_with(PrefKeys::TrayCount) || key.starts_with(PrefKeys::TraysLaid) ||
           key.starts_with(PrefKeys::WorkerCarriedKind) || key.starts_with(PrefKeys::WorkerCarriedCount);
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
        if (stack->contents != game::PlayerContents::None) {
            const std::string key = PrefKeys::Key(
                stack->contents == game::PlayerContents::Food ? PrefKeys::StackCount : PrefKeys::TrayCount,
                PrefKeys::PathName(stack->gameObject()));
            ASSERT_EQ(store.GetInt(key, 0), static_cast<int32_t>(stack->soupsMade.size()))
                << key << " at frame " << frame;
        }
    for (game::StackingSystem* carrier : scene.FindObjectsOfType<game::StackingSystem>())
        if (!carrier->isForAI) {
            ASSERT_EQ(store.GetInt(PrefKeys::CarriedCount, 0), carrier->GetStackedItemsCount())
                << "at frame " << frame;
        }
    if (const game::WorkersManager* roster = game::WorkersManager::Instance(scene))
        for (size_t i = 0; i < roster->curWorkers.size(); ++i)
            if (const game::WorkerSystem* worker = roster->curWorkers[i].Get()) {
                const game::StackingSystem& hands = *worker->stackingSystem;
                const auto n = static_cast<int32_t>(i);
                const int32_t count = hands.GetStackedItemsCount();
                ASSERT_EQ(store.GetInt(PrefKeys::Key(PrefKeys::WorkerCarriedCount, n), 0), count)
                    << "worker " << i << " at frame " << frame;
                ASSERT_EQ(store.GetInt(PrefKeys::Key(PrefKeys::WorkerCarriedKind, n), 0),
                          static_cast<int32_t>(count > 0 ? hands.playerContents : game::PlayerContents::None))
                    << "worker " << i << " at frame " << frame;
            }
}

// The sink's whole set, in the shop's places: what guests held when the game closed is laid
// again at the sink.
int32_t SinkSet(engine::Scene& scene) {
    const auto* sink = scene.FindObjectOfType<game::SinkMachineProfile>();
    return sink ? sink->numberOfDishes : 0;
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

// A shop past its onboarding with every zone paid, the cashier, the washer and three workers.
StoreValues WorkersShop() {
    StoreValues save = {{"Added", 1},        {"TotalCash", 0},        {"TutDone", 1},
                        {"WorkersCount", 3}, {"HasCounterDineIn", 1}, {"HasHelperDineIn", 1},
                        {"HasHelper0", 1}};
    for (int id = 0; id < 12; ++id) save.emplace_back("Unlock" + std::to_string(id), 1);
    return save;
}

// The workers carry bread and trays, guests leave dirty trays on the seats and hold clean ones
// while they eat; closed at such a moment, the next launch has every tray and item where it was,
// the guests' trays back at the sink, and the seats with trays on them still booked.
TEST(KeptItems, ARelaunchKeepsEveryTrayAndWhatTheWorkersHold) {
    engine::Log::SetEcho(false);
    const int errorsBefore = engine::Log::ErrorCount();
    app::Session session(InMemory(WorkersShop()));
    Held before;
    long closedAt = -1;
    std::atomic<bool> stop{false};
    const auto dirtySeat = [](const Held& held) {
        for (const auto& [path, n] : held.trays)
            if (path.find("Seat") != std::string::npos && n > 0) return true;
        return false;
    };
    const auto workerWithTrays = [](const Held& held) {
        for (const auto& [kind, n] : held.workers)
            if (IsTray(kind) && n > 0) return true;
        return false;
    };
    app::RunHeadless(session, 20 * 60 * 60, kFrame, &stop, {}, [&](long next) {
        engine::Scene& scene = session.GetScene();
        if (closedAt < 0 && next > 60 * 60) {
            const Held now = Look(scene);
            if (workerWithTrays(now) && dirtySeat(now) && now.TraysKept() < SinkSet(scene)) {
                before = now;
                closedAt = next;
                session.Relaunch();
                return;
            }
        }
        if (closedAt >= 0 && next == closedAt + 1) {
            const Held after = Look(scene);
            EXPECT_EQ(after.workers, before.workers);
            EXPECT_EQ(after.stacks, before.stacks);
            EXPECT_EQ(after.piles, before.piles);
            EXPECT_EQ(after.wallet, before.wallet);
            // The trays the guests held come back to the clean shelf; every other one lies where it did.
            const int32_t withGuests = SinkSet(scene) - before.TraysKept();
            for (const auto& [path, n] : before.trays)
                EXPECT_EQ(after.trays.at(path), n + (path == "CleanShelf/Stack" ? withGuests : 0)) << path;
            EXPECT_EQ(after.TraysKept(), SinkSet(scene));
            for (game::SittingPoint* seat : scene.FindObjectsOfType<game::SittingPoint>())
                if (!seat->stackingHandler->soupsMade.empty()) {
                    EXPECT_TRUE(seat->IsOccupied())
                        << seat->gameObject().Path() << " is free under its trays";
                }
        }
        if (next % 60 == 0) {
            EXPECT_LE(Look(scene).TraysKept(), SinkSet(scene)) << "at frame " << next;
        }
        ExpectTheStoreMirrorsTheShop(scene, session.Store(), next);
        // Two minutes more, with the shop's rules checked every frame.
        if (closedAt >= 0 && next > closedAt + 2 * 60 * 60) stop = true;
    });
    ASSERT_GE(closedAt, 0) << "no worker carried trays while a seat held some: the test shows nothing";
    EXPECT_GT(before.WorkerItems(), 0);
    EXPECT_EQ(session.Launches(), 2);
    // The debug build checks the shop's rules every frame: seat bookings, stack limits, claims.
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

// A save from before trays were kept: its carried trays were laid again by the sink, and still are;
// nothing is in hand twice.
TEST(KeptItems, ASaveFromBeforeTraysWereKeptGetsTheSinksWholeSetOnce) {
    const int32_t tray = static_cast<int32_t>(game::PlayerContents::Tray);
    app::Session session(InMemory({{"Added", 1},
                                   {"TotalCash", 80},
                                   {"TutDone", 1},
                                   {"Unlock0", 1},
                                   {"Unlock1", 1},
                                   {"Unlock2", 1},
                                   {"Unlock3", 1},  // the sink
                                   {"CarriedKind", tray},
                                   {"CarriedCount", 3}}));
    app::RunHeadless(session, 2, kFrame, nullptr);
    engine::Scene& scene = session.GetScene();
    const Held held = Look(scene);
    EXPECT_EQ(held.carried, 0);
    EXPECT_EQ(held.trays.at("CleanShelf/Stack"), SinkSet(scene));
    EXPECT_EQ(held.TraysKept(), SinkSet(scene));
    EXPECT_EQ(held.wallet, 80);
    EXPECT_EQ(session.Store().GetInt("TraysLaid", 0), 1);
    EXPECT_EQ(session.Store().GetInt("CarriedCount", -1), 0);
}

// Whatever the save says, trays and a worker's bread come back within the carriers' capacities;
// a seat laid with trays is booked for nobody, so no guest is sent to it; the sink lays only what
// no place holds.
TEST(KeptItems, RestoredTraysAndWorkersHandsKeepTheirLimitsAndTheSeatsStayBooked) {
    const int32_t tray = static_cast<int32_t>(game::PlayerContents::Tray);
    const int32_t food = static_cast<int32_t>(game::PlayerContents::Food);
    app::Session session(InMemory({{"Added", 1},
                                   {"TotalCash", 0},
                                   {"TutDone", 1},
                                   {"Unlock0", 1},
                                   {"Unlock1", 1},
                                   {"Unlock2", 1},
                                   {"Unlock3", 1},
                                   {"Unlock7", 1},  // the HR office
                                   {"WorkersCount", 1},
                                   {"LimitFalse", 4},
                                   {"TraysLaid", 1},
                                   {"CarriedKind", tray},
                                   {"CarriedCount", 999},
                                   {"TrayCountTableASeatWSpot", 1},
                                   {"TrayCountTableASeatESpot", 1},
                                   {"WorkerCarriedKind0", food},
                                   {"WorkerCarriedCount0", 999}}));
    engine::Scene& scene = session.GetScene();
    app::RunHeadless(session, 2, kFrame, nullptr);
    const Held held = Look(scene);
    EXPECT_EQ(held.carried, 4);
    EXPECT_EQ(held.carriedKind, game::PlayerContents::Tray);
    EXPECT_EQ(held.trays.at("TableA/SeatW/Spot"), 1);
    EXPECT_EQ(held.trays.at("TableA/SeatE/Spot"), 1);
    EXPECT_EQ(held.trays.at("CleanShelf/Stack"), 0) << "the set is all in the shop already";
    EXPECT_EQ(held.TraysKept(), SinkSet(scene));
    const auto* roster = game::WorkersManager::Instance(scene);
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->curWorkers.size(), 1u);
    const game::StackingSystem& hands = *roster->curWorkers[0]->stackingSystem;
    EXPECT_EQ(hands.playerContents, game::PlayerContents::Food);
    EXPECT_EQ(hands.GetStackedItemsCount(), hands.capacity);
    EXPECT_EQ(session.Store().GetInt("WorkerCarriedCount0", -1), hands.capacity);
    EXPECT_EQ(session.Store().GetInt("CarriedCount", -1), 4);
    for (game::DiningTableProfile* table : scene.FindObjectsOfType<game::DiningTableProfile>()) {
        if (table->gameObject().Path() != "TableA") continue;
        for (const auto& seat : table->sittingPoints) EXPECT_TRUE(seat->IsOccupied());
        EXPECT_FALSE(table->AnySpotAvailable());
        EXPECT_EQ(table->CheckForSittingPosition(), nullptr) << "a guest sent to a seat under dirty trays";
    }
}

}  // namespace
