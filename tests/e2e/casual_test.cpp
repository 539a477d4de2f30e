// The casual profile: the expert's choices at a person's pace, in sessions. What must hold is that
// a seed plays the same run every time, and that its sessions end in a relaunch with hours away
// whose earnings it collects from the away sheet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/headless_run.h"
#include "app/run_bot.h"
#include "app/session.h"
#include "app_run.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "game/bot/casual_player.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/shop_record.h"
#include "game/managers/cash_manager.h"
#include "game/managers/offline_earnings.h"

namespace {

using testing::Joined;
using testing::RunApp;
using testing::Words;

nlohmann::json ReadReport(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json report = nlohmann::json::parse(text.str());
    report.erase("wallSeconds");
    report.erase("frameMs");
    return report;
}

class Casual : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("breadshop-casual-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

TEST_F(Casual, TheSameSeedPlaysTheSameRunAndAnotherSeedAnother) {
    for (const char* run : {"a", "b"})
        ASSERT_EQ(RunApp(Joined(Words("sim --memory --bot casual --seed 7 --seconds 240 --report"),
                                {P(std::string(run) + ".json")}))
                      .status,
                  0);
    ASSERT_EQ(
        RunApp(Joined(Words("sim --memory --bot casual --seed 8 --seconds 240 --report"), {P("c.json")}))
            .status,
        0);
    const nlohmann::json a = ReadReport(P("a.json"));
    EXPECT_EQ(a, ReadReport(P("b.json")));
    nlohmann::json c = ReadReport(P("c.json"));
    c["seed"] = a["seed"];
    EXPECT_NE(a["bot"], c["bot"]);
    EXPECT_EQ(a["bot"]["profile"], "casual");
    // A person's pace: it stops to react before the tasks it takes up.
    EXPECT_GT(a["bot"]["reactions"].get<int>(), 0);
}

// A shop built in full with a cashier's rate on record: the first session ends within 15 minutes
// of play, the game opens again at least an hour later on the calendar, and the sheet's earnings
// reach the wallet by a tap on Collect.
TEST_F(Casual, ASessionEndsInARelaunchHoursLaterAndTheAwayEarningsAreCollected) {
    engine::Log::SetEcho(false);
    app::SessionOptions options;
    options.memory = true;
    options.seed = 3;
    options.scenePath = app::Session::DefaultScenePath();
    for (int zone = 0; zone < 12; ++zone)
        options.startValues.emplace_back(game::PrefKeys::Key("Unlock", zone), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::TutDone), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::HasCounterDineIn), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::WorkersCount), 1);
    constexpr int32_t kRate = 60;
    options.startValues.emplace_back(std::string(game::PrefKeys::OfflineRate), kRate);
    // Last seen as the first launch starts: nothing is owed at the start.
    options.startValues.emplace_back(std::string(game::PrefKeys::LastSeen),
                                     static_cast<int32_t>(app::SessionOptions::kSimulatedClockStart -
                                                          game::OfflineEarnings::kLastSeenEpoch));
    app::Session session(options);
    app::RunBot bot(app::BotProfile::Casual, session, options.seed);
    const float frame = engine::EngineLoop::kDefaultFrameTime;
    app::RunHeadless(session, engine::EngineLoop::FramesIn(16 * 60, frame), frame, nullptr, {},
                     app::BotHands(&bot));
    const game::CasualPlayer& casual = *bot.Casual();
    ASSERT_EQ(casual.Relaunches(), 1);
    EXPECT_EQ(session.Launches(), 2);
    // The second launch's clock: the first session's play, then an hour or more away.
    EXPECT_GE(session.ClockStart(), app::SessionOptions::kSimulatedClockStart + 8 * 60 + 3600);
    EXPECT_LE(session.ClockStart(), app::SessionOptions::kSimulatedClockStart + 15 * 60 + 8 * 3600 + 1);
    const game::OfflineEarnings* earnings = session.GetScene().FindObjectOfType<game::OfflineEarnings>(true);
    ASSERT_NE(earnings, nullptr);
    // An hour away at least: the shop's cap or all of the time away, at its share of the rate.
    EXPECT_EQ(casual.Collects(), 1);
    EXPECT_GE(casual.Collected(),
              earnings->EarnedAway(kRate, std::min(60.0, static_cast<double>(earnings->capMinutes))));
    EXPECT_GT(casual.Collected(), 0);
    EXPECT_EQ(earnings->Pending(), 0);
    const nlohmann::json report = bot.Report();
    EXPECT_EQ(report["profile"], "casual");
    EXPECT_EQ(report["collected"], casual.Collected());
    EXPECT_EQ(report["awaySeconds"], casual.AwaySeconds());
}

}  // namespace

namespace {

// A part-full load (the casual player's) can leave the counter without bread when the onboarding
// asks to take an order: the expert must stock it then, not try to serve at it for ever.
TEST(CasualExpert, TakingTheFirstOrderAtAnEmptyCounterStocksItFirst) {
    engine::Log::SetEcho(false);
    app::SessionOptions options;
    options.memory = true;
    options.seed = 1;
    options.scenePath = app::Session::DefaultScenePath();
    for (int zone = 0; zone < 4; ++zone)
        options.startValues.emplace_back(game::PrefKeys::Key("Unlock", zone), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::HasCounterDineIn), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::TutIndex), 8);  // take an order
    app::Session session(options);
    ASSERT_EQ(game::ShopRecord::Of(session.GetScene()).Mission(), game::BoardingState::TakeOrderDineIn);
    app::RunBot bot(app::BotProfile::Expert, session, options.seed);
    const float frame = engine::EngineLoop::kDefaultFrameTime;
    app::RunHeadless(session, engine::EngineLoop::FramesIn(120, frame), frame, nullptr, {},
                     app::BotHands(&bot));
    EXPECT_NE(game::ShopRecord::Of(session.GetScene()).Mission(), game::BoardingState::TakeOrderDineIn);
}

}  // namespace

namespace {

// A wallet that covers many office rows at once (the casual player's, just back with the away
// earnings): each row bought closes the panel with the baker still on the office's threshold,
// touching its trigger though not yet inside the area. The next row must start with a step out
// and back in, for the office opens its panel on arrival only; waiting inside instead cost the
// whole task's time for every row.
TEST(CasualExpert, BuysOfficeRowAfterOfficeRowWithoutWaiting) {
    engine::Log::SetEcho(false);
    app::SessionOptions options;
    options.memory = true;
    options.seed = 1;
    options.scenePath = app::Session::DefaultScenePath();
    for (int zone = 0; zone < 8; ++zone)
        options.startValues.emplace_back(game::PrefKeys::Key("Unlock", zone), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::TutDone), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::HasCounterDineIn), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::TotalCash), 20000);
    app::Session session(options);
    app::RunBot bot(app::BotProfile::Expert, session, options.seed);
    const float frame = engine::EngineLoop::kDefaultFrameTime;
    app::RunHeadless(session, engine::EngineLoop::FramesIn(90, frame), frame, nullptr, {},
                     app::BotHands(&bot));
    int rows = 0;
    for (const auto& [type, level] : game::ShopRecord::Of(session.GetScene()).RowLevels()) rows += level;
    // Some 20 rows are in reach of the wallet; a 30-second wait on each would buy three.
    EXPECT_GE(rows, 8);
}

}  // namespace
