// The game in a real window: the executable run on a display of the test's own, driven with
// xdotool the way a player would, read back through its report, save and settings files.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app_process.h"
#include "engine/store/prefs_store.h"
#include "engine/store/settings_file.h"
#include "frame_capture.h"

namespace {

using namespace std::chrono_literals;
using engine::ChildProcess;
using fixtures::Ended;
using fixtures::PrivateDisplay;
using fixtures::ReadFile;
using Args = std::vector<std::string>;

constexpr const char* kTitle = "Bread Shop";
// How long the game may take for what a test waits on (a frame, a window, an exit) before the
// test gives up: far beyond what it takes on a loaded machine, so only a game that stopped
// fails it. Nothing in these tests waits for time to pass.
constexpr auto kPatience = 120s;
// Frames a held key or drag walks for: two seconds at the frame rate cap, whatever the machine.
constexpr long kWalkFrames = 120;

class WindowLoopTest : public ::testing::Test {
protected:
    explicit WindowLoopTest(const std::string& screen = "1280x1024x24") : display(screen) {}

    void SetUp() override {
        ASSERT_TRUE(display.Ready()) << "Xvfb could not start a display";
        std::filesystem::create_directory(folder / "runtime");
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    }

    // The game on this test's display, with every user folder (settings, saves, the display
    // hint, state, the runtime folder) in the test's own folder, so no run sees another's.
    std::unique_ptr<ChildProcess> Start(const Args& arguments) {
        Args command{"--scene", scenePath};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return StartCommand(command);
    }
    // The same for a command line of its own (`replay` names no scene).
    std::unique_ptr<ChildProcess> StartCommand(const Args& arguments) {
        engine::ChildOptions options;
        options.output = log;
        options.environment = {{"DISPLAY", display.Name()}};
        if (!fixtures::GamePreload().empty())
            options.environment.emplace_back("LD_PRELOAD", fixtures::GamePreload());
        options.environment.insert(options.environment.end(), extraEnvironment.begin(),
                                   extraEnvironment.end());
        for (const auto& [variable, name] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                             {"XDG_DATA_HOME", "data"},
                                             {"XDG_CACHE_HOME", "cache"},
                                             {"XDG_STATE_HOME", "state"},
                                             {"XDG_RUNTIME_DIR", "runtime"}})
            options.environment.emplace_back(variable, (folder / name).string());
        Args command{BREADSHOP_APP};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return fixtures::StartChild(command, options, fileSizeLimit);
    }
    // Runs a command line of the game to its end; how it ended.
    std::string RunToEnd(const Args& arguments) { return Ended(StartCommand(arguments)->Wait(kPatience)); }

    // Starts the game recording its input to `recording`, waits for its first frame and its
    // window, and gives it the keyboard. From the first frame on the window is the one that
    // stays: the recording is written by the loop that draws in it.
    unsigned long StartWindow(std::unique_ptr<ChildProcess>& app, Args arguments) {
        std::filesystem::remove(recording);
        recorded.clear();
        recordedBytes = 0;
        arguments.insert(arguments.end(), {"--record", recording.string()});
        app = Start(arguments);
        game = app.get();
        if (WaitForFrames(1, AnyFrame, 0) == 0) return 0;
        const unsigned long window = display.WaitForWindow(app->Pid(), kTitle, kPatience);
        EXPECT_NE(window, 0u) << "no window came up (" << fixtures::Describe(*app) << "):\n"
                              << ReadFile(log) << "windows on the display: "
                              << display.Xdotool({"search", "--name", "."}).value_or("(xdotool failed)");
        if (window != 0) {
            EXPECT_TRUE(display.Xdotool({"windowfocus", "--sync", std::to_string(window)}));
        }
        return window;
    }

    void Xdo(const Args& arguments) {
        EXPECT_TRUE(display.Xdotool(arguments)) << "xdotool " << ::testing::PrintToString(arguments);
    }

    // The frame lines of the recording as far as the game has written them (it writes whole
    // lines, one a frame the shop stepped; paused frames are not among them).
    const std::vector<nlohmann::json>& RecordedFrames() {
        const std::string text = ReadFile(recording);
        for (size_t end; (end = text.find('\n', recordedBytes)) != std::string::npos;
             recordedBytes = end + 1) {
            nlohmann::json line =
                nlohmann::json::parse(text.substr(recordedBytes, end - recordedBytes), nullptr, false);
            if (line.contains("frame")) recorded.push_back(std::move(line));
        }
        return recorded;
    }
    long Frames() { return static_cast<long>(RecordedFrames().size()); }

    // Waits until `count` frames from frame `from` on (from now on when negative: take it before
    // the input that is to show) have been stepped and passed `test`; returns the frames recorded
    // then. A game that ends, or steps nothing for the whole patience, fails the test.
    long WaitForFrames(long count, const std::function<bool(const nlohmann::json&)>& test = AnyFrame,
                       long from = -1) {
        if (from < 0) from = Frames();
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        long passed = 0;
        for (size_t seen = static_cast<size_t>(from);;) {
            const std::vector<nlohmann::json>& frames = RecordedFrames();
            for (; seen < frames.size(); ++seen) passed += test(frames[seen]) ? 1 : 0;
            if (passed >= count) return static_cast<long>(frames.size());
            if (game != nullptr && game->Wait(0ms)) break;
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << passed << " of " << count << " frames came ("
                      << (game ? fixtures::Describe(*game) : "") << "):\n"
                      << ReadFile(log);
        return static_cast<long>(recorded.size());
    }

    static bool AnyFrame(const nlohmann::json&) { return true; }
    // A frame whose stick read `reading` (keys give whole steps; a drag is near enough).
    static std::function<bool(const nlohmann::json&)> Reads(glm::vec2 reading) {
        return [reading](const nlohmann::json& frame) {
            const nlohmann::json stick = frame.value("stick", nlohmann::json::array({0, 0}));
            return glm::distance(glm::vec2(stick[0].get<float>(), stick[1].get<float>()), reading) < 0.1f;
        };
    }
    // A frame that handed the UI the menu command `name` ("up", "submit", "cancel", ...).
    static std::function<bool(const nlohmann::json&)> Commands(const std::string& name) {
        return [name](const nlohmann::json& frame) {
            for (const nlohmann::json& edge : frame.value("ui", nlohmann::json::array()))
                if (edge.value("command", "") == name) return true;
            return false;
        };
    }
    // A frame that handed the UI a press (`down`) or a release of the pointer.
    static std::function<bool(const nlohmann::json&)> Presses(bool down) {
        return [down](const nlohmann::json& frame) {
            for (const nlohmann::json& edge : frame.value("ui", nlohmann::json::array()))
                if (edge.contains("down") && edge["down"] == down) return true;
            return false;
        };
    }

    // Drags the left button from one window point along to another in steps, holds it there for
    // `frames` frames that read the stick as `reading`, and lets go.
    void Drag(unsigned long window, glm::ivec2 from, glm::ivec2 to, glm::vec2 reading, long frames) {
        auto moveTo = [&](Args& moves, glm::ivec2 p) {
            moves.insert(moves.end(), {"mousemove", "--window", std::to_string(window), std::to_string(p.x),
                                       std::to_string(p.y)});
        };
        Args moves;
        moveTo(moves, from);
        moves.insert(moves.end(), {"mousedown", "1"});
        for (int step = 1; step <= 4; ++step) moveTo(moves, from + (to - from) * step / 4);
        const long pressed = Frames();
        Xdo(moves);
        WaitForFrames(frames, Reads(reading), pressed);
        const long held = Frames();
        Xdo({"mouseup", "1"});
        WaitForFrames(1, Presses(false), held);
    }

    // Holds `key` down for `frames` frames that pass `test`, lets go and waits for a frame that
    // no longer reads it.
    void HoldKey(const std::string& key, long frames, const std::function<bool(const nlohmann::json&)>& test,
                 glm::vec2 reading) {
        const long pressed = Frames();
        Xdo({"keydown", key});
        WaitForFrames(frames, test, pressed);
        const long held = Frames();
        Xdo({"keyup", key});
        WaitForFrames(
            1, [reading](const nlohmann::json& frame) { return !Reads(reading)(frame); }, held);
    }
    // A key that steers: held for `frames` frames that read it as the stick's `reading`.
    void HoldKey(const std::string& key, long frames, glm::vec2 reading) {
        HoldKey(key, frames, Reads(reading), reading);
    }

    // Closes the window as its close box would and waits for a clean exit.
    void Close(ChildProcess& app, unsigned long window) {
        ASSERT_TRUE(display.RequestClose(window));
        ASSERT_EQ(Ended(app.Wait(kPatience)), "exit status 0") << ReadFile(log);
    }

    nlohmann::json Report() {
        nlohmann::json report = nlohmann::json::parse(ReadFile(reportPath), nullptr, false);
        EXPECT_FALSE(report.is_discarded()) << "no report at " << reportPath << ":\n" << ReadFile(log);
        return report;
    }

    glm::vec3 PlayerPosition() {
        const nlohmann::json report = Report();
        const nlohmann::json& p = report.is_discarded() ? nlohmann::json() : report["player"]["position"];
        EXPECT_TRUE(p.is_array() && p.size() == 3) << report.dump();
        if (!p.is_array() || p.size() != 3) return glm::vec3(NAN);
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }

    // The settings file as the game last wrote it once it passes `test`: the game writes it at
    // once when a setting changes, so it tells that the keys before have been handled.
    nlohmann::json WaitForSettings(const std::function<bool(const nlohmann::json&)>& test) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        nlohmann::json settings;
        while (std::chrono::steady_clock::now() < deadline) {
            settings = nlohmann::json::parse(ReadFile(settingsPath), nullptr, false);
            if (!settings.is_discarded() && test(settings)) return settings;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "the settings never came to pass: " << ReadFile(settingsPath) << "\n"
                      << ReadFile(log);
        return settings;
    }

    PrivateDisplay display;
    fixtures::TempFolder folder;
    // Variables set for the game, beside the display and the user folders.
    std::vector<std::pair<std::string, std::string>> extraEnvironment;
    unsigned long fileSizeLimit = 0;  // bytes the game may write to a file; 0: no limit
    std::string scenePath = BREADSHOP_TEST_DATA "/scenes/window_shop.json";
    const std::filesystem::path log = folder / "app.log";
    const std::string reportPath = (folder / "report.json").string();
    const std::filesystem::path settingsPath = folder / "config/breadshop/settings.json";
    // The input of the game StartWindow started, and what of it has been read so far.
    const std::filesystem::path recording = folder / "run.rec";
    ChildProcess* game = nullptr;
    std::vector<nlohmann::json> recorded;
    size_t recordedBytes = 0;
};

// The lines of a recording, parsed.
std::vector<nlohmann::json> RecordingLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::istringstream text(ReadFile(path));
    for (std::string line; std::getline(text, line);)
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

// What the save holds for `key` now, or -1: read from a copy, so the game that plays on it keeps
// its file to itself. A copy taken in the middle of a write may read as nothing yet.
int32_t SavedNow(const std::filesystem::path& save, const std::string& key) {
    const std::filesystem::path copy = save.parent_path() / ("copy-of-" + save.filename().string());
    for (const char* suffix : {"", "-wal"}) {
        std::filesystem::path from = save, to = copy;
        from += suffix;
        to += suffix;
        std::error_code ec;
        std::filesystem::remove(to, ec);
        std::filesystem::copy_file(from, to, ec);
    }
    try {
        return engine::PrefsStore::OpenFile(copy)->GetInt(key, -1);
    } catch (const std::exception&) {
        return -1;
    }
}

// A report without the fields that tell the wall-clock time, as text: equal reports are equal to
// the byte.
std::string Comparable(const std::filesystem::path& report) {
    nlohmann::json r = nlohmann::json::parse(ReadFile(report), nullptr, false);
    if (r.is_discarded()) return "no report at " + report.string();
    r.erase("wallSeconds");
    r.erase("frameMs");
    return r.dump(2);
}

// The fraction of pixels in a box whose colour passes `test`.
template <class Test>
double Share(const fixtures::Image& image, glm::ivec2 from, glm::ivec2 to, Test test) {
    long hits = 0, total = 0;
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x, ++total) hits += test(image.At(x, y));
    return total ? static_cast<double>(hits) / static_cast<double>(total) : 0.0;
}

TEST_F(WindowLoopTest, ScreenshotShowsTheSceneAndItsScreenUi) {
    const std::string shot = (folder / "shot.png").string();
    auto app = Start({"--memory", "--screenshot", shot, "--frames", "30"});
    ASSERT_EQ(Ended(app->Wait(kPatience)), "exit status 0") << ReadFile(log);
    std::optional<fixtures::Image> image = fixtures::LoadPng(shot);
    ASSERT_TRUE(image) << shot;
    ASSERT_EQ(image->width, 540);
    ASSERT_EQ(image->height, 960);

    std::set<int> colours;
    for (size_t i = 0; i + 2 < image->rgb.size(); i += 3)
        colours.insert((image->rgb[i] >> 3) << 10 | (image->rgb[i + 1] >> 3) << 5 | (image->rgb[i + 2] >> 3));
    EXPECT_GT(colours.size(), 200u) << "a flat or nearly blank frame";

    // Each station in its own colour where the follow camera puts it, the wooden floor between.
    auto red = [](glm::ivec3 c) { return c.x > c.y + 60 && c.x > c.z + 60; };
    auto blue = [](glm::ivec3 c) { return c.z > c.x + 60 && c.z > c.y + 20; };
    auto green = [](glm::ivec3 c) { return c.y > c.x + 40 && c.y > c.z + 40; };
    auto purple = [](glm::ivec3 c) { return c.z > c.y + 50 && c.x > c.y + 10; };
    auto wood = [](glm::ivec3 c) { return c.x > c.y + 40 && c.y > c.z + 20; };
    auto white = [](glm::ivec3 c) { return c.x > 225 && c.y > 225 && c.z > 225; };
    EXPECT_GT(Share(*image, {60, 170}, {150, 250}, red), 0.8) << "bread machine, top left";
    EXPECT_GT(Share(*image, {380, 195}, {490, 250}, blue), 0.8) << "counter, top right";
    EXPECT_GT(Share(*image, {30, 590}, {120, 670}, green), 0.8) << "table, bottom left";
    EXPECT_GT(Share(*image, {260, 400}, {280, 470}, purple), 0.8) << "player, in the middle";
    EXPECT_GT(Share(*image, {200, 700}, {340, 800}, wood), 0.9) << "floor";
    EXPECT_EQ(Share(*image, {200, 700}, {340, 800}, white), 0.0);
    // The wallet's label shows the starting grant in white over its dark panel.
    EXPECT_GT(Share(*image, {170, 30}, {370, 90}, white), 0.05) << "cash text";
    EXPECT_GT(Share(*image, {165, 28}, {185, 90}, [](glm::ivec3 c) { return c.x < 140 && c.y < 110; }), 0.8)
        << "cash panel";
}

// A screenshot that cannot be written in full fails the run with one line naming the file.
TEST_F(WindowLoopTest, ScreenshotThatCannotBeWrittenFailsTheRun) {
    auto app = Start({"--memory", "--screenshot", "/dev/full", "--frames", "2"});
    ASSERT_EQ(Ended(app->Wait(kPatience)), "exit status 1") << ReadFile(log);
    const std::string output = ReadFile(log);
    EXPECT_NE(output.find("screenshot /dev/full: cannot write: No space left on device"), std::string::npos)
        << output;
    size_t mentions = 0;
    for (size_t at = output.find("/dev/full"); at != std::string::npos; at = output.find("/dev/full", at + 1))
        ++mentions;
    EXPECT_EQ(mentions, 1u) << output;
}

// The first start finds out whether the display draws in software and keeps the finding in the
// cache folder; the next start asks for no multisampling and opens one window only.
TEST_F(WindowLoopTest, StartRemembersASoftwareRasteriserInTheCacheFolder) {
    const std::string shot = (folder / "shot.png").string();
    const Args start{"--save", (folder / "save.db").string(), "--screenshot", shot, "--frames", "1"};
    ASSERT_EQ(Ended(Start(start)->Wait(kPatience)), "exit status 0") << ReadFile(log);
    const std::string hint = ReadFile(folder / "cache/breadshop/display");
    ASSERT_TRUE(hint == "software\n" || hint == "hardware\n") << "hint: \"" << hint << "\"";
    if (hint != "software\n") GTEST_SKIP() << "the display draws in hardware; nothing to remember";
    EXPECT_NE(ReadFile(log).find("software renderer, multisampling off"), std::string::npos) << ReadFile(log);

    ASSERT_EQ(Ended(Start(start)->Wait(kPatience)), "exit status 0") << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("software renderer, multisampling off"), std::string::npos)
        << "the second start asked for multisampling again:\n"
        << ReadFile(log);
}

TEST_F(WindowLoopTest, HoldingWThenDraggingMovesThePlayer) {
    std::unique_ptr<ChildProcess> app;
    const unsigned long window = StartWindow(app, {"--memory", "--report", reportPath});
    ASSERT_NE(window, 0u);
    HoldKey("w", kWalkFrames, {0, 1});
    // A drag to the right from the middle of the floor: the stick turns the player to +x.
    Drag(window, {270, 520}, {400, 520}, {1, 0}, kWalkFrames);
    Close(*app, window);

    const glm::vec3 p = PlayerPosition();
    EXPECT_GT(p.z, 2.0f) << "w walks forward, up the screen";
    EXPECT_GT(p.x, 2.0f) << "the drag to the right walks to +x";
    const nlohmann::json report = Report();
    EXPECT_GT(report["frames"].get<long>(), 60);
    EXPECT_GT(report["frameMs"]["median"].get<double>(), 0.0);
    EXPECT_GE(report["frameMs"]["p95"].get<double>(), report["frameMs"]["median"].get<double>());
    EXPECT_EQ(report["loggedErrors"], 0) << ReadFile(log);
}

TEST_F(WindowLoopTest, PauseMenuHoldsTheShopAndRemembersSettings) {
    std::unique_ptr<ChildProcess> app;
    const unsigned long window =
        StartWindow(app, {"--save", (folder / "save.db").string(), "--report", reportPath});
    ASSERT_NE(window, 0u);
    // Paused, with w held: the settings the menu writes at once tell when each key was handled,
    // and the sound switched off, on and off again spans the frames the paused shop is drawn.
    Xdo({"key", "Escape", "keydown", "w", "key", "Down", "Return"});  // "Sound: on" becomes off
    WaitForSettings([](const nlohmann::json& s) { return s.value("sound", true) == false; });
    const long paused = Frames();
    Xdo({"key", "Return"});
    WaitForSettings([](const nlohmann::json& s) { return s.value("sound", false) == true; });
    Xdo({"key", "Return"});
    WaitForSettings([](const nlohmann::json& s) { return s.value("sound", true) == false; });
    EXPECT_EQ(Frames(), paused) << "the shop stepped while paused";
    Xdo({"keyup", "w", "key", "Escape"});
    // Back in play, a press that lands on the button does not start the stick (it would walk
    // the player left), while keys walk again.
    Drag(window, {270, 870}, {130, 870}, {0, 0}, kWalkFrames / 2);
    HoldKey("d", kWalkFrames / 2, {1, 0});
    Xdo({"key", "F11"});
    WaitForSettings([](const nlohmann::json& s) { return s.value("fullscreen", false); });
    Close(*app, window);

    const glm::vec3 p = PlayerPosition();
    EXPECT_GT(p.x, 1.0f) << "only d moved the player";
    EXPECT_LT(std::abs(p.z), 1.0f) << "w while paused did not";
    for (const nlohmann::json& frame : RecordedFrames())
        EXPECT_FALSE(Reads({0, 1})(frame)) << "a frame read the w held in the pause: " << frame.dump();
    const nlohmann::json settings =
        nlohmann::json::parse(ReadFile(folder / "config/breadshop/settings.json"), nullptr, false);
    EXPECT_EQ(settings, (nlohmann::json{{"sound", false},
                                        {"haptics", true},
                                        {"fullscreen", true},
                                        {"music", true},
                                        {"musicVolume", engine::PlayerSettings{}.musicVolume}}))
        << ReadFile(log);
}

// With --memory the shipped shop leaves nothing on disk in any of the player's folders: no
// save, no settings though the player changes them, no display hint, no SDK event log.
TEST_F(WindowLoopTest, AMemoryGameWritesNoFileWhateverThePlayerChanges) {
    scenePath = BREADSHOP_ASSETS_DIR "/scenes/shop.json";
    const std::vector<std::string> watched{"home", "data", "config", "cache", "state"};
    for (const std::string& name : watched) std::filesystem::create_directory(folder / name);
    // The GL driver's shader cache is the driver's own, kept whatever the game asks.
    extraEnvironment = {{"HOME", (folder / "home").string()}, {"MESA_SHADER_CACHE_DISABLE", "true"}};
    std::unique_ptr<ChildProcess> app;
    const unsigned long window = StartWindow(app, {"--memory"});
    ASSERT_NE(window, 0u);
    HoldKey("w", kWalkFrames / 4, {0, 1});
    Xdo({"key", "Escape"});
    Xdo({"key", "Down", "Return"});  // sound off
    Xdo({"key", "Escape"});
    Xdo({"key", "F11"});
    // Handled in order, the keys are all behind the game once it steps again.
    WaitForFrames(kWalkFrames / 4);
    Close(*app, window);
    for (const std::string& name : watched) {
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / name))
            if (!entry.is_directory()) written.push_back(entry.path().string());
        EXPECT_EQ(written, std::vector<std::string>{}) << ReadFile(log);
    }
}

// The player starts in an office, whose sheet holds them still. Escape, or an arrow onto the
// close button and Return, close the sheet (not the pause menu: w walks right after), and the
// arrows pressed while it is open walk nobody.
TEST_F(WindowLoopTest, KeysCloseAnOfficeSheetInsteadOfPausingAndThenTheBakerWalks) {
    struct Case {
        const char* name;
        // Each key with the command the sheet hears from it.
        std::vector<std::pair<const char*, const char*>> keys;
        bool walks;
    };
    const Case cases[] = {
        {"nothing closes it", {}, false},
        {"Escape", {{"Escape", "cancel"}}, true},
        {"up to the close button and Return", {{"Up", "up"}, {"Return", "submit"}}, true},
    };
    scenePath = BREADSHOP_TEST_DATA "/scenes/window_office.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ChildProcess> app;
        const unsigned long window = StartWindow(app, {"--memory", "--report", reportPath});
        ASSERT_NE(window, 0u);
        WaitForFrames(30);  // the baker walks into the office, and its sheet opens
        // Shows the focus on the price button, and walks nobody while held.
        const long before = Frames();
        Xdo({"keydown", "Left"});
        WaitForFrames(1, Commands("left"), before);
        WaitForFrames(kWalkFrames / 4);
        Xdo({"keyup", "Left"});
        for (const auto& [key, command] : c.keys) {
            const long pressed = Frames();
            Xdo({"key", key});
            WaitForFrames(1, Commands(command), pressed);
        }
        HoldKey("w", kWalkFrames / 2, {0, 1});
        Close(*app, window);
        const glm::vec3 p = PlayerPosition();
        if (c.walks)
            EXPECT_GT(p.z, 1.0f) << "the sheet stayed open or the game paused";
        else
            EXPECT_LT(glm::length(p), 0.2f) << "the open sheet let the player walk";
    }
}

TEST_F(WindowLoopTest, ResetProgressAsksFirstAndKeepsTheOldSave) {
    const std::filesystem::path save = folder / "save.db";
    {
        auto store = engine::PrefsStore::OpenFile(save);  // an earlier game, grant long spent
        store->SetInt("TotalCash", 999);
        store->SetInt("Added", 1);
    }
    std::unique_ptr<ChildProcess> app;
    const unsigned long window = StartWindow(app, {"--save", save.string(), "--report", reportPath});
    ASSERT_NE(window, 0u);
    auto keptAside = [&] {
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (const std::string name = entry.path().filename().string();
                name.rfind("save.db.old-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm"))
                kept.push_back(entry.path());
        return kept;
    };
    // F11 switches the window and writes the settings at once, whatever the menu shows: once
    // they say so, the keys before it have been handled.
    Xdo({"key", "Escape", "Down", "Down", "Down", "Down", "Down", "Return",
         "F11"});  // "Reset progress" asks, "No" highlighted
    WaitForSettings([](const nlohmann::json& s) { return s.value("fullscreen", false); });
    EXPECT_TRUE(keptAside().empty()) << "reset before the question was answered";
    Xdo({"key", "Return", "F11"});  // no: back to the menu
    WaitForSettings([](const nlohmann::json& s) { return !s.value("fullscreen", true); });
    EXPECT_TRUE(keptAside().empty()) << "reset on no";
    const long asked = Frames();
    Xdo({"key", "Return", "Right", "Return"});  // asked again: yes
    WaitForFrames(
        1, [](const nlohmann::json& frame) { return frame.contains("reset"); }, asked);
    Close(*app, window);

    EXPECT_EQ(Report()["cash"], 150) << "the fresh shop got its starting grant again";
    const std::vector<std::filesystem::path> kept = keptAside();
    ASSERT_EQ(kept.size(), 1u) << "one reset, one save kept aside";
    EXPECT_EQ(engine::PrefsStore::OpenFile(kept[0])->GetInt("TotalCash", -1), 999);
    EXPECT_EQ(engine::PrefsStore::OpenFile(save)->GetInt("TotalCash", -1), 150);
}

TEST_F(WindowLoopTest, ClosingOrSignallingEndsCleanlyWithProgressSaved) {
    struct Case {
        const char* name;
        int signal;  // 0: the window's close request
    };
    for (const Case& c : {Case{"close request", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path save = folder / (std::string("save-") + c.name + ".db");
        std::filesystem::remove(reportPath);
        std::unique_ptr<ChildProcess> app;
        const unsigned long window = StartWindow(app, {"--save", save.string(), "--report", reportPath});
        ASSERT_NE(window, 0u);
        if (c.signal == 0) {
            Close(*app, window);
        } else {
            app->Signal(c.signal);
            ASSERT_EQ(Ended(app->Wait(kPatience)), "exit status 0") << ReadFile(log);
        }
        EXPECT_EQ(Report()["cash"], 150);
        EXPECT_EQ(engine::PrefsStore::OpenFile(save)->GetInt("TotalCash", -1), 150);
    }
}

// A game killed without warning keeps what its frames wrote: the loop hands every frame to the
// store's flusher.
TEST_F(WindowLoopTest, AKilledGameKeepsWhatItsFramesWrote) {
    const std::filesystem::path save = folder / "save.db";
    std::unique_ptr<ChildProcess> app;
    const unsigned long window = StartWindow(app, {"--save", save.string(), "--report", reportPath});
    ASSERT_NE(window, 0u);
    // The first frame's grant reaches the file while the game plays on.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (SavedNow(save, "TotalCash") != 150 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Ended(app->Wait(0ms)), "still running") << "the game ended before it was killed";
    app->Signal(SIGKILL);
    const std::optional<engine::ChildExit> killed = app->Wait(kPatience);
    EXPECT_TRUE(killed && killed->signal == SIGKILL) << Ended(killed);
    EXPECT_EQ(engine::PrefsStore::OpenFile(save)->GetInt("TotalCash", -1), 150) << ReadFile(log);
}

// Keys, a drag on the stick, moves of the pointer alone and a pause, recorded in the window: the
// headless replay is the same run. The baker starts in an office: w held while its sheet is open
// walks nobody, and walks in the very frame Escape closes the sheet.
TEST_F(WindowLoopTest, AWindowSessionRecordedReplaysHeadlessToTheSameReport) {
    scenePath = BREADSHOP_TEST_DATA "/scenes/window_office.json";
    std::unique_ptr<ChildProcess> app;
    const unsigned long window = StartWindow(app, {"--memory", "--report", reportPath});
    ASSERT_NE(window, 0u);
    WaitForFrames(30);
    long before = Frames();
    Xdo({"keydown", "w"});
    WaitForFrames(10, Reads({0, 1}), before);
    before = Frames();
    Xdo({"key", "Escape"});
    WaitForFrames(1, Commands("cancel"), before);
    WaitForFrames(30);
    Xdo({"keyup", "w"});
    const std::string id = std::to_string(window);
    Xdo({"mousemove", "--window", id, "100", "300", "mousemove", "--window", id, "420", "640", "mousemove",
         "--window", id, "200", "800"});
    WaitForFrames(10);
    Drag(window, {270, 520}, {400, 520}, {1, 0}, 30);
    Xdo({"key", "Escape", "keydown", "d", "keyup", "d", "key", "Escape"});  // paused: nothing steps
    WaitForFrames(40);
    Close(*app, window);

    const glm::vec3 p = PlayerPosition();
    EXPECT_GT(p.z, 1.0f) << "w walked the baker out of the office";
    EXPECT_GT(p.x, 1.0f) << "the drag to the right walked to +x";

    const std::vector<nlohmann::json> lines = RecordingLines(recording);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front()["source"], "window");
    EXPECT_EQ(lines[1]["screen"], nlohmann::json({540, 960})) << "the size the shop was laid out for";
    EXPECT_EQ(lines.back()["frames"], Report()["frames"]);
    std::vector<nlohmann::json> presses;
    bool walkedAsTheSheetClosed = false, dragged = false;
    for (const nlohmann::json& line : lines) {
        const nlohmann::json stick = line.value("stick", nlohmann::json::array({0, 0}));
        for (const nlohmann::json& edge : line.value("ui", nlohmann::json::array())) {
            if (edge.contains("command"))
                walkedAsTheSheetClosed = edge["command"] == "cancel" && stick == nlohmann::json({0, 1});
            else
                presses.push_back(edge);
        }
        dragged = dragged || stick[0].get<float>() > 0.9f;
    }
    EXPECT_TRUE(walkedAsTheSheetClosed) << "the frame that closed the sheet read w";
    EXPECT_TRUE(dragged) << "the drag is recorded as the stick's reading";
    // The pointer's moves alone changed nothing: only the drag's press and release are there.
    EXPECT_EQ(presses, (std::vector<nlohmann::json>{{{"down", true}, {"at", {270, 520}}},
                                                    {{"down", false}, {"at", {400, 520}}}}));

    const std::filesystem::path replayed = folder / "replayed.json";
    ASSERT_EQ(RunToEnd({"replay", recording.string(), "--report", replayed.string()}), "exit status 0")
        << ReadFile(log);
    EXPECT_EQ(Comparable(replayed), Comparable(reportPath));
}

// The autoplay player plays in the window and the progress is reset part way: the headless
// replay and the replay in a window both play the run again, the reset where it was.
TEST_F(WindowLoopTest, ABotSessionThatResetsItsProgressReplaysBothWays) {
    scenePath = BREADSHOP_ASSETS_DIR "/scenes/shop.json";
    std::unique_ptr<ChildProcess> app;
    const unsigned long window = StartWindow(app, {"--memory", "--bot", "--report", reportPath});
    ASSERT_NE(window, 0u);
    WaitForFrames(60);
    const long before = Frames();
    Xdo({"key", "Escape", "Down", "Down", "Down", "Down", "Down", "Return", "Right", "Return"});
    WaitForFrames(
        1, [](const nlohmann::json& frame) { return frame.contains("reset"); }, before);
    WaitForFrames(60);
    Close(*app, window);

    const std::vector<nlohmann::json> lines = RecordingLines(recording);
    auto isReset = [](const nlohmann::json& l) { return l.contains("reset"); };
    const auto reset = std::find_if(lines.begin(), lines.end(), isReset);
    ASSERT_NE(reset, lines.end());
    EXPECT_TRUE(reset->contains("screen")) << "the new shop is laid out afresh";
    EXPECT_EQ(std::count_if(reset + 1, lines.end(), isReset), 0);
    ASSERT_TRUE(lines.back().contains("bot")) << lines.back().dump();
    EXPECT_GT(glm::length(PlayerPosition()), 0.5f) << "the player walked after the reset";

    const std::filesystem::path headless = folder / "headless.json";
    ASSERT_EQ(RunToEnd({"replay", recording.string(), "--report", headless.string()}), "exit status 0")
        << ReadFile(log);
    EXPECT_EQ(Comparable(headless), Comparable(reportPath));
    const std::filesystem::path windowed = folder / "windowed.json";
    ASSERT_EQ(RunToEnd({"replay", recording.string(), "--window", "--report", windowed.string()}),
              "exit status 0")
        << ReadFile(log);
    EXPECT_EQ(Comparable(windowed), Comparable(reportPath));
}

// A run recorded headless and played in a window (to watch it) is the headless run.
TEST_F(WindowLoopTest, AHeadlessRecordingReplayedInAWindowGivesTheHeadlessReport) {
    scenePath = BREADSHOP_ASSETS_DIR "/scenes/shop.json";
    const std::filesystem::path recorded = folder / "recorded.json";
    ASSERT_EQ(RunToEnd({"sim", "--bot", "--memory", "--seconds", "2", "--seed", "3", "--scene", scenePath,
                        "--record", recording.string(), "--report", recorded.string()}),
              "exit status 0")
        << ReadFile(log);
    const std::filesystem::path windowed = folder / "windowed.json";
    ASSERT_EQ(RunToEnd({"replay", recording.string(), "--window", "--report", windowed.string()}),
              "exit status 0")
        << ReadFile(log);
    EXPECT_EQ(Comparable(windowed), Comparable(recorded));
    EXPECT_NE(ReadFile(recording).find("\"stick\""), std::string::npos) << "the player steered";
}

// The scene loads beside the opening window: a broken one still ends the game as bad input,
// naming the file, and leaves no window behind.
TEST_F(WindowLoopTest, ABrokenSceneEndsTheGameNamingTheFile) {
    scenePath = (folder / "broken.json").string();
    std::ofstream(scenePath) << "{\"objects\": [";
    EXPECT_EQ(Ended(Start({"--save", (folder / "save.db").string()})->Wait(kPatience)), "exit status 2")
        << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("broken.json"), std::string::npos) << ReadFile(log);
    EXPECT_EQ(display.Xdotool({"search", "--name", "."}), std::nullopt) << "a window was left on the display";
}

// A second game on a save some other game plays is refused before a window opens, with one
// line naming the save; the first plays on.
TEST_F(WindowLoopTest, ASaveAnotherGameHoldsIsRefusedBeforeAWindowOpens) {
    const std::string save = (folder / "save.db").string();
    // Its first state logged, the holder has the save open.
    const std::filesystem::path states = folder / "states.log";
    std::unique_ptr<ChildProcess> holder =
        StartCommand({"sim", "--seconds", "10000000", "--save", save, "--report", "/dev/null", "--state-log",
                      states.string()});
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (ReadFile(states).find('\n') == std::string::npos && !holder->Wait(0ms) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(ReadFile(states).find('\n'), std::string::npos) << ReadFile(log);
    const std::filesystem::path holderLog = folder / "holder.log";
    std::filesystem::rename(log, holderLog);
    auto second = Start({"--save", save});
    EXPECT_EQ(Ended(second->Wait(kPatience)), "exit status 1") << ReadFile(log);
    const std::string output = ReadFile(log);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("cannot open save file " + save + ": another game has it open"), std::string::npos)
        << output;
    EXPECT_EQ(display.Xdotool({"search", "--name", "."}), std::nullopt) << "a window was left on the display";
    holder->Signal(SIGTERM);
    EXPECT_EQ(Ended(holder->Wait(kPatience)), "exit status 0") << ReadFile(holderLog);
}

// A disk that fills up under play: the window says so once, and quitting says since when
// progress is not saved and ends with 4, never 0.
TEST_F(WindowLoopTest, ADiskThatFillsUpIsShownOnceAndTheQuitEndsWithFour) {
    // Ignored here, ignored in the game: past the limit writes fail instead of killing it.
    signal(SIGXFSZ, SIG_IGN);
    fileSizeLimit = 33000;
    scenePath = BREADSHOP_ASSETS_DIR "/scenes/shop.json";
    auto app = Start({"--save", (folder / "save.db").string(), "--bot", "--report", reportPath});
    // The bot plays until the window says the save is failing, and the player then quits.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (ReadFile(log).find("is not saved: the disk may be full") == std::string::npos && !app->Wait(0ms) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    app->Signal(SIGTERM);
    const std::string status = Ended(app->Wait(kPatience));
    signal(SIGXFSZ, SIG_DFL);
    const std::string output = ReadFile(log);
    EXPECT_EQ(status, "exit status 4") << output;
    auto count = [&](const std::string& part) {
        int n = 0;
        for (size_t at = output.find(part); at != std::string::npos; at = output.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("cannot write save file"), 1) << output;
    EXPECT_EQ(count("is not saved: the disk may be full"), 1) << output;
    EXPECT_EQ(count("breadshop: progress since "), 1) << output;
    EXPECT_EQ(count("not saved: cannot write"), 1) << output;
}

}  // namespace

// A laptop's screen, smaller than the portrait window the game asks for by default.
class SmallScreenTest : public WindowLoopTest {
protected:
    SmallScreenTest() : WindowLoopTest("1280x720x24") {}

    struct Geometry {
        glm::ivec2 position{-1};
        glm::ivec2 size{0};
    };
    Geometry GeometryOf(unsigned long window) {
        Geometry g;
        const std::optional<std::string> shell =
            display.Xdotool({"getwindowgeometry", "--shell", std::to_string(window)});
        EXPECT_TRUE(shell);
        std::istringstream lines(shell.value_or(""));
        for (std::string line; std::getline(lines, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (name == "X") g.position.x = value;
            if (name == "Y") g.position.y = value;
            if (name == "WIDTH") g.size.x = value;
            if (name == "HEIGHT") g.size.y = value;
        }
        return g;
    }
    static void ExpectInsideTheScreen(const Geometry& g) {
        EXPECT_GE(g.position.x, 0);
        EXPECT_GE(g.position.y, 0);
        EXPECT_LE(g.position.x + g.size.x, 1280);
        EXPECT_LE(g.position.y + g.size.y, 720);
        EXPECT_GT(g.size.x, 0);
    }
};

TEST_F(SmallScreenTest, AFirstLaunchOpensWhollyInsideTheScreen) {
    std::unique_ptr<ChildProcess> app;
    const unsigned long window = StartWindow(app, {"--memory"});
    ASSERT_NE(window, 0u);
    const Geometry g = GeometryOf(window);
    ExpectInsideTheScreen(g);
    EXPECT_EQ(g.size.y, 720) << "the portrait window, as tall as the screen lets it be";
    EXPECT_NEAR(static_cast<double>(g.size.x) / g.size.y, 540.0 / 960.0, 0.01);
    EXPECT_NEAR(g.position.x + g.size.x / 2, 640, 1) << "centred";
    Close(*app, window);
    EXPECT_FALSE(std::filesystem::exists(folder / "config/breadshop/settings.json"))
        << "--memory writes none";
}

TEST_F(SmallScreenTest, ARememberedPlaceIsRestoredWhereItFitsAndScaledDownWhereItDoesNot) {
    const std::filesystem::path& settings = settingsPath;
    std::filesystem::create_directories(settings.parent_path());
    const auto remember = [&](int x, int y, int width, int height) {
        std::ofstream(settings)
            << nlohmann::json{{"window",
                               {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"display", 0}}}}
                   .dump();
    };
    const Args save{"--save", (folder / "save.db").string()};

    // Saved on a taller screen: too tall for this one.
    remember(100, 50, 1000, 1800);
    std::unique_ptr<ChildProcess> app;
    unsigned long window = StartWindow(app, save);
    ASSERT_NE(window, 0u);
    Geometry g = GeometryOf(window);
    ExpectInsideTheScreen(g);
    EXPECT_EQ(g.size, glm::ivec2(400, 720)) << "scaled down, keeping its shape";
    Close(*app, window);
    nlohmann::json saved = nlohmann::json::parse(ReadFile(settings), nullptr, false);
    EXPECT_EQ(saved["window"]["height"], 720) << saved.dump();
    EXPECT_EQ(saved["window"]["width"], 400) << saved.dump();

    // One that fits stays where it was left.
    remember(30, 40, 500, 400);
    window = StartWindow(app, save);
    ASSERT_NE(window, 0u);
    g = GeometryOf(window);
    EXPECT_EQ(g.position, glm::ivec2(30, 40));
    EXPECT_EQ(g.size, glm::ivec2(500, 400));
    Close(*app, window);
}
