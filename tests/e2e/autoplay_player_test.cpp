// The autoplay player on the shipped shop: it earns and buys from a fresh store, it plays the
// same run for the same seed, and what it does to the game is only what its input does.
#include "game/bot/autoplay_player.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/session.h"
#include "app_run.h"
#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/scene_loader.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/event_system.h"
#include "game/bot/bot_input.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/item_upgrade_profile.h"
#include "game/profiles/unlock_profile.h"
#include "game/registry.h"
#include "game/systems/counter_upgrade_base.h"
#include "game/systems/player/player_movement.h"
#include "shipped_shop.h"

namespace {

constexpr float kFrame = engine::EngineLoop::kDefaultFrameTime;

int64_t Cash(const engine::Scene& scene) {
    const game::CashManager* wallet = game::CashManager::Instance(scene);
    return wallet ? wallet->totalCash : 0;
}

// Counts what the scene's wallet pays out and the customers it serves while it lives.
class Tally {
public:
    explicit Tally(engine::Scene& scene) : scene(scene), events(game::ShopEvents::Of(scene)) {
        events.OnCashUpdated.Subscribe(this, &Tally::OnCash);
        events.OnDineInCustomerServed.Subscribe(this, &Tally::OnServed);
    }
    ~Tally() {
        events.OnCashUpdated.Unsubscribe(this, &Tally::OnCash);
        events.OnDineInCustomerServed.Unsubscribe(this, &Tally::OnServed);
    }
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;
    void Start() { last = Cash(scene); }
    int64_t spent = 0;
    int served = 0;

private:
    void OnCash() {
        if (Cash(scene) < last) spent += last - Cash(scene);
        last = Cash(scene);
    }
    void OnServed() { ++served; }
    const engine::Scene& scene;
    game::ShopEvents& events;
    int64_t last = 0;
};

// The shipped shop, seeded, on a fresh in-memory store.
struct Shop {
    app::Session session;
    engine::PrefsStore* prefs = &session.Store();
    engine::Scene* scene = &session.GetScene();

    explicit Shop(uint32_t seed) : session(testing::ShippedShop(seed)) {}

    engine::VirtualStick& Stick() const { return *scene->FindObjectOfType<engine::VirtualStick>(true); }
    glm::vec3 PlayerAt() const {
        return scene->FindObjectOfType<game::PlayerMovement>()->transform().Position();
    }

    // Every stored key with its value, as text.
    std::string StoreDump() const {
        // Each key is read both ways; the way that does not fit logs and gives the default.
        engine::Log::Capture quiet;
        std::string out;
        for (const std::string& key : prefs->Keys()) {
            char line[256];
            std::snprintf(line, sizeof line, "%s=%d/%.9g\n", key.c_str(), prefs->GetInt(key, 0),
                          prefs->GetFloat(key, 0));
            out += line;
        }
        return out;
    }
};

// What the bot's hands gave for one frame.
struct Given {
    glm::vec2 stick;
    std::vector<glm::vec2> taps;
};

TEST(AutoplayPlayer, EarnsAndBuysInTheShippedShopFromAFreshStore) {
    Shop shop(11);
    const int errorsBefore = engine::Log::ErrorCount();
    Tally tally(*shop.scene);
    tally.Start();
    const int64_t startCash = Cash(*shop.scene);
    game::AutoplayPlayer bot(*shop.scene);
    // Past the onboarding, whose last lesson opens the upgrade office.
    const int frames = static_cast<int>(9 * 60 / kFrame);
    for (int i = 0; i < frames; ++i) {
        game::BotInput hands = game::BotInput::Of(*shop.scene);
        bot.Step(hands, kFrame);
        shop.scene->Frame(kFrame);
    }
    const int64_t earned = Cash(*shop.scene) + tally.spent - startCash;
    RecordProperty("served", tally.served);
    RecordProperty("earned", static_cast<int>(earned));
    RecordProperty("spent", static_cast<int>(tally.spent));
    EXPECT_GE(tally.served, 15) << "minutes of serving";
    EXPECT_GE(earned, 15 * 50) << "every sale pays at the counter and again at the table";
    EXPECT_GE(tally.spent, 500);
    int unlocked = 0;
    for (const game::UnlockProfile* zone : shop.scene->FindObjectsOfType<game::UnlockProfile>(true))
        unlocked += zone->isUnlocked;
    int upgrades = 0;
    for (const game::CounterUpgradeBase* zone : shop.scene->FindObjectsOfType<game::CounterUpgradeBase>(true))
        upgrades += zone->upgradeCount;
    EXPECT_GE(unlocked, 4) << "a table, the counter, a bread machine and the sink at least";
    EXPECT_GE(upgrades, 1) << "a station was upgraded";
    int levels = 0;
    for (const game::ItemUpgradeProfile* row : shop.scene->FindObjectsOfType<game::ItemUpgradeProfile>(true))
        levels += row->level;
    EXPECT_GE(levels, 1) << "an office row was bought by tapping its button";
    EXPECT_GE(bot.Taps(), 2 * levels) << "each purchase: the row's button, then the close button";
    EXPECT_GE(bot.PurchasesStarted(), unlocked + upgrades + levels) << "nothing bought by walking over it";
    RecordProperty("stuck", bot.Navigator().StuckCount());
    EXPECT_LE(bot.Navigator().StuckCount(), 4) << "the mesh plans round the furniture";
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
}

// The bot's input played back on a fresh copy of the same shop, without the bot, gives the same
// run to the last stored value and the last position: the bot changes the game only through the
// stick and taps, never by writing to it.
TEST(AutoplayPlayer, ItsInputAloneReplaysItsRun) {
    std::vector<Given> record;
    std::string botStore;
    glm::vec3 botEnd;
    int64_t botCash = 0;
    const int frames = static_cast<int>(150 / kFrame);
    {
        Shop shop(5);
        game::AutoplayPlayer bot(*shop.scene);
        for (int i = 0; i < frames; ++i) {
            game::BotInput hands = game::BotInput::Of(*shop.scene);
            bot.Step(hands, kFrame);
            record.push_back({hands.Stick(), hands.Taps()});
            shop.scene->Frame(kFrame);
        }
        shop.prefs->Flush();
        botStore = shop.StoreDump();
        botEnd = shop.PlayerAt();
        botCash = Cash(*shop.scene);
        ASSERT_GT(bot.PurchasesStarted(), 0) << "the run must buy something to be worth comparing";
    }
    Shop replay(5);
    engine::VirtualStick& stick = replay.Stick();
    engine::EventSystem& events = engine::EventSystem::Of(*replay.scene);
    for (const Given& g : record) {
        stick.SetInput(g.stick);
        for (glm::vec2 tap : g.taps) {
            events.FeedPointer(true, tap);
            events.FeedPointer(false, tap);
        }
        replay.scene->Frame(kFrame);
    }
    replay.prefs->Flush();
    EXPECT_EQ(replay.StoreDump(), botStore);
    EXPECT_EQ(Cash(*replay.scene), botCash);
    EXPECT_EQ(replay.PlayerAt(), botEnd);
}

using testing::Outcome;
using testing::RunApp;

// Two `sim --bot` runs with one seed write the same report, but for the wall clock.
TEST(AutoplayPlayer, SameSeedSameReport) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("breadshop-bot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> reports;
    for (const char* name : {"a.json", "b.json"}) {
        const std::filesystem::path file = dir / name;
        const Outcome run = RunApp(
            {"sim", "--bot", "--memory", "--seconds", "150", "--seed", "9", "--report", file.string()});
        ASSERT_EQ(run.status, 0) << run.output;
        std::ifstream in(file);
        nlohmann::json report = nlohmann::json::parse(in);
        ASSERT_TRUE(report.contains("wallSeconds"));
        ASSERT_TRUE(report.contains("bot"));
        EXPECT_GT(report["customersServed"].get<int>(), 5) << report.dump();
        report.erase("wallSeconds");
        reports.push_back(report.dump(2));
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(reports[0], reports[1]);
}

}  // namespace
