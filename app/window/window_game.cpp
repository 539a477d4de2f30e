#include "app/window/window_game.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include "app/headless_run.h"
#include "app/window/pause_button.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/fx/audio.h"
#include "engine/fx/haptics.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window_platform.h"
#include "engine/store/prefs_store.h"
#include "engine/store/save_lock.h"
#include "engine/store/save_path.h"
#include "game/bot/autoplay_player.h"
#include "game/bot/bot_input.h"
#include "game/helpers/shop_invariants.h"
#include "game/helpers/shop_record.h"
#include "game/managers/offline_earnings.h"

namespace app {

namespace {

// Whether the display was a software rasteriser last time: a one-word file in the user's cache
// folder. No cache folder just means asking for multisampling again.
std::filesystem::path RasteriserHintPath() {
    try {
        return engine::UserFolder("XDG_CACHE_HOME", ".cache", "the display hint") / "breadshop" / "display";
    } catch (const std::exception&) {
        return {};
    }
}

// The recipe of the background loop in the sound recipes.
constexpr const char* kMusicClip = "music";

std::filesystem::path SoundRecipesPath() {
    return Session::AssetsDir() / "sounds" / "recipes.json";
}

// Played by a person, the shop reads the machine's clock at each launch; a replay reads the
// recorded one.
SessionOptions WithMachineClock(SessionOptions options, bool machine) {
    if (machine) options.systemClock = true;
    return options;
}

}  // namespace

WindowGame::WindowGame(const SessionOptions& sessionOptions, const WindowRunOptions& options)
    : sessionOptions(WithMachineClock(sessionOptions, options.replay == nullptr)), options(options) {
    // The member, which reads the machine's clock, not the argument.
    session = std::make_unique<Session>(this->sessionOptions);
    if (options.bot) bot = std::make_unique<game::AutoplayPlayer>(GetScene());
    if (kCheckEveryRun) invariants = std::make_unique<game::ShopInvariants>(GetScene());
    settings = engine::SettingsFile::Load(options.settingsPath);
    menu.OfferReset(options.replay == nullptr);
    if (!options.recordPath.empty())
        recorder = std::make_unique<InputRecorder>(
            options.recordPath,
            InputRecorder::Start{sessionOptions.seed, sessionOptions.scenePath,
                                 engine::WindowedLoop::kFixedFrameTime, session->StartValues(), true,
                                 options.bot ? "expert" : "", session->ClockStart()});
}

// The session's scene holds the sound device the platform opened: it goes first.
WindowGame::~WindowGame() {
    bot.reset();
    invariants.reset();
    session.reset();
    platform.reset();
}

engine::Scene& WindowGame::GetScene() {
    return session->GetScene();
}

bool WindowGame::Run(const std::atomic<bool>& stopRequested) {
    engine::WindowedLoop& loop = Open(&stopRequested);
    loop.Run();
    return Close();
}

engine::WindowedLoop& WindowGame::Open(const std::atomic<bool>* stopRequested) {
    const bool screenshot = !options.screenshotPath.empty();
    engine::WindowPlatformOptions platformOptions;
    platformOptions.window.hidden = screenshot;
    platformOptions.window.fullscreen = settings.fullscreen && !screenshot && !options.replay;
    // A shown window opens where it was left, where that still fits the display; a hidden one
    // draws offscreen at exactly the size asked for.
    platformOptions.window.fitDisplay = !screenshot;
    if (settings.window && !options.replay && !screenshot) {
        platformOptions.window.size = {settings.window->width, settings.window->height};
        platformOptions.window.position = glm::ivec2(settings.window->x, settings.window->y);
        platformOptions.window.display = settings.window->display;
    }
    // A replay is drawn at the size it was laid out for, where it fits in a window.
    if (options.replay)
        if (std::optional<glm::ivec2> size = options.replay->ScreenSize(0);
            size && size->x > 0 && size->y > 0)
            platformOptions.window.size = *size;
    platformOptions.rasteriserHint = RasteriserHintPath();
    platformOptions.writeRasteriserHint = options.writeUserFiles;
    platformOptions.scenePixelCap = options.scenePixelCap;
    // Screenshots are a tool and stay silent.
    if (!screenshot) platformOptions.soundRecipes = SoundRecipesPath();
    platform = engine::WindowPlatform::Open(platformOptions);
    if (!platform)
        throw std::runtime_error(
            "cannot open a window (is there a display?); `breadshop sim` runs without one");
    // A replay's input comes from the file: the router never reaches its scene.
    if (!options.replay) router.SetScene(GetScene());
    // The sounds are made after the first frame is on the screen (AfterFrameShown): synthesising
    // them first kept the window blank for tens of milliseconds on a slow machine. The settings
    // below reach the audio before that; the music waits for its samples.
    audioPending = true;
    platform->InstallHaptics(GetScene());
    ApplySettings();

    engine::WindowedRunOptions loopOptions;
    loopOptions.seconds = options.seconds;
    loopOptions.screenshotPath = options.screenshotPath;
    loopOptions.frames = options.frames;
    loopOptions.timeFrames = options.timeFrames;
    loop = std::make_unique<engine::WindowedLoop>(*platform, *this, loopOptions, stopRequested);
    if (options.replay && options.replay->Frames() == 0) loop->RequestQuit();
    if (options.replay) ReplayReset(*loop);
    return *loop;
}

bool WindowGame::Close() {
    const bool ok = loop->ScreenshotWritten();
    session->Flush();
    RememberWindow();
    result = Progress();
    frameMs = loop->FrameMs();
    if (recorder) recorder->Finish(loop->Frames(), bot ? BotReport(*bot) : nlohmann::json());
    return ok;
}

RunResult WindowGame::Progress() const {
    RunResult sofar;
    sofar.frames = loop->Frames();
    sofar.simulatedSeconds =
        options.replay ? options.replay->SimulatedSeconds(loop->Frames()) : loop->SimulatedSeconds();
    sofar.wallSeconds = loop->WallSeconds();
    return sofar;
}

void WindowGame::HandleEvent(const engine::WindowEvent& event, engine::WindowedLoop& loop) {
    using engine::WindowEventType;
    router.SetPixelScale(loop.GetPlatform().PixelScale());
    // An open upgrade sheet takes its keys first: Escape closes it rather than pausing.
    if (!options.replay && router.Handle(event)) return;
    switch (event.type) {
        case WindowEventType::KeyDown:
            HandleKey(event, loop);
            break;
        case WindowEventType::GamepadButtonDown:
            HandleGamepadButton(event, loop);
            break;
        case WindowEventType::Hidden:
        case WindowEventType::EnterBackground:
        case WindowEventType::Shown:
        case WindowEventType::EnterForeground:
            hidden = event.type == WindowEventType::Hidden || event.type == WindowEventType::EnterBackground;
            ApplySettings();
            break;
        default:
            break;
    }
}

void WindowGame::PausedFrame(double realSeconds) {
    engine::WindowedGame::PausedFrame(realSeconds);
    if (auto* away = GetScene().FindObjectOfType<game::OfflineEarnings>(true)) away->StillSeen();
}

// Saves and lets go of held input, but neither opens the menu nor suspends the router.
void WindowGame::Suspend() {
    session->Flush();
    router.ReleaseAll();
}

std::optional<glm::ivec2> WindowGame::SceneScreenSize(glm::ivec2 drawable) {
    return options.replay ? options.replay->ScreenSize(replayed) : drawable;
}

float WindowGame::StepTime(float measured) {
    // Until BeforeFrame advances it, replayed is the index of the frame about to run. Asked after
    // that, this and SceneScreenSize would answer for the following frame.
    return options.replay ? options.replay->DeltaTime(replayed) : measured;
}

void WindowGame::BeforeFrame(float deltaTime) {
    if (options.replay) {
        // Returns before the router, the bot and the recorder, so the recording alone feeds the
        // scene.
        options.replay->Apply(GetScene(), replayed++);
        return;
    }
    router.BeforeFrame();
    if (bot) {
        // The frame to come is timed only as it runs; the last one's length stands in for it.
        const float last = GetScene().GetTime().unscaledDeltaTime;
        game::BotInput hands = game::BotInput::Of(GetScene());
        bot->Step(hands, last > 0 ? last : engine::EngineLoop::kDefaultFrameTime);
    }
    // Captured last, once both the router and the bot have had their turn at the scene's input.
    if (recorder) recorder->Capture(GetScene(), deltaTime);
}

void WindowGame::KeepWorldClear(engine::UiPass& ui, glm::vec2 windowSize) {
    if (ShowsPauseButton()) PauseButton::KeepClear(ui, windowSize);
}

void WindowGame::DrawOverlay(engine::UiPass& ui, glm::vec2 windowSize) {
    DrawSaveWarning(ui, windowSize);
    // On a touch screen there is no Escape: a button in the corner opens the menu.
    if (ShowsPauseButton() && PauseButton::Draw(ui, windowSize)) pauseTapped = true;
    drawnChoice = menu.Draw(ui, windowSize, settings);
}

void WindowGame::DrawSaveWarning(engine::UiPass& ui, glm::vec2 windowSize) {
    const std::optional<std::chrono::system_clock::time_point> since = session->Store().UnsavedSince();
    if (!since) {
        unsavedShown.reset();
        return;
    }
    // Made once a failure, not once a frame.
    if (unsavedShown != since) {
        unsavedShown = since;
        const std::time_t at = std::chrono::system_clock::to_time_t(*since);
        std::tm local{};
        localtime_r(&at, &local);
        char clock[16];
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
        unsavedText = std::string("Progress since ") + clock + " is not saved: the disk may be full";
        engine::Log::Warning(unsavedText);
    }
    ui.Text(unsavedText, {0.5f * windowSize.x, 14.0f},
            engine::TextStyle{20.0f, {1.0f, 0.85f, 0.3f, 1.0f}, engine::Anchor::Top, true});
}

void WindowGame::AfterFrameShown(engine::WindowedLoop& loop) {
    if (invariants) invariants->Check();
    const PauseChoice choice = drawnChoice;
    drawnChoice = PauseChoice::None;
    if (pauseTapped && !menu.IsOpen()) Pause();
    pauseTapped = false;
    Act(choice, loop);
    if (options.afterFrame) options.afterFrame(*this, shownFrames++);
    if (audioPending) {
        audioPending = false;
        loop.GetPlatform().InstallAudio(GetScene());
    }
    if (!options.replay) return;
    if (replayed >= options.replay->Frames())
        loop.RequestQuit();
    else
        ReplayReset(loop);
}

void WindowGame::HandleKey(const engine::WindowEvent& event, engine::WindowedLoop& loop) {
    using engine::Key;
    if (event.repeat && event.key != Key::Up && event.key != Key::Down) return;
    switch (event.key) {
        case Key::Escape:
            TogglePause();
            return;
        case Key::F11:
            // The window switched itself; remember how the player left it.
            settings.fullscreen = loop.GetPlatform().Fullscreen();
            SaveSettings();
            return;
        default:
            break;
    }
    if (!menu.IsOpen()) return;
    // Arrows only: WASD still held from walking must not wander through the menu.
    switch (event.key) {
        case Key::Up:
            menu.MoveFocus(-1);
            break;
        case Key::Down:
        case Key::Tab:
            menu.MoveFocus(1);
            break;
        case Key::Left:
        case Key::Right:
            Act(menu.Sideways(event.key == Key::Left ? -1 : 1), loop);
            break;
        case Key::Enter:
        case Key::Space:
            Act(menu.PressFocused(), loop);
            break;
        default:
            break;
    }
}

void WindowGame::HandleGamepadButton(const engine::WindowEvent& event, engine::WindowedLoop& loop) {
    using engine::GamepadButton;
    if (event.gamepadButton == GamepadButton::Start) {
        TogglePause();
        return;
    }
    if (!menu.IsOpen()) return;
    switch (event.gamepadButton) {
        case GamepadButton::DPadUp:
            menu.MoveFocus(-1);
            break;
        case GamepadButton::DPadDown:
            menu.MoveFocus(1);
            break;
        case GamepadButton::DPadLeft:
        case GamepadButton::DPadRight:
            Act(menu.Sideways(event.gamepadButton == GamepadButton::DPadLeft ? -1 : 1), loop);
            break;
        case GamepadButton::A:
            Act(menu.PressFocused(), loop);
            break;
        case GamepadButton::B:
            if (menu.Back()) Resume();
            break;
        default:
            break;
    }
}

void WindowGame::TogglePause() {
    // From the reset question this takes two presses: the first returns to the menu, the second
    // resumes play.
    if (!menu.IsOpen())
        Pause();
    else if (menu.Back())
        Resume();
}

void WindowGame::Pause() {
    // Opened before ApplySettings, which mutes the scene by asking whether the menu is open.
    menu.Open();
    router.Suspend();
    ApplySettings();
}

void WindowGame::Resume() {
    // The menu may have closed itself already, and closing it again changes nothing. It must be
    // closed before ApplySettings, or the sound would stay muted.
    menu.Close();
    router.Resume();
    ApplySettings();
}

void WindowGame::Act(PauseChoice choice, engine::WindowedLoop& loop) {
    switch (choice) {
        case PauseChoice::None:
            return;
        case PauseChoice::Resume:
            Resume();
            return;
        case PauseChoice::ToggleSound:
            settings.sound = !settings.sound;
            SaveSettings();
            ApplySettings();
            return;
        case PauseChoice::ToggleMusic:
            settings.music = !settings.music;
            SaveSettings();
            ApplySettings();
            return;
        case PauseChoice::MusicLouder:
        case PauseChoice::MusicQuieter:
            settings.musicVolume = StepMusicVolume(settings.musicVolume, choice);
            SaveSettings();
            ApplySettings();
            return;
        case PauseChoice::ToggleHaptics:
            settings.haptics = !settings.haptics;
            SaveSettings();
            ApplySettings();
            return;
        case PauseChoice::ResetProgress:
            ResetProgress(loop);
            Resume();
            return;
        case PauseChoice::Quit:
            loop.RequestQuit();
            return;
    }
}

void WindowGame::ResetProgress(engine::WindowedLoop& loop) {
    engine::Log::Info("reset progress: starting the shop afresh");
    SessionOptions fresh = sessionOptions;
    fresh.fresh = true;
    // The old store closes first, so its file can be moved aside whole; the bot reads the old
    // scene, so it goes with it.
    bot.reset();
    invariants.reset();
    // Kept across the gap, so no other game takes the save between the two sessions.
    const std::shared_ptr<engine::SaveLock> heldLock = session->Lock();
    // The run goes on in the new shop, and its counts with it.
    const game::ShopRecord::Tally sofar = game::ShopRecord::Of(GetScene()).Counts();
    session.reset();
    try {
        session = std::make_unique<Session>(fresh);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("reset progress failed: ") + e.what() +
                           "; the shop goes on as it was");
        SessionOptions again = sessionOptions;
        again.fresh = false;
        session = std::make_unique<Session>(again);
    }
    game::ShopRecord::Of(GetScene()).CarryOver(sofar);
    if (options.bot) bot = std::make_unique<game::AutoplayPlayer>(GetScene());
    if (recorder) recorder->ProgressReset(session->StartValues(), session->ClockStart());
    SceneReplaced(loop);
}

void WindowGame::ReplayReset(engine::WindowedLoop& loop) {
    // Once: the menu may hold the frame after it for a while.
    if (replayed == replayResetAt) return;
    std::optional<SessionOptions> fresh = options.replay->ResetBefore(replayed);
    const bool relaunch = options.replay->RelaunchBefore(replayed);
    if (!fresh && !relaunch) return;
    replayResetAt = replayed;
    invariants.reset();
    if (fresh) {
        const game::ShopRecord::Tally sofar = game::ShopRecord::Of(GetScene()).Counts();
        session.reset();
        session = std::make_unique<Session>(*fresh);
        game::ShopRecord::Of(GetScene()).CarryOver(sofar);
    }
    if (relaunch) session->Relaunch(options.replay->ClockBefore(replayed));
    SceneReplaced(loop);
}

void WindowGame::SceneReplaced(engine::WindowedLoop& loop) {
    if (kCheckEveryRun) invariants = std::make_unique<game::ShopInvariants>(GetScene());
    if (!options.replay) router.SetScene(GetScene());
    audioPending = false;
    loop.GetPlatform().InstallAudio(GetScene());
    loop.GetPlatform().InstallHaptics(GetScene());
    loop.SceneReplaced();
    ApplySettings();
}

void WindowGame::ApplySettings() {
    engine::Scene& scene = GetScene();
    // Paused, the shop falls silent: looping sounds must not play on over the menu.
    engine::Audio& audio = engine::Audio::Of(scene);
    audio.SetMuted(!settings.sound || menu.IsOpen());
    // The loop stops rather than plays on muted: it starts again from its top when play resumes.
    audio.SetMusic(engine::AudioClip{kMusicClip}, settings.musicVolume,
                   settings.sound && settings.music && !menu.IsOpen() && !hidden);
    engine::Haptics::Of(scene).SetEnabled(settings.haptics);
}

void WindowGame::RememberWindow() {
    // A replay's window is sized for the recording, and a fullscreen one says nothing of the
    // window the player would come back to.
    if (!options.screenshotPath.empty() || options.replay || platform->Fullscreen()) return;
    const engine::WindowPlace place = platform->GetWindow().Place();
    const engine::WindowSettings window{place.position.x, place.position.y, place.size.x, place.size.y,
                                        place.display};
    if (settings.window == window) return;
    settings.window = window;
    SaveSettings();
}

void WindowGame::SaveSettings() {
    if (options.writeUserFiles && !options.settingsPath.empty())
        engine::SettingsFile::Save(options.settingsPath, settings);
}

}  // namespace app
