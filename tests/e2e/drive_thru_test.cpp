// The drive-thru of the shipped shop, played headless: the counter is open, cars come down the
// road to the window, the baker serves three of them by hand, then the hired cashier serves
// three more from bread the baker brings, and the window's cash is collected.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/shop_invariants.h"
#include "game/managers/cash_manager.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/car_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/registry.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"
#include "shipped_shop.h"
#include "stick_walk.h"

namespace {

// The same step drives the scene and is handed to the walking and waiting helpers, so their limits
// in seconds are simulated time and do not depend on the speed of the machine.
constexpr float kFrame = 1.0f / 60.0f;

class CarsServed {
public:
    explicit CarsServed(engine::Scene& scene) : events(game::ShopEvents::Of(scene)) {
        events.OnDriveThurCustomerServed.Subscribe(this, &CarsServed::Note);
    }
    ~CarsServed() { events.OnDriveThurCustomerServed.Unsubscribe(this, &CarsServed::Note); }
    CarsServed(const CarsServed&) = delete;
    CarsServed& operator=(const CarsServed&) = delete;
    int count = 0;

private:
    void Note() { ++count; }
    game::ShopEvents& events;
};

class ShopDriveThru : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::pair<std::string, engine::PrefValue>> save;
        save.emplace_back(game::PrefKeys::TutDone, 1);  // a shop past its onboarding
        // What the paid-off zones store: every zone of the shop, the drive-thru counter's too.
        for (int id = 0; id < 12; ++id) save.emplace_back(game::PrefKeys::Key("Unlock", id), 1);
        save.emplace_back(game::PrefKeys::HasCounterDineIn, 1);
        save.emplace_back(game::PrefKeys::HasCounterDriveThru, 1);
        errorsBefore = engine::Log::ErrorCount();
        session = std::make_unique<app::Session>(testing::ShippedShop(1, save));
        scene = &session->GetScene();
        player = scene->Find("Player")->GetComponent<game::PlayerMovement>();
        carry = scene->Find("Player")->GetComponent<game::StackingSystem>();
        stick = scene->FindObjectOfType<engine::VirtualStick>(true);
        road = game::DriveThruCustomerManager::Instance(*scene);
        window = scene->Find("DriveThruCounter")->GetComponent<game::ReceptionProfile>();
        windowCash = scene->Find("DriveThruCash")->GetComponent<game::CashGenerationSystem>();
        ASSERT_TRUE(player && carry && stick && road && window && windowCash);
    }

    void Frame() { scene->Frame(kFrame); }
    bool WalkTo(glm::vec3 target, float radius = 0.25f, float seconds = 20) {
        return testing::WalkWithStick(*stick, player->transform(), target, radius, seconds, kFrame,
                                      [this] { Frame(); });
    }
    bool WaitFor(const std::function<bool()>& done, float seconds) {
        return testing::WaitFrames(done, seconds, kFrame, [this] { Frame(); });
    }
    glm::vec3 Spot(const char* path) { return scene->Find(path)->transform().Position(); }

    std::unique_ptr<app::Session> session;
    engine::Scene* scene = nullptr;  // the session's
    int errorsBefore = 0;
    // This and the pointers below belong to the scene and are valid while it lives.
    game::PlayerMovement* player = nullptr;
    game::StackingSystem* carry = nullptr;
    engine::VirtualStick* stick = nullptr;
    game::DriveThruCustomerManager* road = nullptr;
    game::ReceptionProfile* window = nullptr;
    game::CashGenerationSystem* windowCash = nullptr;
};

TEST_F(ShopDriveThru, BakerServesThreeCarsThenTheCashierThreeMoreAndTheCashIsCollected) {
    const glm::vec3 machineFront = Spot("BreadMachine") + glm::vec3(0, 0, -1.7f);
    const glm::vec3 windowSide = scene->Find("DriveThruCounter")->transform().TransformPoint({1.1f, 0, 0});
    const glm::vec3 aside = windowSide + glm::vec3(3, 0, 0);
    CarsServed served(*scene);

    ASSERT_TRUE(WalkTo(machineFront));
    ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() == carry->capacity; }, 20)) << "no bread";
    ASSERT_TRUE(WaitFor(
        [&] { return road->cars.size() == 3 && road->FrontCar() && road->FrontCar()->hasReached; }, 20))
        << "the road did not fill";
    ASSERT_TRUE(WalkTo(windowSide));
    ASSERT_TRUE(WaitFor([&] { return served.count == 3; }, 15)) << served.count << " served by the baker";
    EXPECT_FALSE(window->hasAHelper);
    ASSERT_TRUE(WalkTo(aside));
    EXPECT_EQ(served.count, 3) << "walked off before the next car came up";

    // The drive-thru counter's upgrade zone, paid off, hires the cashier.
    window->UpgradeTheItem();
    EXPECT_TRUE(scene->Find("DriveThruCounter/Cashier")->ActiveSelf());
    ASSERT_TRUE(WalkTo(machineFront));
    ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() >= 3; }, 20));
    ASSERT_TRUE(WalkTo(windowSide));
    ASSERT_TRUE(WaitFor([&] { return carry->GetStackedItemsCount() == 0; }, 5)) << "bread not dropped";
    ASSERT_TRUE(WalkTo(aside));
    ASSERT_TRUE(WaitFor([&] { return served.count == 6; }, 30))
        << served.count - 3 << " served by the cashier";

    // Served cars drive off down the road and are removed at its end.
    EXPECT_TRUE(WaitFor([&] { return scene->FindObjectsOfType<game::CarProfile>(true).size() <= 3; }, 10));

    auto* wallet = game::CashManager::Instance(*scene);
    const int32_t before = wallet->totalCash;
    ASSERT_TRUE(WaitFor([&] { return windowCash->cashMade.size() >= 60; }, 5));
    ASSERT_TRUE(WalkTo(windowCash->transform().Position()));
    ASSERT_TRUE(WaitFor([&] { return wallet->totalCash - before >= 60 * windowCash->cashPerPickUp; }, 10));
    EXPECT_EQ(wallet->totalCash - before, 60 * windowCash->cashPerPickUp);
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
    // What the cars paid is in the shop's books: every note is still accounted for.
    game::ShopInvariants check(*scene);
    check.Check();
    EXPECT_TRUE(check.Broken().empty()) << check.Broken()[0].detail;
}

}  // namespace
