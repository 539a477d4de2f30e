// The monkey profile: a fault finder, not a player. What it must do is try the app's every way in
// (relaunches, trips to the background, the upgrade sheets), the same way for the same seed, and
// a slice of its runs must end with nothing logged.
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "game/bot/monkey_player.h"
#include "game/helpers/pref_keys.h"

namespace {

using testing::Joined;
using testing::Outcome;
using testing::RunApp;
using testing::Words;

nlohmann::json ReadReport(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json report = nlohmann::json::parse(text.str());
    report.erase("wallSeconds");
    return report;
}

class Monkey : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("breadshop-monkey-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

// In a shop built in full (both offices open) a few minutes are enough for everything it does.
TEST_F(Monkey, WithinMinutesItRelaunchesPausesAndOpensAndClosesSheets) {
    engine::Log::SetEcho(false);
    app::SessionOptions options;
    options.memory = true;
    options.seed = 1;
    options.scenePath = app::Session::DefaultScenePath();
    for (int zone = 0; zone < 12; ++zone)
        options.startValues.emplace_back(game::PrefKeys::Key("Unlock", zone), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::TutDone), 1);
    options.startValues.emplace_back(std::string(game::PrefKeys::HasCounterDineIn), 1);
    app::Session session(options);
    app::RunBot bot(app::BotProfile::Monkey, session, options.seed);
    const float frame = engine::EngineLoop::kDefaultFrameTime;
    app::RunHeadless(session, engine::EngineLoop::FramesIn(6 * 60, frame), frame, nullptr, {},
                     app::BotHands(&bot));
    const game::MonkeyPlayer& monkey = *bot.Monkey();
    EXPECT_GE(monkey.Relaunches(), 1);
    EXPECT_EQ(session.Launches(), 1 + monkey.Relaunches());
    EXPECT_GE(monkey.Pauses(), 1);
    EXPECT_GE(monkey.SheetsOpened(), 1);
    // Closed by a tap on its close button, the only way a sheet closes while the game runs on.
    EXPECT_GE(monkey.SheetsClosed(), 1);
    EXPECT_GE(monkey.Taps(), monkey.SheetsClosed());
    EXPECT_GE(monkey.Walks(), 5);
    const nlohmann::json report = bot.Report();
    EXPECT_EQ(report["profile"], "monkey");
    EXPECT_EQ(report["relaunches"], monkey.Relaunches());
}

TEST_F(Monkey, TheSameSeedPlaysTheSameRunAndAnotherSeedAnother) {
    for (const char* run : {"a", "b"})
        ASSERT_EQ(RunApp(Joined(Words("sim --memory --bot monkey --seed 7 --seconds 240 --report"),
                                {P(std::string(run) + ".json")}))
                      .status,
                  0);
    ASSERT_EQ(
        RunApp(Joined(Words("sim --memory --bot monkey --seed 8 --seconds 240 --report"), {P("c.json")}))
            .status,
        0);
    const nlohmann::json a = ReadReport(P("a.json"));
    EXPECT_EQ(a, ReadReport(P("b.json")));
    nlohmann::json c = ReadReport(P("c.json"));
    c["seed"] = a["seed"];
    EXPECT_NE(a, c);
    EXPECT_EQ(a["bot"]["profile"], "monkey");
}

// A slice of the long monkey runs: a few seeds of five minutes each break none of the shop's
// invariants and end without an error logged.
TEST_F(Monkey, ASliceOfSeedsEndsWithNothingLogged) {
    for (int seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("breadshop sim --memory --bot monkey --check --seconds 300 --seed " +
                     std::to_string(seed));
        const std::string report = P("seed-" + std::to_string(seed) + ".json");
        engine::ChildOptions quiet;
        quiet.errors = "/dev/null";
        Outcome run = RunApp(Joined(Words("sim --memory --bot monkey --check --seconds 300"),
                                    {"--seed", std::to_string(seed), "--report", report}),
                             quiet);
        ASSERT_EQ(run.status, 0) << "exit 3: an invariant broke";
        const nlohmann::json r = ReadReport(report);
        EXPECT_EQ(r["loggedErrors"], 0);
        EXPECT_EQ(r["invariants"], nlohmann::json::array());
        EXPECT_EQ(r["frames"], 300 * 60);
        EXPECT_EQ(r["bot"]["profile"], "monkey");
    }
}

TEST_F(Monkey, ProfilesNotOffered) {
    struct Case {
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"sim --memory --seconds 1 --bot jester", "expected expert, casual or monkey"},
        {"--memory --seconds 1 --bot monkey", "plays only headless"},
        {"--memory --seconds 1 --bot casual", "plays only headless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = RunApp(Words(c.args));
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
        EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
    }
}

}  // namespace
