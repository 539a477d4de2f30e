#include "engine/sdk/sdk_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/sdk/publisher_sdk.h"
#include "engine/sdk/sdk_pump.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// A folder of its own for each test, removed afterwards.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep apart tests that run at the same time in separate
        // processes.
        path = std::filesystem::temp_directory_path() /
               ("breadshop-sdk-" + std::to_string(getpid()) + "-" + test->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The event part of a log line, after checking its UTC time stamp.
std::vector<std::string> Events(const std::vector<std::string>& lines) {
    static const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (.+))");
    std::vector<std::string> events;
    for (const std::string& line : lines) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, stamped)) << line;
        // Without a match m is empty, so the whole line is kept and shows up in the caller's
        // comparison too.
        events.push_back(m.size() > 1 ? m[1].str() : line);
    }
    return events;
}

TEST(SdkApp, ListenerAddedBeforeInitializeRunsOnceOnTheNextTickAndEventsAreLoggedInOrder) {
    TempFolder folder;
    const auto file = folder.path / "nested" / "sdk-events.log";  // folders are made as needed
    SdkApp app(file);
    int ready = 0;
    // The listener reports a level start from inside its own callback, so the expected order also
    // shows that ready is logged before the listeners run.
    PublisherSdk::AddReadyListener(app, [&] {
        ++ready;
        PublisherSdk::NotifyLevelStart(app, 0, {});
    });
    PublisherSdk::Initialize(app);
    EXPECT_EQ(ready, 0);  // never inside Initialize
    EXPECT_TRUE(app.IsInitialized());
    EXPECT_FALSE(app.IsReady());

    app.Tick();
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(app.IsReady());
    app.Tick();
    app.Tick();
    EXPECT_EQ(ready, 1);

    EXPECT_THAT(app.Events(), ElementsAre("initialize", "ready", "level_start level=0"));
    EXPECT_THAT(Events(ReadLines(file)), ElementsAre("initialize", "ready", "level_start level=0"));

    // A second launch appends.
    SdkApp again(file);
    PublisherSdk::Initialize(again);
    // Three lines from the first app and one from this Initialize make 4; without a Tick no second
    // ready is logged.
    EXPECT_EQ(ReadLines(file).size(), 4u);
}

// Launch after launch the log would grow for good: it keeps the newest kMaxLogLines lines.
TEST(SdkApp, TheLogKeepsOnlyItsNewestLines) {
    TempFolder folder;
    const auto file = folder.path / "sdk-events.log";
    const size_t cap = SdkApp::kMaxLogLines;
    {
        std::ofstream old(file);
        for (size_t i = 0; i < cap + 700; ++i) old << "2026-12-31T00:00:00Z old " << i << "\n";
    }
    SdkApp app(file);
    PublisherSdk::AddReadyListener(app, [&] { PublisherSdk::NotifyLevelStart(app, 0, {}); });
    PublisherSdk::Initialize(app);
    app.Tick();
    const std::vector<std::string> events = Events(ReadLines(file));
    ASSERT_EQ(events.size(), cap);
    EXPECT_EQ(events.front(), "old " + std::to_string(700 + 3));
    EXPECT_THAT(std::vector<std::string>(events.end() - 3, events.end()),
                ElementsAre("initialize", "ready", "level_start level=0"));
    // At the cap, each event still comes in and the oldest goes.
    PublisherSdk::NotifyLevelStart(app, 4, {});
    const std::vector<std::string> after = Events(ReadLines(file));
    ASSERT_EQ(after.size(), cap);
    EXPECT_EQ(after.front(), "old " + std::to_string(700 + 4));
    EXPECT_EQ(after.back(), "level_start level=4");
}

TEST(SdkApp, LateListenersCompletionsAndFailingCallbacksRunOnLaterTicks) {
    SdkApp app;
    app.DisableLogFile();
    std::vector<std::string> order;
    PublisherSdk::AddReadyListener(app, [] { throw std::runtime_error("listener broke"); });
    PublisherSdk::AddReadyListener(app, [&] { order.push_back("second listener"); });
    PublisherSdk::Initialize(app);

    Log::Capture log;
    // The capture began after the first Initialize, so the one warning belongs to this repeated
    // call, which adds no second initialize event.
    PublisherSdk::Initialize(app);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    app.Tick();
    EXPECT_TRUE(log.Contains("listener broke"));
    EXPECT_THAT(order, ElementsAre("second listener"));

    PublisherSdk::AddReadyListener(app, [&] { order.push_back("late listener"); });
    // 1 << 40 is 1099511627776, past the 32-bit range; a level number cut to 32 bits would be
    // logged as 0.
    PublisherSdk::NotifyLevelStart(app, int64_t{1} << 40, [&] { order.push_back("completion"); });
    EXPECT_EQ(order.size(), 1u);
    app.Tick();
    EXPECT_THAT(order, ElementsAre("second listener", "late listener", "completion"));
    EXPECT_EQ(app.Events().back(), "level_start level=1099511627776");
    EXPECT_THAT(app.Events(), ElementsAre("initialize", "ready", "level_start level=1099511627776"));
}

TEST(SdkApp, UnwritableLogWarnsOnceAndPlayGoesOn) {
    TempFolder folder;
    const auto blocker = folder.path / "a-file";
    std::ofstream(blocker) << "not a folder";
    SdkApp app(blocker / "sdk-events.log");  // its folder would have to be inside a file

    Log::Capture log;
    bool ready = false;
    PublisherSdk::AddReadyListener(app, [&] {
        ready = true;
        PublisherSdk::NotifyLevelStart(app, 0, {});
    });
    PublisherSdk::Initialize(app);
    app.Tick();
    EXPECT_TRUE(ready);
    // Three events fail to reach the file, but one warning covers them.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("a-file"));
    EXPECT_THAT(app.Events(), ElementsAre("initialize", "ready", "level_start level=0"));

    // A path that works again is used again.
    app.SetLogPath(folder.path / "sdk-events.log");
    // The new file gets the events that follow the path change; the three earlier ones are not
    // written again.
    PublisherSdk::NotifyLevelStart(app, 2, {});
    EXPECT_THAT(Events(ReadLines(folder.path / "sdk-events.log")), ElementsAre("level_start level=2"));
}

TEST(SdkApp, DefaultLogPathFollowsTheUserDataFolder) {
    struct Env {
        const char* name;
        std::optional<std::string> saved;
        explicit Env(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) saved = v;
        }
        // A variable that was unset must be unset again, not set to an empty text; the optional
        // tells the two apart.
        ~Env() { saved ? setenv(name, saved->c_str(), 1) : unsetenv(name); }
    } xdg("XDG_DATA_HOME"), home("HOME");

    setenv("HOME", "/home/baker", 1);
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    };
    // An absolute XDG_DATA_HOME is used as it is; when it is unset or relative, the path starts at
    // .local/share under HOME.
    for (Case c : {Case{"/data", "/data/breadshop/sdk-events.log"},
                   Case{nullptr, "/home/baker/.local/share/breadshop/sdk-events.log"},
                   Case{"relative/data", "/home/baker/.local/share/breadshop/sdk-events.log"}}) {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(SdkApp::DefaultLogPath(), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "unset");
    }
}

// Starts the SDK at creation, the way the game's start-up component does.
class Starter : public Component {
public:
    SdkApp* app = nullptr;
    int ready = 0;
    long readyFrame = -1;
    bool readyBeforeUpdate = false;
    bool updated = false;
    void Awake() override {
        PublisherSdk::AddReadyListener(*app, [this] {
            ++ready;
            readyFrame = FrameTime().frameCount;
            readyBeforeUpdate = !updated;
        });
        PublisherSdk::Initialize(*app);
    }
    void Update() override { updated = true; }
};

TEST(SdkPump, MakesTheSdkReadyOnTheFirstFrameBeforeUpdate) {
    SdkApp app;
    app.DisableLogFile();
    Scene scene;
    SdkPump::Of(scene).SetApp(app);
    Starter* starter;
    {
        // Awake dereferences app, so it must not run before the assignment below; the build scope
        // holds it back until then.
        auto build = scene.Build();
        starter = &scene.CreateObject("Sdk").AddComponent<Starter>();
        starter->app = &app;
    }
    EXPECT_EQ(starter->ready, 0);
    scene.Frame(1.0f / 60);
    scene.Frame(1.0f / 60);
    EXPECT_EQ(starter->ready, 1);
    EXPECT_EQ(starter->readyFrame, 1);
    EXPECT_TRUE(starter->readyBeforeUpdate);
}

// The interface the game fetches can be swapped for one of the caller's, and back.
TEST(PublisherSdk, UseSwapsTheInterfaceAppReturnsAndNullGoesBack) {
    SdkApp& own = PublisherSdk::App();
    SdkApp mine;
    mine.DisableLogFile();
    PublisherSdk::Use(&mine);
    EXPECT_EQ(&PublisherSdk::App(), &mine);
    Scene scene;
    // Creates the scene's pump. This has to come after Use, so that the pump takes up mine.
    SdkPump::Of(scene);
    PublisherSdk::Initialize(PublisherSdk::App());
    scene.Frame(0.01f);
    EXPECT_TRUE(mine.IsReady()) << "a pump made now ticks the chosen interface";
    // Goes back before mine is destroyed at the end of the test, or App would return a dangling
    // reference.
    PublisherSdk::Use(nullptr);
    EXPECT_EQ(&PublisherSdk::App(), &own);
}

}  // namespace
}  // namespace engine
