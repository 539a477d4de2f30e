#pragma once
// The game's side of play in a window: the session, the input router, the pause menu and the
// player's settings over the engine's windowed loop. Keys and gamepad buttons open and answer
// the menu; its choices are acted on after the frame that drew them; a progress reset swaps the
// session for a fresh one.
//
// Progress is flushed when the window loses focus or goes to the background, on a signal (the
// flag the caller's handler sets) and on every way out of Run.
//
// It can record the run's input as it goes (InputRecorder), or play a recording back for a
// person to watch: the frames step the recorded times with the recorded input, the user's own
// input reaches only the window (close, fullscreen) and the pause menu, which then offers no
// reset, and the run ends after the last recorded frame.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/input_recorder.h"
#include "app/input_replay.h"
#include "app/run_report.h"
#include "app/session.h"
#include "app/window/input_router.h"
#include "app/window/pause_menu.h"
#include "engine/app/windowed_loop.h"
#include "engine/store/settings_file.h"

namespace engine {
class WindowPlatform;
}
namespace game {
class AutoplayPlayer;
class ShopInvariants;
}  // namespace game

namespace app {

class WindowGame;

struct WindowRunOptions {
    double seconds = 0;          // quit after this many seconds of play (pauses excluded); 0: until closed
    std::string screenshotPath;  // draw `frames` frames in a hidden window, write the last as a PNG, quit
    int frames = 60;
    bool timeFrames = false;             // keep each frame's real duration for the report
    std::filesystem::path settingsPath;  // empty: settings are not remembered
    // False under --memory: the settings and the display hint are read but never written, so
    // the run leaves nothing on disk.
    bool writeUserFiles = true;
    bool bot = false;                     // the autoplay player plays; a person's input overrides it
    long scenePixelCap = 0;               // the 3D scene's pixels at most (0: the window's own)
    std::filesystem::path recordPath;     // write the run's input here (empty: not recorded)
    const InputReplay* replay = nullptr;  // play this recording instead of the user's input
    // Called after each frame shown with how many were shown before it: tests drive the game
    // frame by frame (the stop flag given to Run ends it).
    std::function<void(WindowGame& game, long frame)> afterFrame;
};

class WindowGame : public engine::WindowedGame {
public:
    // Loads the session (a replay's: options.replay->StartOptions()) and opens the recording
    // first, so a broken scene or an unwritable recording fails before a window opens. Throws
    // std::runtime_error naming the file and the reason.
    WindowGame(const SessionOptions& sessionOptions, const WindowRunOptions& options);
    ~WindowGame() override;
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // Plays until the window closes, Quit in the menu, the time is up or a signal arrives.
    // Throws std::runtime_error when no window can be opened. Returns false when the screenshot
    // could not be written (the renderer logs why).
    bool Run(const std::atomic<bool>& stopRequested);
    // The same run for a host that owns the frame (a browser page): Open the window and get the
    // loop to drive a frame at a time (Start, RunFrame, Finish), then Close, which returns what
    // Run returns.
    engine::WindowedLoop& Open(const std::atomic<bool>* stopRequested);
    bool Close();
    // The run so far, as Result will read after Close (the loop's times as of its last Finish).
    RunResult Progress() const;

    Session& GetSession() { return *session; }
    // The window and what draws into it, between Open and Close; null otherwise.
    engine::WindowPlatform* GetPlatform() { return platform.get(); }
    const RunResult& Result() const { return result; }
    // Milliseconds from each frame's start to the next one's (with timeFrames).
    const std::vector<float>& FrameMs() const { return frameMs; }
    // The autoplay player, when it plays.
    const game::AutoplayPlayer* Bot() const { return bot.get(); }
    const engine::PlayerSettings& Settings() const { return settings; }

    engine::Scene& GetScene() override;
    void HandleEvent(const engine::WindowEvent& event, engine::WindowedLoop& loop) override;
    void Suspend() override;
    bool Paused() const override { return menu.IsOpen(); }
    // The clock moves on through the pause, and the save is told the game is still running, so
    // the minutes in the menu are not paid as time away at the next start.
    void PausedFrame(double realSeconds) override;
    std::optional<glm::ivec2> SceneScreenSize(glm::ivec2 drawable) override;
    float StepTime(float measured) override;
    void BeforeFrame(float deltaTime) override;
    void KeepWorldClear(engine::UiPass& ui, glm::vec2 windowSize) override;
    void DrawOverlay(engine::UiPass& ui, glm::vec2 windowSize) override;
    void AfterFrameShown(engine::WindowedLoop& loop) override;

private:
    bool ShowsPauseButton() const { return !menu.IsOpen() && !options.replay; }
    void HandleKey(const engine::WindowEvent& event, engine::WindowedLoop& loop);
    void HandleGamepadButton(const engine::WindowEvent& event, engine::WindowedLoop& loop);
    void TogglePause();
    void Pause();
    void Resume();
    void Act(PauseChoice choice, engine::WindowedLoop& loop);
    void ResetProgress(engine::WindowedLoop& loop);
    // Starts the session the recorded run reset to, or relaunches it, when the recorded run did
    // so before the next frame.
    void ReplayReset(engine::WindowedLoop& loop);
    void SceneReplaced(engine::WindowedLoop& loop);
    void ApplySettings();
    void SaveSettings();
    // While the save cannot be written, one line at the top of the window says since when.
    void DrawSaveWarning(engine::UiPass& ui, glm::vec2 windowSize);
    // Keeps the window's place and size in the settings for the next launch.
    void RememberWindow();

    const SessionOptions sessionOptions;
    const WindowRunOptions options;
    std::unique_ptr<Session> session;
    engine::PlayerSettings settings;

    std::unique_ptr<engine::WindowPlatform> platform;
    std::unique_ptr<engine::WindowedLoop> loop;
    InputRouter router;
    PauseMenu menu;
    PauseChoice drawnChoice = PauseChoice::None;  // chosen in the frame last drawn
    bool pauseTapped = false;                     // the pause button, in the frame last drawn
    bool hidden = false;                          // minimised, hidden or in the background
    std::unique_ptr<game::AutoplayPlayer> bot;
    // Debug builds check the shop's invariants after every frame (see ShopInvariants).
    std::unique_ptr<game::ShopInvariants> invariants;
    std::unique_ptr<InputRecorder> recorder;
    long shownFrames = 0;
    bool audioPending = false;  // the sounds are made once the first frame is shown
    long replayed = 0;          // frames of the replay stepped
    long replayResetAt = -1;    // the frame the replay last reset before

    RunResult result;
    std::vector<float> frameMs;
    std::optional<std::chrono::system_clock::time_point> unsavedShown;  // the failure unsavedText tells
    std::string unsavedText;
};

}  // namespace app
