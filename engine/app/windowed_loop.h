#pragma once
// The windowed loop: real time, capped at the scene's target frame rate, over a Platform. Each
// frame, in this order:
//
//   1. Time      the real time since the last frame's start (kept per frame when asked)
//   2. Events    every platform event to the game; a quit request or the stop flag ends the run
//   3. Screen    the drawable size (or the game's own, or none: a replay) to the scene's
//                Screen, the aspect to its main camera
//   4. Step      unless the game is paused: the game's input, then one scene frame of the real
//                time, clamped (a fixed frame time for the first frame and for screenshots), or
//                of the game's own time (a replay); paused, the real time to the game's clock
//   5. Draw      the scene, its UI model, the game's overlay
//   6. Show      present the frame, or write it out as the screenshot that ends the run
//   7. Answer    the game acts on what was chosen in the frame it drew (menus)
//   8. End       EngineLoop::EndFrame, as the headless loop ends its frames
//   9. Wait      out the rest of the frame at the scene's target frame rate
#include <atomic>
#include <cmath>
#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "engine/app/platform.h"
#include "engine/app/screen_fit.h"

namespace engine {

class Scene;
class WindowedLoop;

// The game's side of the windowed loop.
class WindowedGame : public UiOverlay {
public:
    // The scene to run; it may be another one after SceneReplaced.
    virtual Scene& GetScene() = 0;
    // Every platform event, in order; a Quit event has already ended the run after this frame.
    virtual void HandleEvent(const WindowEvent& event, WindowedLoop& loop) = 0;
    // The window lost the focus or the app goes to the background: save now.
    virtual void Suspend() {}
    // A paused game is drawn but its scene does not run.
    virtual bool Paused() const { return false; }
    // Each paused frame, with the real time since the last one: the scene's calendar clock moves
    // on by it (the game was seen running), its shop does not.
    virtual void PausedFrame(double realSeconds);
    // The size the scene is laid out for, before each frame: the drawable size, another (the
    // size a replayed run was shown at), or none to leave the scene's screen and camera as they
    // are (a replayed headless run, laid out as it ran).
    virtual std::optional<glm::ivec2> SceneScreenSize(glm::ivec2 drawable) { return drawable; }
    // The time the next scene frame steps: the measured one, or another (a replayed run's).
    virtual float StepTime(float measured) { return measured; }
    // Just before the scene's frame, with the time it steps.
    virtual void BeforeFrame(float /*deltaTime*/) {}
    // After the frame is shown: act on what was chosen in it.
    virtual void AfterFrameShown(WindowedLoop& loop) = 0;
    void DrawOverlay(UiPass&, glm::vec2) override {}
};

struct WindowedRunOptions {
    double seconds = 0;  // quit after this many seconds of play (pauses excluded); 0: until closed
    std::filesystem::path screenshotPath;  // step `frames` fixed frames, write the last one, quit
    long frames = 60;
    bool timeFrames = false;  // keep each frame's real duration
};

class WindowedLoop {
public:
    // The first frame and screenshots step the scene like the headless loop.
    static constexpr float kFixedFrameTime = 1.0f / 60.0f;
    // A stall (the window dragged, a breakpoint, a swap-heavy machine) must not fling the shop
    // forward.
    static constexpr float kMaxFrameTime = 0.1f;

    WindowedLoop(Platform& platform, WindowedGame& game, const WindowedRunOptions& options,
                 const std::atomic<bool>* stop = nullptr);

    // Runs until a quit request, the time is up, the screenshot is written or `stop` turns
    // true. Returns false when the screenshot could not be written.
    bool Run();
    // The same run a frame at a time, for a host that owns the frame (a browser's animation
    // frame): Start once, RunFrame once a frame (steps 1 to 8) until it returns false, then
    // Finish. The host waits out the frame itself.
    void Start();
    bool RunFrame();
    void Finish();
    // The time since the last frame is not played: the host did not run frames for a while
    // (a hidden page), and the shop does not step that time when it comes back.
    void Resync();
    bool ScreenshotWritten() const { return ok; }

    // Ends the run after this frame.
    void RequestQuit() { quitRequested = true; }
    // The game swapped its scene (a progress reset): forget what was found in the old one.
    void SceneReplaced();
    Platform& GetPlatform() { return platform; }

    long Frames() const { return frames; }  // scene frames stepped
    // Rounded to the microsecond, as the headless run reports it.
    double SimulatedSeconds() const { return std::round(simulated * 1e6) / 1e6; }
    double WallSeconds() const { return wallSeconds; }
    // Milliseconds from each frame's start to the next one's (with timeFrames).
    const std::vector<float>& FrameMs() const { return frameMs; }

private:
    void PollEvents();
    void UpdateScreen();
    void WaitForNextFrame(double frameStart);

    Platform& platform;
    WindowedGame& game;
    const WindowedRunOptions options;
    const std::atomic<bool>* stop;

    ScreenFit screen;
    bool quitRequested = false;
    bool ok = true;
    double runStart = 0;
    double last = 0;  // the last frame's start
    double lastFrameStart = 0;
    double simulated = 0;
    double played = 0;
    long drawn = 0;
    long frames = 0;
    double wallSeconds = 0;
    std::vector<float> frameMs;
};

}  // namespace engine
