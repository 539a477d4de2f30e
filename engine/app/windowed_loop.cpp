#include "engine/app/windowed_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/wall_clock.h"
#include "engine/input/window_event.h"

namespace engine {

namespace {
// Frame times kept for a timed run: an hour at 60 frames a second before the list regrows.
constexpr double kReservedFrameRate = 60.0;
constexpr size_t kMaxReservedFrames = 216000;
}  // namespace

void WindowedGame::PausedFrame(double realSeconds) {
    WallClock::Of(GetScene()).Pass(realSeconds);
}

WindowedLoop::WindowedLoop(Platform& platform, WindowedGame& game, const WindowedRunOptions& options,
                           const std::atomic<bool>* stop)
    : platform(platform), game(game), options(options), stop(stop) {
    // A timed run of 10 seconds reserves 10 * 60 + 16 = 616 entries.
    if (options.timeFrames && options.seconds > 0)
        frameMs.reserve(
            std::min(kMaxReservedFrames, static_cast<size_t>(options.seconds * kReservedFrameRate) + 16));
}

void WindowedLoop::SceneReplaced() {
    // Forget comes first: with the old size remembered, Apply would not set an equal size on the
    // new scene's Screen.
    screen.Forget();
    UpdateScreen();
}

bool WindowedLoop::Run() {
    Start();
    while (RunFrame()) WaitForNextFrame(lastFrameStart);
    Finish();
    return ok;
}

void WindowedLoop::Start() {
    runStart = platform.Now();
    last = runStart;
}

bool WindowedLoop::RunFrame() {
    if (quitRequested) return false;
    const bool screenshot = !options.screenshotPath.empty();
    // Time.
    const double frameStart = platform.Now();
    lastFrameStart = frameStart;
    const double real = frameStart - last;
    last = frameStart;
    if (drawn > 0 && options.timeFrames) frameMs.push_back(static_cast<float>(real * 1000.0));

    // Events.
    PollEvents();
    if (stop != nullptr && stop->load()) {
        Log::Info("stopping on a signal; progress is saved");
        return false;
    }
    if (quitRequested) return false;

    // Screen.
    UpdateScreen();

    // Step.
    float dt = screenshot || drawn == 0 ? kFixedFrameTime
                                        : std::clamp(static_cast<float>(real), 0.0f, kMaxFrameTime);
    if (!game.Paused()) {
        dt = game.StepTime(dt);
        game.BeforeFrame(dt);
        game.GetScene().Frame(dt);
        simulated += dt;
        ++frames;
        if (drawn > 0) played += real;
    } else {
        game.PausedFrame(real);
    }

    // Draw.
    platform.Draw(game.GetScene(), dt, &game);
    ++drawn;

    // Show, and Answer.
    const bool lastShot = screenshot && frames >= options.frames;
    if (lastShot) {
        ok = platform.Screenshot(options.screenshotPath);
    } else {
        platform.Present();
        game.AfterFrameShown(*this);
    }

    // End.
    EngineLoop::EndFrame(game.GetScene());
    if (lastShot || quitRequested) return false;
    if (options.seconds > 0 && played >= options.seconds) return false;
    // Wait: a screenshot run draws its frames back to back.
    return true;
}

void WindowedLoop::Finish() {
    wallSeconds = platform.Now() - runStart;
}

void WindowedLoop::Resync() {
    last = platform.Now();
}

void WindowedLoop::PollEvents() {
    WindowEvent event;
    while (platform.PollEvent(event)) {
        switch (event.type) {
            case WindowEventType::Quit:
                quitRequested = true;
                break;
            case WindowEventType::FocusLost:
            case WindowEventType::EnterBackground:
                game.Suspend();
                break;
            default:
                break;
        }
        // Quit and focus events reach the game too, after the loop has acted on them.
        game.HandleEvent(event, *this);
    }
}

void WindowedLoop::UpdateScreen() {
    const glm::ivec2 drawable = platform.DrawableSize();
    if (const std::optional<glm::ivec2> size = game.SceneScreenSize(drawable)) {
        // The window's own density and insets; a size of another screen (a replay's) keeps the
        // layout it was recorded with.
        if (*size == drawable)
            screen.Apply(game.GetScene(), *size, platform.PixelScale(), platform.SafeAreaInsets());
        else
            screen.Apply(game.GetScene(), *size);
    }
}

void WindowedLoop::WaitForNextFrame(double frameStart) {
    if (!options.screenshotPath.empty()) return;
    const int rate = game.GetScene().GetTime().targetFrameRate;
    if (rate <= 0) return;
    platform.SleepUntil(frameStart + 1.0 / rate);
}

}  // namespace engine
