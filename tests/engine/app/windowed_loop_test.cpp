// The windowed loop driven headless through the null platform: what the game hears, when the
// scene steps, how long its frames are, and when the run ends.
#include "engine/app/windowed_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "engine/app/null_platform.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/wall_clock.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {

// A game that records what the loop tells it and otherwise stays neutral: the drawable size and
// measured time pass through unchanged unless steered is set. Tests script it through onShown,
// which runs after a frame has been shown.
class RecordingGame : public WindowedGame {
public:
    explicit RecordingGame(Scene& scene) : scene(&scene) {}

    Scene& GetScene() override { return *scene; }
    void HandleEvent(const WindowEvent& event, WindowedLoop&) override { events.push_back(event.type); }
    void Suspend() override { ++suspends; }
    bool Paused() const override { return paused; }
    std::optional<glm::ivec2> SceneScreenSize(glm::ivec2 drawable) override {
        return steered ? steeredSize : drawable;
    }
    float StepTime(float measured) override { return steered ? steeredTime : measured; }
    void BeforeFrame(float deltaTime) override {
        ++beforeFrames;
        steppedTimes.push_back(deltaTime);
    }
    void AfterFrameShown(WindowedLoop& loop) override {
        // Counted before the hook runs, so a hook sees 1 on the first frame shown.
        ++shown;
        if (onShown) onShown(loop);
    }

    // A pointer rather than a reference, so that a test can swap the scene during a run.
    Scene* scene;
    bool paused = false;
    bool steered = false;  // a replay's own sizes and times
    std::optional<glm::ivec2> steeredSize;
    float steeredTime = 0;
    std::vector<float> steppedTimes;
    std::vector<WindowEventType> events;
    int suspends = 0, beforeFrames = 0, shown = 0;
    std::function<void(WindowedLoop&)> onShown;
};

WindowEvent Event(WindowEventType type) {
    WindowEvent event;
    event.type = type;
    return event;
}

class WindowedLoopTest : public ::testing::Test {
protected:
    // The scene must be declared before the game, which takes its address when it is constructed.
    Scene scene;
    NullPlatform platform;
    RecordingGame game{scene};
};

TEST_F(WindowedLoopTest, ScreenshotStepsFixedFramesAndWritesTheLastUnshown) {
    WindowedRunOptions options;
    options.screenshotPath = "shot.png";
    options.frames = 5;
    platform.frameCost = 0.5;  // a slow machine must not change the picture
    WindowedLoop loop(platform, game, options);
    EXPECT_TRUE(loop.Run());
    EXPECT_EQ(loop.Frames(), 5);
    EXPECT_EQ(scene.GetTime().frameCount, 5);
    EXPECT_EQ(platform.draws, 5);
    EXPECT_EQ(platform.presents, 4) << "the last frame is written, not shown";
    EXPECT_EQ(game.shown, 4);
    ASSERT_EQ(platform.screenshots.size(), 1u);
    EXPECT_EQ(platform.screenshots[0], "shot.png");
    for (float dt : platform.drawnDeltaTimes) EXPECT_FLOAT_EQ(dt, WindowedLoop::kFixedFrameTime);
    // The simulated time is compared after rounding to whole microseconds, so the float error in
    // the frame time does not show.
    EXPECT_DOUBLE_EQ(loop.SimulatedSeconds(), std::round(5.0 * WindowedLoop::kFixedFrameTime * 1e6) / 1e6);
    EXPECT_TRUE(platform.sleeps.empty()) << "screenshots do not wait for the frame rate";

    // A screenshot that cannot be written makes the whole run report failure.
    NullPlatform failing;
    failing.screenshotWorks = false;
    WindowedLoop again(failing, game, options);
    EXPECT_FALSE(again.Run());
}

// The calendar clock is the time the game was seen running: a pause stops the shop, not the
// clock, so the minutes in the menu are never counted as time away at the next start.
TEST_F(WindowedLoopTest, ThePausedTimeMovesTheCalendarClockOnButNotTheShop) {
    WallClock::Of(scene).Simulate(WallClock::kSimulatedStart);
    WindowedRunOptions options;
    options.seconds = 1.0;
    platform.frameCost = 0.25;
    int frame = 0;
    game.onShown = [&](WindowedLoop&) {
        ++frame;
        game.paused = frame >= 2 && frame < 42;  // forty frames of a quarter second: ten seconds
    };
    WindowedLoop loop(platform, game, options);
    ASSERT_TRUE(loop.Run());
    const double played = scene.GetTime().unscaledTime;
    EXPECT_LT(played, 1.5) << "the pause stepped the shop";
    EXPECT_EQ(WallClock::Of(scene).Now(),
              WallClock::kSimulatedStart + static_cast<int64_t>(std::floor(played + 10.0)));
}

TEST_F(WindowedLoopTest, TimedRunCountsPlayNotPausesAndClampsStalls) {
    WindowedRunOptions options;
    options.seconds = 0.3;
    options.timeFrames = true;
    platform.frameCost = 0.08;
    int frame = 0;
    game.onShown = [&](WindowedLoop&) {
        ++frame;
        // The flag takes effect on the following frame: set after frames 2, 3 and 4, it pauses
        // frames 3, 4 and 5. Frames 1, 2, 6, 7 and 8 are played, and the last four of them add up
        // to 0.32 s.
        game.paused = frame >= 2 && frame < 5;  // three frames paused
    };
    WindowedLoop loop(platform, game, options);
    ASSERT_TRUE(loop.Run());
    // Frames of 0.08 s each: the first steps a fixed frame and counts no play, then four more
    // played frames pass 0.3 s; the three paused ones step nothing.
    EXPECT_EQ(platform.draws, 8);
    EXPECT_EQ(loop.Frames(), 5);
    EXPECT_EQ(game.beforeFrames, 5);
    EXPECT_EQ(scene.GetTime().frameCount, 5);
    EXPECT_FLOAT_EQ(platform.drawnDeltaTimes[0], WindowedLoop::kFixedFrameTime);
    EXPECT_FLOAT_EQ(platform.drawnDeltaTimes[1], 0.08f);
    EXPECT_NEAR(loop.SimulatedSeconds(), WindowedLoop::kFixedFrameTime + 4 * 0.08, 1e-6);
    // Eight draws leave seven timings. Paused frames are timed as well, since only five frames
    // were played.
    ASSERT_EQ(loop.FrameMs().size(), 7u);
    EXPECT_FLOAT_EQ(loop.FrameMs()[0], 80.0f);

    // A stall of seconds steps the scene by the largest frame only.
    NullPlatform stalling;
    stalling.frameCost = 3.0;
    // The fixture's game is shared by both runs, so the hook and the pause flag are cleared before
    // the second.
    game.onShown = nullptr;
    game.paused = false;
    WindowedRunOptions stall;
    stall.seconds = 5.0;
    WindowedLoop slow(stalling, game, stall);
    ASSERT_TRUE(slow.Run());
    // The first frame counts no play and the next two bring the total to 3 and then 6 s, past the
    // limit of 5, so three are drawn.
    ASSERT_EQ(stalling.drawnDeltaTimes.size(), 3u);
    EXPECT_FLOAT_EQ(stalling.drawnDeltaTimes[1], WindowedLoop::kMaxFrameTime);
}

TEST_F(WindowedLoopTest, EventsReachTheGameAndQuitOrSuspendActOnThem) {
    platform.Push(Event(WindowEventType::KeyDown));
    platform.Push(Event(WindowEventType::FocusLost));
    platform.Push(Event(WindowEventType::EnterBackground));
    WindowedRunOptions options;
    int frames = 0;
    game.onShown = [&](WindowedLoop&) {
        // Pushed once the third frame has been shown, so the loop finds it at the start of a
        // fourth, which is never stepped.
        if (++frames == 3) platform.Push(Event(WindowEventType::Quit));
    };
    WindowedLoop loop(platform, game, options);
    ASSERT_TRUE(loop.Run());
    EXPECT_EQ(game.events,
              (std::vector<WindowEventType>{WindowEventType::KeyDown, WindowEventType::FocusLost,
                                            WindowEventType::EnterBackground, WindowEventType::Quit}));
    // Four events but two suspends, so an event does not suspend the game merely by arriving.
    EXPECT_EQ(game.suspends, 2);
    EXPECT_EQ(loop.Frames(), 3) << "the frame that brought the quit request is not stepped";
}

TEST_F(WindowedLoopTest, QuitRequestAndStopFlagEndTheRun) {
    WindowedRunOptions options;
    game.onShown = [&](WindowedLoop& loop) {
        // A request made from inside the hook lets the current frame count and starts no further
        // one.
        if (game.shown == 2) loop.RequestQuit();
    };
    WindowedLoop quitting(platform, game, options);
    ASSERT_TRUE(quitting.Run());
    EXPECT_EQ(quitting.Frames(), 2);

    std::atomic<bool> stop{true};
    // The flag is passed by address and is already set, so the run ends before its first frame and
    // still counts as a success.
    WindowedLoop stopped(platform, game, options, &stop);
    ASSERT_TRUE(stopped.Run());
    EXPECT_EQ(stopped.Frames(), 0);
}

TEST_F(WindowedLoopTest, WaitsOutTheTargetFrameRateFromEachFrameStart) {
    // Twenty frames a second gives each frame 0.05 s, of which the work takes 0.01 s.
    scene.GetTime().targetFrameRate = 20;
    platform.frameCost = 0.01;
    WindowedRunOptions options;
    game.onShown = [&](WindowedLoop& loop) {
        if (game.shown == 3) loop.RequestQuit();
    };
    WindowedLoop loop(platform, game, options);
    ASSERT_TRUE(loop.Run());
    // Three frames are shown, but the third asks to quit, so only the first two are followed by a
    // wait.
    ASSERT_EQ(platform.sleeps.size(), 2u) << "no wait after the quit request";
    // The expected values grow, 0.05 and then 0.10, so they are points in time to sleep until and
    // not durations. Waiting a full period after the work would give 0.06 for the first.
    for (size_t i = 0; i < platform.sleeps.size(); ++i)
        EXPECT_NEAR(platform.sleeps[i], 0.05 * static_cast<double>(i + 1), 1e-9) << i;
}

TEST_F(WindowedLoopTest, ScreenAndMainCameraFollowTheDrawableSize) {
    Camera* camera = nullptr;
    {
        auto build = scene.Build();
        GameObject& eye = scene.CreateObject("Camera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<Camera>();
    }
    platform.windowSize = {640, 360};
    WindowedRunOptions options;
    game.onShown = [&](WindowedLoop& loop) {
        // Changed after the first frame, so the second has to pick up the new size while the loop
        // is running.
        if (game.shown == 1) platform.windowSize = {300, 600};
        if (game.shown == 2) loop.RequestQuit();
    };
    WindowedLoop loop(platform, game, options);
    ASSERT_TRUE(loop.Run());
    // The null platform's drawable is twice the window each way, so 300 x 600 becomes 600 x 1200
    // and the aspect is 0.5.
    EXPECT_EQ(Screen::Of(scene).Size(), glm::vec2(600.0f, 1200.0f));
    EXPECT_FLOAT_EQ(camera->aspect, 0.5f);

    // A swapped scene is measured afresh at once.
    Scene other;
    game.scene = &other;
    // No frame runs between this call and the check, so the call itself must measure the new
    // scene.
    loop.SceneReplaced();
    EXPECT_EQ(Screen::Of(other).Size(), glm::vec2(600.0f, 1200.0f));
}

// A replay steps the recorded times and lays the scene out at the recorded size, or leaves the
// screen as a headless run had it.
TEST_F(WindowedLoopTest, TheGameCanSteerTheFrameTimesAndTheScreenSize) {
    Camera* camera = nullptr;
    {
        auto build = scene.Build();
        GameObject& eye = scene.CreateObject("Camera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<Camera>();
    }
    game.steered = true;
    game.steeredTime = 0.05f;
    game.steeredSize = glm::ivec2(300, 200);
    WindowedRunOptions options;
    game.onShown = [&](WindowedLoop& loop) {
        // From the third frame on the game gives no size, and the screen must keep the 300 x 200
        // it already has.
        if (game.shown == 2) game.steeredSize.reset();
        if (game.shown == 3) loop.RequestQuit();
    };
    platform.windowSize = {100, 100};
    WindowedLoop loop(platform, game, options);
    ASSERT_TRUE(loop.Run());
    // The steered time applies from the very first frame, which would otherwise step the fixed
    // frame time.
    EXPECT_EQ(game.steppedTimes, (std::vector<float>{0.05f, 0.05f, 0.05f}));
    EXPECT_EQ(platform.drawnDeltaTimes, game.steppedTimes);
    // 0.05f is slightly more than 0.05, so three of them exceed 0.15 by about two billionths;
    // rounding to microseconds removes that.
    EXPECT_DOUBLE_EQ(loop.SimulatedSeconds(), 0.15);
    EXPECT_EQ(Screen::Of(scene).Size(), glm::vec2(300.0f, 200.0f)) << "not the window's 200 x 200";
    EXPECT_FLOAT_EQ(camera->aspect, 1.5f);
}

}  // namespace
}  // namespace engine
