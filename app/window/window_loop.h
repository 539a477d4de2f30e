#pragma once
// Plays the game in a window. Each frame: the window's events go to the input router, the pause
// menu and the UI pass; the screen size reaches the UI model and the main camera; the scene runs
// one frame of real elapsed time (clamped); the scene and its UI are drawn and shown; then the
// loop sleeps out the rest of the frame when the game set a frame rate.
//
// Progress is flushed when the window closes, loses focus or goes to the background, on a
// signal (the flag the caller's handler sets) and on every way out of Run.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/progress_report.h"
#include "app/run_report.h"
#include "app/serve_counter.h"
#include "app/session.h"
#include "app/window/input_router.h"
#include "app/window/pause_menu.h"
#include "engine/core/ref.h"
#include "engine/store/settings_file.h"

namespace engine {
class Camera;
class Renderer;
class SceneRenderer;
class UiModelDrawer;
class UiPass;
class Window;
struct WindowEvent;
}  // namespace engine

namespace game {
class AutoplayPlayer;
}

namespace app {

struct WindowRunOptions {
    double seconds = 0;          // quit after this many seconds of play (pauses excluded); 0: until closed
    std::string screenshotPath;  // draw `frames` frames in a hidden window, write the last as a PNG, quit
    int frames = 60;
    bool timeFrames = false;             // keep each frame's real duration for the report
    std::filesystem::path settingsPath;  // empty: settings are not remembered
    bool bot = false;                    // the autoplay player plays; a person's input overrides it
};

class WindowLoop {
public:
    // Loads the session first, so a broken scene fails before a window opens. Throws
    // std::runtime_error naming the file and the reason.
    WindowLoop(const SessionOptions& sessionOptions, const WindowRunOptions& options,
               const std::atomic<bool>& stopRequested);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // Plays until the window closes, Quit in the menu, the time is up or a signal arrives.
    // Throws std::runtime_error when no window can be opened. Returns false when the screenshot
    // could not be written (the renderer logs why).
    bool Run();

    Session& GetSession() { return *session; }
    const RunResult& Result() const { return curResult; }
    // Milliseconds from each frame's start to the next one's (with timeFrames).
    const std::vector<float>& FrameMs() const { return curFrameMs; }
    // The autoplay player, when it plays.
    const game::AutoplayPlayer* Bot() const { return bot.get(); }

private:
    using Clock = std::chrono::steady_clock;

    engine::Scene& GetScene();
    void PollEvents();
    void HandleKey(const engine::WindowEvent& event);
    void HandleGamepadButton(const engine::WindowEvent& event);
    void TogglePause();
    void Pause();
    void Resume();
    void Act(PauseChoice choice);
    void ResetProgress();
    void ApplySettings();
    void SaveSettings();
    void UpdateScreen();
    PauseChoice Draw(float dt);
    void WaitForNextFrame(Clock::time_point frameStart);

    const SessionOptions sessionOptions;
    const WindowRunOptions options;
    const std::atomic<bool>& stopRequested;
    std::unique_ptr<Session> session;
    engine::PlayerSettings settings;

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::SceneRenderer> sceneRenderer;
    std::unique_ptr<engine::UiModelDrawer> uiDrawer;
    std::unique_ptr<engine::UiPass> ui;
    InputRouter router;
    PauseMenu menu;
    ServeCounter serves;  // outlives a progress reset: it counts the whole run
    SpendCounter spends;  // likewise
    std::unique_ptr<game::AutoplayPlayer> bot;

    engine::Ref<engine::Camera> curCamera;
    glm::ivec2 curScreenSize{0};
    bool curQuit = false;
    RunResult curResult;
    std::vector<float> curFrameMs;
};

}  // namespace app
