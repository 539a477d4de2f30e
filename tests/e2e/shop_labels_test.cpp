// The shipped shop says what its zones and office rows buy: a name on every pay zone, and on
// every office row what its next level does, from the numbers that level then applies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/scene.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/label.h"
#include "engine/ui/pictogram.h"
#include "engine/ui/pictogram_book.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/item_upgrade_profile.h"
#include "game/profiles/unlock_profile.h"
#include "game/registry.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/counter_upgrade_base.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"
#include "game/systems/worker/worker_system.h"
#include "shipped_shop.h"

namespace {

// " → " in UTF-8.
const std::string kTo = " \xE2\x86\x92 ";

class ShopLabels : public ::testing::Test {
protected:
    // The shop past its onboarding: the first start, or a restart on the same store.
    void Load() {
        if (session)
            session->Relaunch();
        else
            session = std::make_unique<app::Session>(
                testing::ShippedShop(1, {{std::string(game::PrefKeys::TutDone), int32_t{1}}}));
        prefs = &session->Store();
        scene = &session->GetScene();
        engine::EngineLoop::RunFrames(*scene, 1, 1.0f / 60.0f);
    }

    template <class T>
    T* Get(const std::string& path) {
        engine::GameObject* o = scene->Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    static std::string Text(const engine::Ref<engine::Label>& label) {
        return label ? label->Text() : "(none)";
    }

    std::unique_ptr<app::Session> session;
    engine::PrefsStore* prefs = nullptr;  // the session's
    engine::Scene* scene = nullptr;       // its scene of the moment
};

TEST_F(ShopLabels, EveryPayZoneNamesWhatItBuysAndAHelperZoneSaysSoUntilTheHelperCame) {
    Load();
    struct Case {
        const char* zone;
        const char* name;
    };
    for (const Case& c :
         {Case{"Zones/UnlockTableA", "Table"}, Case{"Zones/UnlockCounterDineIn", "Counter"},
          Case{"Zones/UnlockBreadMachine", "Bread Machine"}, Case{"Zones/UnlockSink", "Sink"},
          Case{"Zones/UnlockDoor", "Door"}, Case{"Zones/UnlockUpgradeOffice", "Upgrades Office"},
          Case{"Zones/UnlockHrOffice", "HR Office"}, Case{"Zones/UnlockCounterDriveThru", "Drive-Thru"}}) {
        auto* zone = Get<game::UnlockProfile>(c.zone);
        ASSERT_NE(zone, nullptr) << c.zone;
        EXPECT_EQ(Text(zone->nameText), c.name) << c.zone;
    }
    // None is left nameless.
    for (const game::UnlockProfile* zone : scene->FindObjectsOfType<game::UnlockProfile>(true))
        EXPECT_FALSE(Text(zone->nameText).empty()) << zone->gameObject().Path();

    for (const Case& c :
         {Case{"Zones/UpgradeBreadMachine", "Faster bread"}, Case{"Zones/UpgradeSink", "Hire a washer"},
          Case{"Zones/UpgradeCounterDineIn", "Hire a cashier"},
          Case{"Zones/UpgradeCounterDriveThru", "Hire a cashier"}}) {
        auto* zone = Get<game::CounterUpgradeBase>(c.zone);
        ASSERT_NE(zone, nullptr) << c.zone;
        EXPECT_EQ(Text(zone->nameText), c.name) << c.zone;
    }

    // The sink built, its first upgrade brings the washer; the next ones wash faster, also after
    // a restart.
    prefs->SetInt(game::PrefKeys::Key("Unlock", 3), 1);
    Load();
    auto* sink = Get<game::CounterUpgradeBase>("Zones/UpgradeSink");
    EXPECT_EQ(Text(sink->nameText), "Hire a washer");
    sink->UpgradeTheCounter();
    EXPECT_EQ(Text(sink->nameText), "Faster washing");
    Load();
    EXPECT_EQ(Text(Get<game::CounterUpgradeBase>("Zones/UpgradeSink")->nameText), "Faster washing");
}

// Every pay zone and office row shows a picture the book has, on an object of its own.
TEST_F(ShopLabels, EveryPayZoneAndOfficeRowShowsAPictureOfWhatItBuys) {
    Load();
    auto check = [](const engine::Ref<engine::Pictogram>& image, const std::string& where) {
        ASSERT_TRUE(image) << where;
        EXPECT_NE(engine::PictogramBook::Find(image->Name()), nullptr)
            << where << ": \"" << image->Name() << "\"";
    };
    for (const game::UnlockProfile* zone : scene->FindObjectsOfType<game::UnlockProfile>(true))
        check(zone->pictogramImage, zone->gameObject().Path());
    for (const game::CounterUpgradeBase* zone : scene->FindObjectsOfType<game::CounterUpgradeBase>(true))
        check(zone->pictogramImage, zone->gameObject().Path());
    for (const game::ItemUpgradeProfile* row : scene->FindObjectsOfType<game::ItemUpgradeProfile>(true))
        check(row->pictogramImage, row->gameObject().Path());
    EXPECT_EQ(Get<game::UnlockProfile>("Zones/UnlockCounterDriveThru")->pictogramImage->Name(), "Car");
    EXPECT_EQ(Get<game::CounterUpgradeBase>("Zones/UpgradeSink")->pictogramImage->Name(), "AddWorker")
        << "the first sink upgrade hires a washer";
}

TEST_F(ShopLabels, OfficeRowsShowWhatTheNextLevelDoesAndBuyingItDoesThat) {
    Load();
    auto* wallet = game::CashManager::Instance(*scene);
    ASSERT_NE(wallet, nullptr);
    auto* player = Get<game::PlayerMovement>("Player");
    auto* carry = Get<game::StackingSystem>("Player");
    auto* roster = game::WorkersManager::Instance(*scene);
    ASSERT_TRUE(player && carry && roster);
    auto buy = [&](const std::string& row) {
        auto* profile = Get<game::ItemUpgradeProfile>(row);
        wallet->totalCash = 1'000'000;
        game::ShopEvents::Of(*scene).CashUpdated();
        profile->PurchaseUpgrade();
        return Text(profile->effectText);
    };
    auto effect = [&](const std::string& row) {
        return Text(Get<game::ItemUpgradeProfile>(row)->effectText);
    };

    const std::string speed = "Hud/PlayerPanel/Sheet/PlayerSpeed";
    EXPECT_EQ(effect(speed), "Speed 6" + kTo + "6.5");
    EXPECT_EQ(buy(speed), "Speed 6.5" + kTo + "7");
    EXPECT_FLOAT_EQ(player->speed, 6.5f);
    for (int i = 0; i < 3; ++i) buy(speed);
    EXPECT_EQ(buy(speed), "Speed 8.5") << "every level bought: what it reached, no arrow";

    const std::string limit = "Hud/PlayerPanel/Sheet/PlayerLimit";
    EXPECT_EQ(effect(limit), "Carry 5" + kTo + "6");
    EXPECT_EQ(buy(limit), "Carry 6" + kTo + "7");
    EXPECT_EQ(carry->capacity, 6);

    const std::string profits = "Hud/PlayerPanel/Sheet/AddProfits";
    EXPECT_EQ(effect(profits), "Per note $5" + kTo + "$6");
    EXPECT_EQ(buy(profits), "Per note $6" + kTo + "$7");
    EXPECT_EQ(Get<game::CashGenerationSystem>("CounterCash")->cashPerPickUp, 6);

    // Bought before anyone is hired, the worker upgrades wait for the first hire.
    const std::string workerSpeed = "Hud/WorkerPanel/Sheet/WorkerSpeed";
    EXPECT_EQ(effect(workerSpeed), "Speed 3.5" + kTo + "4");
    EXPECT_EQ(buy(workerSpeed), "Speed 4" + kTo + "4.5");
    const std::string workerLimit = "Hud/WorkerPanel/Sheet/WorkerLimit";
    EXPECT_EQ(effect(workerLimit), "Carry 3" + kTo + "4");
    EXPECT_EQ(buy(workerLimit), "Carry 4" + kTo + "5");
    const std::string hire = "Hud/WorkerPanel/Sheet/AddWorker";
    EXPECT_EQ(effect(hire), "Workers 0" + kTo + "1");
    EXPECT_EQ(buy(hire), "Workers 1" + kTo + "2");
    ASSERT_EQ(roster->WorkerCount(), 1);
    // The hired worker walks and carries what the rows promised.
    const engine::GameObject& worker = roster->curWorkers[0]->gameObject();
    EXPECT_EQ(worker.GetComponent<game::StackingSystem>()->capacity, 4);
    EXPECT_EQ(effect(workerSpeed), "Speed 4" + kTo + "4.5");
    EXPECT_EQ(buy(workerSpeed), "Speed 4.5" + kTo + "5");
}

}  // namespace
