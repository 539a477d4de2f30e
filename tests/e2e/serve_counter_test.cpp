// The run's counters follow one scene at a time: a relaunch hands them the new scene, and the old
// one, gone by then, took their places in its events with it.
#include "app/serve_counter.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/progress_report.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/store/prefs_store.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"
#include "game/registry.h"

namespace {

struct Shop {
    explicit Shop(engine::PrefsStore& prefs) : scene(std::make_unique<engine::Scene>(prefs)) {
        wallet = &scene->CreateObject("Managers").AddComponent<game::CashManager>();
    }
    game::ShopEvents& Events() { return game::ShopEvents::Of(*scene); }
    std::unique_ptr<engine::Scene> scene;
    game::CashManager* wallet = nullptr;
};

TEST(ServeCounter, CountsItsSceneOnlyAndGoesOnInTheNextAfterARelaunch) {
    game::RegisterGameTypes();
    auto prefs = engine::PrefsStore::InMemory();
    auto otherPrefs = engine::PrefsStore::InMemory();
    Shop first(*prefs), other(*otherPrefs);
    app::ServeCounter serves(*first.scene);
    first.Events().DineInCustomerServed();
    first.Events().DriveThurCustomerServed();
    other.Events().DineInCustomerServed();
    EXPECT_EQ(serves.Count(), 1);
    EXPECT_EQ(serves.CarCount(), 1);

    first.scene.reset();  // the relaunch: the old scene goes before the new one loads
    Shop next(*prefs);
    serves.Track(*next.scene);
    next.Events().DineInCustomerServed();
    other.Events().DriveThurCustomerServed();
    EXPECT_EQ(serves.Count(), 2);
    EXPECT_EQ(serves.CarCount(), 1);
    serves.Track(*other.scene);
    next.Events().DineInCustomerServed();
    EXPECT_EQ(serves.Count(), 2) << "a scene it no longer follows";
}

TEST(SpendCounter, SumsTheFallsOfItsScenesWalletAcrossARelaunch) {
    game::RegisterGameTypes();
    auto prefs = engine::PrefsStore::InMemory();
    auto otherPrefs = engine::PrefsStore::InMemory();
    Shop first(*prefs), other(*otherPrefs);
    first.wallet->IncrementCash(100);
    other.wallet->IncrementCash(100);
    app::SpendCounter spends(*first.scene);
    first.wallet->DecrementCashAmount(30);
    other.wallet->DecrementCashAmount(50);
    first.wallet->IncrementCash(10);
    EXPECT_EQ(spends.Spent(), 30);

    first.scene.reset();
    Shop next(*prefs);
    spends.Track(*next.scene);
    EXPECT_EQ(next.wallet->totalCash, 80) << "the saved total";
    next.wallet->DecrementCashAmount(20);
    EXPECT_EQ(spends.Spent(), 50);
}

}  // namespace
