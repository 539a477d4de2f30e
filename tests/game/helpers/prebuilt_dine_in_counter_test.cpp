/*
 * Checks that a visible counter switches the customers on and records this in the preference
 * store, from which a later run starts them without a counter. The fixture's store outlives a
 * scene, so each test decides what is remembered by keeping that store or replacing it.
 */
#include "game/helpers/prebuilt_dine_in_counter.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/dine_in_customer_manager.h"
#include "support/game_fixture.h"

namespace game {
namespace {

class PrebuiltDineInCounterTest : public testing::GameFixture {
protected:
    // The manager needs no customers here: only whether it would start them is looked at.
    DineInCustomerManager& AddManager(engine::Scene& s) {
        return s.CreateObject("Customers").AddComponent<DineInCustomerManager>();
    }
    engine::GameObject& AddCounter(engine::Scene& s, bool shown) {
        engine::GameObject& counter = s.CreateObject("Counter");
        counter.AddComponent<PrebuiltDineInCounter>();
        // Set while the caller's build scope is still open, so a counter that starts hidden is
        // hidden before its components wake.
        counter.SetActive(shown);
        return counter;
    }
};

TEST_F(PrebuiltDineInCounterTest, AShownCounterStartsTheCustomersOnAFreshSaveWhicheverWokeFirst) {
    for (bool counterFirst : {false, true}) {
        scene.reset();
        // A new store for each order: the flag saved by the first pass would otherwise start the
        // customers in the second before any frame.
        prefs = engine::PrefsStore::InMemory();
        engine::Scene& s = NewScene();
        DineInCustomerManager* manager = nullptr;
        {
            auto build = s.Build();
            if (counterFirst) AddCounter(s, true);
            manager = &AddManager(s);
            if (!counterFirst) AddCounter(s, true);
        }
        // Both objects are built here but the counter has not acted yet; it does so in the first
        // frame, when the manager exists in either order.
        EXPECT_FALSE(manager->startSystem) << "counterFirst " << counterFirst;
        s.Frame(1.0f / 60);
        EXPECT_TRUE(manager->startSystem) << "counterFirst " << counterFirst;
        EXPECT_EQ(prefs->GetInt(PrefKeys::HasCounterDineIn, 0), 1) << "counterFirst " << counterFirst;
    }
}

TEST_F(PrebuiltDineInCounterTest, AHiddenCounterStartsNothingUntilShownAndTheFlagOutlivesTheRun) {
    engine::Scene& s = NewScene();
    DineInCustomerManager* manager = nullptr;
    engine::GameObject* counter = nullptr;
    {
        auto build = s.Build();
        manager = &AddManager(s);
        counter = &AddCounter(s, false);
    }
    for (int i = 0; i < 3; ++i) s.Frame(1.0f / 60);
    EXPECT_FALSE(manager->startSystem);
    EXPECT_FALSE(prefs->HasKey(PrefKeys::HasCounterDineIn));

    counter->SetActive(true);
    s.Frame(1.0f / 60);
    EXPECT_TRUE(manager->startSystem);

    // The next run starts the customers from the store alone.
    engine::Scene& next = NewScene();
    {
        auto build = next.Build();
        manager = &AddManager(next);
    }
    EXPECT_TRUE(manager->startSystem);
}

}  // namespace
}  // namespace game
