// The shipped shop's hints: each shows on its own condition, goes once it is done, and never
// comes back after a restart; the next-zone hint waits for a minute without a purchase.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/label.h"
#include "game/helpers/arrow_pointer.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/hint_guide.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/cash_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/registry.h"
#include "game/systems/cash_generation_system.h"
#include "stick_walk.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
using Hint = game::HintGuide::Hint;

std::string AssetsDir() {
    const char* assets = std::getenv("BREADSHOP_ASSETS");
    return assets && *assets ? assets : BREADSHOP_ASSETS_DIR;
}

class ShopHints : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        prefs = engine::PrefsStore::InMemory();
    }

    // The shop past its onboarding with the first stations built, as a player leaves it.
    void Load() {
        prefs->SetInt(game::PrefKeys::TutDone, 1);
        for (int id = 0; id < 4; ++id) prefs->SetInt(game::PrefKeys::Key("Unlock", id), 1);
        prefs->SetInt(game::PrefKeys::HasCounterDineIn, 1);
        scene.reset();
        scene = std::make_unique<engine::Scene>(*prefs);
        engine::SceneLoader::LoadFile(*scene, AssetsDir() + "/scenes/shop.json");
        hints = scene->Find("Hints")->GetComponent<game::HintGuide>();
        arrow = scene->Find("GuideArrow")->GetComponent<game::ArrowPointer>();
        stick = scene->FindObjectOfType<engine::VirtualStick>(true);
        ASSERT_TRUE(hints && arrow && stick);
        Run(kFrame);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) scene->Frame(kFrame);
    }
    bool WaitFor(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            scene->Frame(kFrame);
        }
        return done();
    }
    std::string Caption() const { return hints->hintText->Text(); }
    const engine::Transform* Aim() const { return arrow->hintTarget.Get(); }
    const engine::Transform& At(const char* path) { return scene->Find(path)->transform(); }
    void WalkTo(const char* path) {
        ASSERT_TRUE(testing::WalkWithStick(*stick, At("Player"), At(path).Position(), 0.3f, 20, kFrame,
                                           [this] { scene->Frame(kFrame); }))
            << path;
        stick->SetInput({0, 0});
    }

    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Scene> scene;
    game::HintGuide* hints = nullptr;
    game::ArrowPointer* arrow = nullptr;
    engine::VirtualStick* stick = nullptr;
};

TEST_F(ShopHints, LyingCashIsPointedAtAfterFourSecondsUntilCollectedOnceAndNeverAgain) {
    prefs->SetInt(game::PrefKeys::HintServeDone, 1);  // customers come: only this hint is looked at
    Load();
    auto* pile = scene->Find("TableA/Cash")->GetComponent<game::CashGenerationSystem>();
    pile->AddCashInStart(3);
    Run(3.5f);
    EXPECT_EQ(hints->curHint, Hint::None) << "not before the notes have lain a while";
    EXPECT_EQ(Caption(), "");
    Run(0.7f);
    EXPECT_EQ(hints->curHint, Hint::Cash);
    EXPECT_EQ(Caption(), "Collect the cash!");
    EXPECT_EQ(Aim(), &pile->transform());
    EXPECT_TRUE(arrow->gameObject().ActiveSelf()) << "the arrow shows for the hint after the onboarding";
    EXPECT_EQ(prefs->GetInt(game::PrefKeys::HintCashDone, 0), 0);

    WalkTo("TableA/Cash");
    ASSERT_TRUE(WaitFor([&] { return pile->cashMade.empty(); }, 5));
    Run(0.2f);
    EXPECT_EQ(hints->curHint, Hint::None);
    EXPECT_EQ(Caption(), "");
    EXPECT_EQ(Aim(), nullptr);
    EXPECT_FALSE(arrow->gameObject().ActiveSelf()) << "lent for the hint, put away after it";
    EXPECT_EQ(prefs->GetInt(game::PrefKeys::HintCashDone, 0), 1);

    // Learnt: new notes lying about are not pointed at, now or after a restart.
    pile->AddCashInStart(3);
    Run(6);
    EXPECT_NE(hints->curHint, Hint::Cash);
    Load();
    scene->Find("TableA/Cash")->GetComponent<game::CashGenerationSystem>()->AddCashInStart(3);
    Run(6);
    EXPECT_NE(hints->curHint, Hint::Cash);
}

TEST_F(ShopHints, AWaitingCustomerPointsAtTheServingSpotUntilThePlayerFirstServes) {
    Load();
    auto* queue = game::DineInCustomerManager::Instance(*scene);
    ASSERT_NE(queue, nullptr);
    auto waiting = [&] {
        for (const auto& c : queue->customers)
            if (c && c->curState == game::CustomerState::IsWaitingToBeServed) return true;
        return false;
    };
    EXPECT_EQ(hints->curHint, Hint::None);
    ASSERT_TRUE(WaitFor(waiting, 40)) << "no customer came to the counter";
    Run(0.1f);
    EXPECT_NE(hints->curHint, Hint::Serve) << "an empty counter serves no one: the mission keeps the arrow";

    // The same shop with bread laid on the counter, as a save keeps it.
    prefs->SetInt("StackCountCounterFoodStack", 3);
    Load();
    queue = game::DineInCustomerManager::Instance(*scene);
    ASSERT_TRUE(WaitFor(waiting, 40)) << "no customer came to the counter";
    Run(0.1f);
    EXPECT_EQ(hints->curHint, Hint::Serve);
    EXPECT_EQ(Caption(), "Stand here to serve!");
    EXPECT_EQ(Aim(), &At("Guide/ServeSpot"));

    // Standing there is doing what it says.
    WalkTo("Guide/ServeSpot");
    Run(0.1f);
    EXPECT_NE(hints->curHint, Hint::Serve);
    EXPECT_EQ(prefs->GetInt(game::PrefKeys::HintServeDone, 0), 0) << "standing is not serving";
    game::ShopEvents::Of(*scene).DineInCustomerServed();
    EXPECT_EQ(prefs->GetInt(game::PrefKeys::HintServeDone, 0), 1);

    Load();
    queue = game::DineInCustomerManager::Instance(*scene);
    ASSERT_TRUE(WaitFor(waiting, 40));
    Run(1);
    EXPECT_NE(hints->curHint, Hint::Serve) << "served once, before the restart";
}

TEST_F(ShopHints, AMinuteWithoutAPurchasePointsAtTheCheapestZoneTheWalletPaysOrSaysWhatToSaveFor) {
    // Learnt already, so that only the idle hint can show.
    prefs->SetInt(game::PrefKeys::HintCashDone, 1);
    prefs->SetInt(game::PrefKeys::HintServeDone, 1);
    Load();
    auto* wallet = game::CashManager::Instance(*scene);
    wallet->totalCash = 0;
    Run(59);
    ASSERT_NEAR(scene->GetTime().time, 59, 0.5);
    EXPECT_EQ(hints->curHint, Hint::None);
    Run(1.2f);
    ASSERT_EQ(hints->curHint, Hint::NextZone);
    EXPECT_EQ(Caption().rfind("Save up for ", 0), 0u) << Caption();
    ASSERT_NE(Aim(), nullptr);

    // With the money for the cheapest zone, it says buy it next.
    wallet->totalCash = 100000;
    Run(0.1f);
    EXPECT_EQ(Caption().rfind("Next: ", 0), 0u) << Caption();

    // Paying into any zone is a purchase: the hint goes and the minute starts again.
    game::CashLedger::Of(*scene).PaidIn(10);
    Run(0.1f);
    EXPECT_EQ(hints->curHint, Hint::None);
    Run(30);
    EXPECT_EQ(hints->curHint, Hint::None);
}

}  // namespace
