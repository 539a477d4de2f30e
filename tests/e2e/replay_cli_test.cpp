// Recording a run's input and playing it back: the replay must be the recorded run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/vec2.hpp>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "app/headless_replay.h"
#include "app/input_replay.h"
#include "app/session.h"
#include "app_run.h"
#include "engine/core/game_object.h"  // the replay headers hold refs to it and do not include it
#include "engine/io/child_process.h"

namespace {

using testing::Joined;
using testing::Outcome;
using testing::RunApp;
using testing::Words;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The report without its wall-clock field, as text: equal reports are equal to the byte.
std::string Comparable(const std::filesystem::path& report) {
    nlohmann::json r = nlohmann::json::parse(ReadFile(report));
    r.erase("wallSeconds");
    return r.dump(2);
}

class ReplayCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("breadshop replay " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string P(const char* name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

TEST_F(ReplayCli, BotRunFromASaveReplaysToTheByte) {
    // Some progress first, past the lessons, so the recorded run starts from a save that matters
    // and has offices whose buttons the bot taps in the minute recorded.
    ASSERT_EQ(RunApp(Joined(Words("sim --bot --seconds 420 --seed 3"),
                            {"--save", P("save.db"), "--report", P("warm.json")}))
                  .status,
              0);
    Outcome recorded =
        RunApp(Joined(Words("sim --bot --seconds 60 --seed 5"),
                      {"--save", P("save.db"), "--record", P("run.rec"), "--report", P("recorded.json")}));
    ASSERT_EQ(recorded.status, 0) << recorded.output;

    // The recording holds what the player did: steering and taps on the shop's buttons.
    std::string recording = ReadFile(P("run.rec"));
    EXPECT_NE(recording.find("\"stick\""), std::string::npos);
    EXPECT_NE(recording.find("\"ui\""), std::string::npos);
    nlohmann::json header = nlohmann::json::parse(recording.substr(0, recording.find('\n')));
    EXPECT_EQ(header["seed"], 5);
    EXPECT_FALSE(header["store"].empty());

    Outcome replayed = RunApp({"replay", P("run.rec"), "--report", P("replayed.json")});
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    const std::string expected = Comparable(P("recorded.json"));
    EXPECT_EQ(Comparable(P("replayed.json")), expected);
    EXPECT_GT(nlohmann::json::parse(expected)["customersServed"].get<long>(), 0)
        << "the run must do something";

    // The save it started from counts: replayed from an empty store, the run is another one.
    std::string noStore = recording;
    nlohmann::json bare = header;
    bare["store"] = nlohmann::json::array();
    noStore.replace(0, recording.find('\n'), bare.dump());
    std::ofstream(P("bare.rec"), std::ios::binary) << noStore;
    ASSERT_EQ(RunApp({"replay", P("bare.rec"), "--report", P("bare.json")}).status, 0);
    EXPECT_NE(Comparable(P("bare.json")), expected);
}

TEST_F(ReplayCli, FreshMemoryRunReplaysAndAKilledRecordingPlaysItsFrames) {
    ASSERT_EQ(RunApp(Joined(Words("sim --bot --memory --seconds 30 --seed 9"),
                            {"--record", P("run.rec"), "--report", P("recorded.json")}))
                  .status,
              0);
    ASSERT_EQ(RunApp({"replay", P("run.rec"), "--report", P("replayed.json")}).status, 0);
    EXPECT_EQ(Comparable(P("replayed.json")), Comparable(P("recorded.json")));

    // A recording of the first version (headless runs only, no source) still plays.
    std::string recording = ReadFile(P("run.rec"));
    nlohmann::json first = nlohmann::json::parse(recording.substr(0, recording.find('\n')));
    first["version"] = 1;
    first.erase("source");
    std::ofstream(P("first.rec"), std::ios::binary) << first.dump() << recording.substr(recording.find('\n'));
    ASSERT_EQ(RunApp({"replay", P("first.rec"), "--report", P("first.json")}).status, 0);
    EXPECT_EQ(Comparable(P("first.json")), Comparable(P("recorded.json")));

    // Without its end line, as a killed run leaves it: every frame captured is played.
    recording.erase(recording.rfind('\n', recording.size() - 2) + 1);
    ASSERT_EQ(recording.find("\"end\""), std::string::npos);
    std::ofstream(P("cut.rec"), std::ios::binary) << recording;
    ASSERT_EQ(RunApp({"replay", P("cut.rec"), "--report", P("cut.json")}).status, 0);
    nlohmann::json cut = nlohmann::json::parse(ReadFile(P("cut.json")));
    EXPECT_EQ(cut["frames"], 30 * 60);
    EXPECT_FALSE(cut.contains("bot"));

    // A run killed at any moment leaves whole lines: every frame captured until then is played.
    {
        // Killed once it has recorded a second of frames (or after two minutes without).
        engine::ChildOptions quiet;
        quiet.output = "/dev/null";
        engine::ChildProcess run(
            {BREADSHOP_APP, "sim", "--bot", "--memory", "--seconds", "100000", "--record", P("killed.rec")},
            quiet);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        auto recordedLines = [&] {
            std::ifstream in(P("killed.rec"));
            return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
        };
        while (recordedLines() < 61 && !run.Wait(std::chrono::milliseconds(0)) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(run.Wait(std::chrono::milliseconds(0))) << "the run ended on its own";
        run.Kill();
    }
    const std::string killed = ReadFile(P("killed.rec"));
    Outcome replayed = RunApp({"replay", P("killed.rec"), "--report", P("killed.json")});
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(nlohmann::json::parse(ReadFile(P("killed.json")))["frames"],
              std::count(killed.begin(), killed.end(), '\n') - 1);
}

// A window run laid out for another screen: its presses are in that screen's pixels, and land on
// the same buttons once the replay lays the shop out at the recorded size. The baker starts in
// an office with its sheet open; a press on the sheet's close button frees them to walk.
TEST_F(ReplayCli, MonkeyRunWithRelaunchesFromASaveReplaysToTheByte) {
    // From a save file: the recorded run opens it again at every relaunch, the replay keeps its
    // store in memory; both must be the same launch.
    Outcome recorded =
        RunApp(Joined(Words("sim --bot monkey --seconds 300 --seed 3"),
                      {"--save", P("save.db"), "--record", P("run.rec"), "--report", P("recorded.json")}));
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    Outcome replayed = RunApp({"replay", P("run.rec"), "--report", P("replayed.json")});
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(Comparable(P("replayed.json")), Comparable(P("recorded.json")));

    const nlohmann::json report = nlohmann::json::parse(ReadFile(P("recorded.json")));
    EXPECT_EQ(report["bot"]["profile"], "monkey");
    const std::string rec = ReadFile(P("run.rec"));
    const nlohmann::json header = nlohmann::json::parse(rec.substr(0, rec.find('\n')));
    EXPECT_EQ(header["version"], 4);
    EXPECT_EQ(header["bot"], "monkey");
    size_t relaunches = 0;
    for (size_t at = rec.find("\"relaunch\":true"); at != std::string::npos;
         at = rec.find("\"relaunch\":true", at + 1))
        ++relaunches;
    EXPECT_GE(relaunches, 1u);
    EXPECT_EQ(report["bot"]["relaunches"], relaunches);

    // Without its relaunches the same input is another run.
    std::string dropped;
    std::istringstream lines(rec);
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json l = nlohmann::json::parse(line);
        l.erase("relaunch");
        if (l.contains("frame")) l.erase("clock");  // a new launch's clock goes with it
        dropped += l.dump() + "\n";
    }
    std::ofstream(P("dropped.rec"), std::ios::binary) << dropped;
    ASSERT_EQ(RunApp({"replay", P("dropped.rec"), "--report", P("dropped.json")}).status, 0);
    EXPECT_NE(Comparable(P("dropped.json")), Comparable(P("recorded.json")));
}

TEST_F(ReplayCli, VersionTwoAndThreeRecordingsStillPlay) {
    ASSERT_EQ(RunApp(Joined(Words("sim --bot --memory --seconds 20 --seed 2"),
                            {"--record", P("run.rec"), "--report", P("recorded.json")}))
                  .status,
              0);
    const std::string rec = ReadFile(P("run.rec"));
    // Version 3 had no clock, version 2 no profile either: both play from the simulated start.
    for (const int version : {3, 2}) {
        SCOPED_TRACE(version);
        nlohmann::json header = nlohmann::json::parse(rec.substr(0, rec.find('\n')));
        header["version"] = version;
        header.erase("clock");
        if (version < 3) header.erase("bot");
        std::ofstream(P("old.rec"), std::ios::binary | std::ios::trunc)
            << header.dump() + rec.substr(rec.find('\n'));
        Outcome replayed = RunApp({"replay", P("old.rec"), "--report", P("replayed.json")});
        ASSERT_EQ(replayed.status, 0) << replayed.output;
        EXPECT_EQ(Comparable(P("replayed.json")), Comparable(P("recorded.json")));
    }
}

// A window run reads the machine's clock, so its launches start where the recording says, not
// where a headless run's clock would stand: the first from the header, a relaunch from its line.
TEST_F(ReplayCli, EachLaunchOfAReplayStartsItsClockWhereRecorded) {
    ASSERT_EQ(RunApp(Joined(Words("sim --memory --seconds 1 --seed 4"), {"--record", P("run.rec")})).status,
              0);
    constexpr int64_t kDay = 24 * 3600;
    const int64_t first = app::SessionOptions::kSimulatedClockStart + 3 * kDay;
    const int64_t second = first + kDay + 17;
    std::istringstream lines(ReadFile(P("run.rec")));
    std::string edited;
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json l = nlohmann::json::parse(line);
        if (l.contains("format")) {
            // A fresh headless run's clock starts at the simulated start, and its recording says so.
            EXPECT_EQ(l["clock"], app::SessionOptions::kSimulatedClockStart);
            l["clock"] = first;
        }
        if (l.value("frame", -1) == 30) {
            l["relaunch"] = true;
            l["clock"] = second;
        }
        edited += l.dump() + "\n";
    }
    std::ofstream(P("edited.rec"), std::ios::binary) << edited;

    const app::InputReplay recording = app::InputReplay::Load(P("edited.rec"));
    app::HeadlessReplay replay(recording);
    EXPECT_EQ(replay.GetSession().ClockStart(), first);
    replay.Run(nullptr);
    EXPECT_EQ(replay.GetSession().Launches(), 2);
    EXPECT_EQ(replay.GetSession().ClockStart(), second);
}

TEST_F(ReplayCli, AWindowRecordingIsLaidOutAtItsRecordedSize) {
    const std::string office = BREADSHOP_TEST_DATA "/scenes/window_office.json";
    ASSERT_EQ(RunApp({"sim", "--memory", "--seconds", "2", "--scene", office, "--record", P("run.rec"),
                      "--report", P("recorded.json")})
                  .status,
              0);
    // The same presses and steering, on a screen of the reference size and on one twice as big.
    const glm::vec2 closeButton{472, 218};
    for (const int scale : {1, 2}) {
        std::istringstream lines(ReadFile(P("run.rec")));
        std::ofstream made(P("window.rec"), std::ios::binary | std::ios::trunc);
        for (std::string text; std::getline(lines, text);) {
            nlohmann::json line = nlohmann::json::parse(text);
            const long frame = line.value("frame", -1L);
            if (line.contains("format")) line["source"] = "window";
            if (frame == 0) line["screen"] = {540 * scale, 960 * scale};
            const glm::vec2 at = closeButton * static_cast<float>(scale);
            if (frame == 30)
                line["ui"] = {{{"down", true}, {"at", {at.x, at.y}}},
                              {{"down", false}, {"at", {at.x, at.y}}}};
            if (frame >= 40) line["stick"] = {0, 1};
            made << line.dump() << "\n";
        }
        made.close();
        const std::string report = P(scale == 1 ? "small.json" : "large.json");
        ASSERT_EQ(RunApp({"replay", P("window.rec"), "--report", report}).status, 0);
    }
    const nlohmann::json small = nlohmann::json::parse(ReadFile(P("small.json")));
    EXPECT_GT(small["player"]["position"][2].get<float>(), 1.0f) << "the press closed the sheet";
    EXPECT_TRUE(small["frameMs"].is_null()) << "no frame of a headless replay is timed";
    EXPECT_EQ(Comparable(P("large.json")), Comparable(P("small.json")));
}

// A recording may hold a line for the frame after its last, as a window run that quit leaves it:
// what it says was never played, and the replay reports the shop its last frame left.
TEST_F(ReplayCli, NothingRecordedAfterTheLastFrameIsPlayed) {
    const std::filesystem::path scene = dir / "mini.json";
    std::ofstream(scene) << R"({ "objects": [ { "name": "Wallet",
        "components": [ { "type": "CashManager", "totalCash": 5, "startingCash": 20 } ] } ] })";
    ASSERT_EQ(RunApp({"sim", "--memory", "--seconds", "0.05", "--scene", scene.string(), "--record",
                      P("run.rec"), "--report", P("recorded.json")})
                  .status,
              0);
    std::string recording = ReadFile(P("run.rec"));
    const size_t endLine = recording.rfind("{\"end\"");
    ASSERT_NE(endLine, std::string::npos);
    ASSERT_EQ(recording.substr(endLine), "{\"end\":true,\"frames\":3}\n");
    const std::string after = R"({"frame":3,"reset":{"store":[{"key":"TotalCash","int":700}]}})";
    std::ofstream(P("after.rec"), std::ios::binary) << recording.substr(0, endLine) << after << "\n"
                                                    << recording.substr(endLine);
    ASSERT_EQ(RunApp({"replay", P("after.rec"), "--report", P("after.json")}).status, 0);
    EXPECT_EQ(Comparable(P("after.json")), Comparable(P("recorded.json")));
}

TEST_F(ReplayCli, RefusesABadRecordingWithOneLine) {
    const std::filesystem::path scene = dir / "mini.json";
    std::ofstream(scene) << R"({ "objects": [ { "name": "Wallet",
        "components": [ { "type": "CashManager", "totalCash": 5, "startingCash": 20 } ] } ] })";
    ASSERT_EQ(RunApp({"sim", "--memory", "--seconds", "1", "--scene", scene.string(), "--record",
                      P("good.rec"), "--report", P("good.json")})
                  .status,
              0);
    const std::string good = ReadFile(P("good.rec"));
    const std::string header = good.substr(0, good.find('\n') + 1);
    const std::string rest = good.substr(header.size());
    auto withHeader = [&](const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json h = nlohmann::json::parse(header);
        edit(h);
        return h.dump() + "\n" + rest;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"garbage", "\x01\x02 not json\n", "line 1: is not a JSON object"},
        {"truncated", good.substr(0, good.size() - 5), "is not a JSON object"},
        {"not ours", withHeader([](nlohmann::json& h) { h["format"] = "other"; }),
         "not a breadshop recording"},
        {"format kind", withHeader([](nlohmann::json& h) { h["format"] = 5; }), "not a breadshop recording"},
        {"version", withHeader([](nlohmann::json& h) { h["version"] = 5; }), "is version 5"},
        {"clock", withHeader([](nlohmann::json& h) { h["clock"] = -1; }), "line 1: field \"clock\""},
        {"clock without a launch", header + "{\"frame\":0,\"clock\":1798761600}\n",
         "line 2: field \"clock\""},
        {"profile", withHeader([](nlohmann::json& h) { h["bot"] = 5; }), "field \"bot\""},
        {"source", withHeader([](nlohmann::json& h) { h["source"] = "phone"; }), "field \"source\""},
        {"seed", withHeader([](nlohmann::json& h) { h["seed"] = -1; }), "field \"seed\""},
        {"store", withHeader([](nlohmann::json& h) {
             h["store"] = {{{"key", "cash"}}};
         }),
         "key \"cash\""},
        // The save refuses the same values: a replay must not play what no save could hold.
        {"store int above 32 bits", withHeader([](nlohmann::json& h) {
             h["store"] = {{{"key", "TotalCash"}, {"int", 2147483648ll}}};
         }),
         "key \"TotalCash\": the integer 2147483648 does not fit 32 bits"},
        {"store int below 32 bits", withHeader([](nlohmann::json& h) {
             h["store"] = {{{"key", "TotalCash"}, {"int", -2147483649ll}}};
         }),
         "does not fit 32 bits"},
        {"store float beyond floats", withHeader([](nlohmann::json& h) {
             h["store"] = {{{"key", "PlayerSpeed"}, {"float", 1e300}}};
         }),
         "key \"PlayerSpeed\": the number 1e+300 is out of float range"},
        {"store damaged key", withHeader([](nlohmann::json& h) {
             h["store"] = {{{"key", "Cash\x7f\n"}}};
         }),
         "key \"Cash\\x7f\\x0a\""},
        {"scene device", withHeader([](nlohmann::json& h) { h["scene"]["path"] = "/dev/zero"; }),
         "its scene /dev/zero cannot be read: not a regular file"},
        {"scene folder", withHeader([](nlohmann::json& h) { h["scene"]["path"] = "/tmp"; }),
         "its scene /tmp cannot be read: not a regular file"},
        {"scene hash", withHeader([](nlohmann::json& h) { h["scene"]["hash"] = "fnv1a64:0"; }),
         "recorded with another scene"},
        {"frame gap", header + "{\"frame\":0}\n{\"frame\":2}\n", "line 3: field \"frame\" is not 1"},
        {"bad press", header + "{\"frame\":0,\"ui\":[{\"down\":true}]}\n", "line 2: field \"ui\""},
        {"frame time", header + "{\"frame\":0,\"dt\":-0.1}\n", "line 2: field \"dt\""},
        {"screen", header + "{\"frame\":0,\"screen\":[540]}\n", "line 2: field \"screen\""},
        {"reset", header + "{\"frame\":0}\n{\"frame\":1,\"reset\":{}}\n", "line 3: field \"reset.store\""},
        {"relaunch", header + "{\"frame\":0,\"relaunch\":false}\n", "line 2: field \"relaunch\""},
        {"stick beyond 1", header + "{\"frame\":0,\"stick\":[1.5,0]}\n", "line 2: field \"stick\""},
        {"stick below -1", header + "{\"frame\":0,\"stick\":[0,-1.01]}\n", "line 2: field \"stick\""},
        {"stick huge", header + "{\"frame\":0,\"stick\":[3.4e38,-3.4e38]}\n", "line 2: field \"stick\""},
        {"after end", good + "{\"frame\":99}\n", "follows the end line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = P("bad.rec");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        // A replay that hangs on its input is stopped well before the default limit.
        Outcome out = RunApp({"replay", file, "--report", P("never.json")}, {}, std::chrono::seconds(20));
        EXPECT_EQ(out.status, 2);
        EXPECT_NE(out.output.find(file), std::string::npos) << out.output;
        EXPECT_NE(out.output.find(c.reason), std::string::npos) << out.output;
        EXPECT_EQ(std::count(out.output.begin(), out.output.end(), '\n'), 1) << out.output;
        EXPECT_FALSE(std::filesystem::exists(P("never.json")));
    }

    // The scene itself changed since the recording.
    std::ofstream(scene, std::ios::app) << "\n";
    Outcome changed = RunApp({"replay", P("good.rec")});
    EXPECT_EQ(changed.status, 2);
    EXPECT_NE(changed.output.find("recorded with another scene"), std::string::npos) << changed.output;
    Outcome missing = RunApp({"replay", P("missing.rec")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("missing.rec: cannot be read"), std::string::npos) << missing.output;
    // Devices and folders never end or are no file: refused, never read.
    Outcome device = RunApp({"replay", "/dev/zero"}, {}, std::chrono::seconds(20));
    EXPECT_EQ(device.status, 2);
    EXPECT_EQ(device.output, "breadshop: cannot replay /dev/zero: cannot be read: not a regular file\n");
    Outcome deviceScene =
        RunApp({"replay", P("good.rec"), "--scene", "/dev/zero"}, {}, std::chrono::seconds(20));
    EXPECT_EQ(deviceScene.status, 2);
    EXPECT_NE(deviceScene.output.find("its scene /dev/zero cannot be read: not a regular file"),
              std::string::npos)
        << deviceScene.output;
    // A scene beyond the size limit is refused before a byte of it is read, by a replay and by
    // every command that loads a scene.
    const std::filesystem::path huge = dir / "huge.json";
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, (64u << 20) + 1);
    Outcome hugeReplay = RunApp({"replay", P("good.rec"), "--scene", huge.string()});
    EXPECT_EQ(hugeReplay.status, 2);
    EXPECT_NE(hugeReplay.output.find("huge.json cannot be read: larger than 64 MiB"), std::string::npos)
        << hugeReplay.output;
    EXPECT_EQ(std::count(hugeReplay.output.begin(), hugeReplay.output.end(), '\n'), 1) << hugeReplay.output;
    Outcome hugeSim = RunApp({"sim", "--memory", "--seconds", "1", "--scene", huge.string()});
    EXPECT_NE(hugeSim.status, 0);
    EXPECT_NE(hugeSim.output.find("huge.json: cannot read the file: larger than 64 MiB"), std::string::npos)
        << hugeSim.output;

    // In a window too, a refused file is refused before anything opens; a good one without a
    // display gets the window game's own line.
    engine::ChildOptions noDisplay;
    noDisplay.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    Outcome refused = RunApp({"replay", "--window", P("good.rec")}, noDisplay);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(std::count(refused.output.begin(), refused.output.end(), '\n'), 1) << refused.output;
    EXPECT_NE(refused.output.find("recorded with another scene"), std::string::npos) << refused.output;
    ASSERT_EQ(RunApp({"sim", "--memory", "--seconds", "1", "--scene", scene.string(), "--record",
                      P("again.rec"), "--report", P("again.json")})
                  .status,
              0);
    Outcome noWindow = RunApp({"replay", "--window", P("again.rec")}, noDisplay);
    if (noWindow.output.find("needs a build with a window") == std::string::npos) {
        EXPECT_EQ(noWindow.status, 1);
        EXPECT_EQ(noWindow.output, "breadshop: cannot open a window: no display; try `breadshop sim`\n");
    }
}

}  // namespace
