#include "app/window/window_loop.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/fx/audio.h"
#include "engine/fx/haptics.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sdl_audio_device.h"
#include "engine/render/ui_model_drawer.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window.h"
#include "engine/store/prefs_store.h"
#include "engine/store/save_path.h"
#include "engine/ui/screen.h"
#include "game/bot/autoplay_player.h"
#include "game/bot/bot_input.h"

namespace app {

namespace {

// Whether the display was a software rasteriser last time: a one-word file in the user's cache
// folder. Any trouble reading or writing it just means asking for multisampling again.
bool SoftwareRendererHint(bool write, bool software = false) {
    std::filesystem::path file;
    try {
        file = engine::UserFolder("XDG_CACHE_HOME", ".cache", "the display hint") / "breadshop" / "display";
    } catch (const std::exception&) {
        return false;
    }
    std::error_code ec;
    if (!write) {
        std::ifstream in(file);
        std::string word;
        return in >> word && word == "software";
    }
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream(file) << (software ? "software" : "hardware") << "\n";
    return software;
}

// Screenshots step the scene like the headless run, so the same scene gives the same picture.
constexpr float kFixedFrameTime = 1.0f / 60.0f;
// A stall (the window dragged, a breakpoint, a swap-heavy machine) must not fling the shop forward.
constexpr float kMaxFrameTime = 0.1f;
// The OS wakes a sleeper late by up to a millisecond or two; the last stretch is yielded away.
constexpr auto kSpinTime = std::chrono::microseconds(1500);
// Frame times kept for a timed run: an hour at 60 frames a second before the list regrows.
constexpr double kReservedFrameRate = 60.0;
constexpr size_t kMaxReservedFrames = 216000;

// The shop's sound on the default output; a machine without one plays silent.
void InstallSound(engine::Scene& scene) {
    const std::filesystem::path assets = Session::DefaultScenePath().parent_path().parent_path();
    engine::InstallSdlAudio(scene, assets / "sounds" / "recipes.json");
}
}  // namespace

WindowLoop::WindowLoop(const SessionOptions& sessionOptions, const WindowRunOptions& options,
                       const std::atomic<bool>& stopRequested)
    : sessionOptions(sessionOptions), options(options), stopRequested(stopRequested) {
    session = std::make_unique<Session>(sessionOptions);
    spends.Track();
    settings = engine::SettingsFile::Load(options.settingsPath);
    if (options.timeFrames && options.seconds > 0)
        curFrameMs.reserve(
            std::min(kMaxReservedFrames, static_cast<size_t>(options.seconds * kReservedFrameRate) + 16));
}

// The UI pass and renderer hold GL objects: they go before the window and its context.
WindowLoop::~WindowLoop() {
    ui.reset();
    uiDrawer.reset();
    sceneRenderer.reset();
    renderer.reset();
    window.reset();
}

engine::Scene& WindowLoop::GetScene() {
    return session->GetScene();
}

bool WindowLoop::Run() {
    const bool screenshot = !options.screenshotPath.empty();
    engine::WindowOptions windowOptions;
    windowOptions.hidden = screenshot;
    windowOptions.fullscreen = settings.fullscreen && !screenshot;
    // A software rasteriser gets no multisampling; asking for it anyway costs a second window
    // and context at every start, so the last run's finding is remembered.
    const bool softwareLastTime = SoftwareRendererHint(false);
    if (softwareLastTime) windowOptions.msaaSamples = 0;
    window = engine::Window::Open(windowOptions);
    if (!window)
        throw std::runtime_error(
            "cannot open a window (is there a display?); `breadshop sim` runs without one");
    if (window->SoftwareRenderer() != softwareLastTime)
        SoftwareRendererHint(true, window->SoftwareRenderer());
    renderer = std::make_unique<engine::Renderer>(*window);
    sceneRenderer = std::make_unique<engine::SceneRenderer>(*renderer);
    uiDrawer = std::make_unique<engine::UiModelDrawer>();
    ui = std::make_unique<engine::UiPass>(*window);
    router.SetScene(GetScene());
    if (options.bot) bot = std::make_unique<game::AutoplayPlayer>(GetScene());
    // Screenshots are a tool and stay silent.
    if (!screenshot) InstallSound(GetScene());
    ApplySettings();

    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    double simulated = 0;
    double played = 0;
    long drawn = 0;
    bool ok = true;
    while (!curQuit) {
        const Clock::time_point frameStart = Clock::now();
        const double real = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        if (drawn > 0 && options.timeFrames) curFrameMs.push_back(static_cast<float>(real * 1000.0));

        PollEvents();
        if (stopRequested.load()) {
            engine::Log::Info("stopping on a signal; progress is saved");
            break;
        }
        if (curQuit) break;
        UpdateScreen();

        const float dt = screenshot || drawn == 0 ? kFixedFrameTime
                                                  : std::clamp(static_cast<float>(real), 0.0f, kMaxFrameTime);
        if (!menu.IsOpen()) {
            router.BeforeFrame();
            if (bot) {
                game::BotInput hands = game::BotInput::Of(GetScene());
                bot->Step(hands, dt);
            }
            GetScene().Frame(dt);
            simulated += dt;
            ++curResult.frames;
            if (drawn > 0) played += real;
        }
        const PauseChoice choice = Draw(dt);
        ++drawn;
        if (screenshot && curResult.frames >= options.frames) {
            ok = renderer->Screenshot(options.screenshotPath);
            break;
        }
        window->Swap();
        Act(choice);
        GetScene().Prefs().EndFrame();
        if (options.seconds > 0 && played >= options.seconds) break;
        if (!screenshot) WaitForNextFrame(frameStart);
    }
    session->Flush();
    // Rounded to the microsecond, as the headless run reports it.
    curResult.simulatedSeconds = std::round(simulated * 1e6) / 1e6;
    curResult.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    curResult.customersServed = serves.Count();
    curResult.cashSpent = spends.Spent();
    curResult.carsServed = serves.CarCount();
    return ok;
}

void WindowLoop::PollEvents() {
    using engine::WindowEventType;
    engine::WindowEvent event;
    while (window->PollEvent(event)) {
        ui->HandleEvent(event);
        // An open upgrade sheet takes its keys first: Escape closes it rather than pausing.
        if (router.Handle(event)) continue;
        switch (event.type) {
            case WindowEventType::Quit:
                curQuit = true;
                break;
            case WindowEventType::FocusLost:
            case WindowEventType::EnterBackground:
                session->Flush();
                router.ReleaseAll();
                break;
            case WindowEventType::KeyDown:
                HandleKey(event);
                break;
            case WindowEventType::GamepadButtonDown:
                HandleGamepadButton(event);
                break;
            default:
                break;
        }
    }
}

void WindowLoop::HandleKey(const engine::WindowEvent& event) {
    using engine::Key;
    if (event.repeat && event.key != Key::Up && event.key != Key::Down) return;
    switch (event.key) {
        case Key::Escape:
            TogglePause();
            return;
        case Key::F11:
            // The window switched itself; remember how the player left it.
            settings.fullscreen = window->Fullscreen();
            SaveSettings();
            return;
        default:
            break;
    }
    if (!menu.IsOpen()) return;
    // Arrows only: WASD still held from walking must not wander through the menu.
    switch (event.key) {
        case Key::Up:
        case Key::Left:
            menu.MoveFocus(-1);
            break;
        case Key::Down:
        case Key::Right:
        case Key::Tab:
            menu.MoveFocus(1);
            break;
        case Key::Enter:
        case Key::Space:
            Act(menu.PressFocused());
            break;
        default:
            break;
    }
}

void WindowLoop::HandleGamepadButton(const engine::WindowEvent& event) {
    using engine::GamepadButton;
    if (event.gamepadButton == GamepadButton::Start) {
        TogglePause();
        return;
    }
    if (!menu.IsOpen()) return;
    switch (event.gamepadButton) {
        case GamepadButton::DPadUp:
        case GamepadButton::DPadLeft:
            menu.MoveFocus(-1);
            break;
        case GamepadButton::DPadDown:
        case GamepadButton::DPadRight:
            menu.MoveFocus(1);
            break;
        case GamepadButton::A:
            Act(menu.PressFocused());
            break;
        case GamepadButton::B:
            if (menu.Back()) Resume();
            break;
        default:
            break;
    }
}

void WindowLoop::TogglePause() {
    if (!menu.IsOpen())
        Pause();
    else if (menu.Back())
        Resume();
}

void WindowLoop::Pause() {
    menu.Open();
    router.Suspend();
    ApplySettings();
}

void WindowLoop::Resume() {
    menu.Close();
    router.Resume();
    ApplySettings();
}

void WindowLoop::Act(PauseChoice choice) {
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
        case PauseChoice::ToggleHaptics:
            settings.haptics = !settings.haptics;
            SaveSettings();
            ApplySettings();
            return;
        case PauseChoice::ResetProgress:
            ResetProgress();
            Resume();
            return;
        case PauseChoice::Quit:
            curQuit = true;
            return;
    }
}

void WindowLoop::ResetProgress() {
    engine::Log::Info("reset progress: starting the shop afresh");
    SessionOptions fresh = sessionOptions;
    fresh.fresh = true;
    // The old store closes first, so its file can be moved aside whole; the bot reads the old
    // scene, so it goes with it.
    bot.reset();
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
    spends.Track();
    if (options.bot) bot = std::make_unique<game::AutoplayPlayer>(GetScene());
    curCamera.Reset();
    curScreenSize = glm::ivec2(0);
    router.SetScene(GetScene());
    if (options.screenshotPath.empty()) InstallSound(GetScene());
    UpdateScreen();
    ApplySettings();
}

void WindowLoop::ApplySettings() {
    engine::Scene& scene = GetScene();
    // Paused, the shop falls silent: looping sounds must not play on over the menu.
    engine::Audio::Of(scene).SetMuted(!settings.sound || menu.IsOpen());
    engine::Haptics::Of(scene).SetEnabled(settings.haptics);
}

void WindowLoop::SaveSettings() {
    if (!options.settingsPath.empty()) engine::SettingsFile::Save(options.settingsPath, settings);
}

void WindowLoop::UpdateScreen() {
    const glm::ivec2 pixels = window->DrawableSize();
    router.SetPixelScale(window->PixelScale());
    if (pixels != curScreenSize) {
        curScreenSize = pixels;
        engine::Screen::Of(GetScene()).SetSize(glm::vec2(pixels));
    }
    engine::Camera* camera = curCamera.Get();
    if (camera == nullptr || !camera->IsActiveAndEnabled()) {
        camera = engine::Camera::Main(GetScene());
        curCamera = camera;
    }
    // Set before the frame, so what the game projects this frame matches what is drawn.
    if (camera != nullptr && pixels.x > 0 && pixels.y > 0)
        camera->aspect = static_cast<float>(pixels.x) / static_cast<float>(pixels.y);
}

PauseChoice WindowLoop::Draw(float dt) {
    sceneRenderer->Draw(GetScene());
    ui->BeginFrame(dt);
    uiDrawer->Draw(GetScene(), *ui);
    const PauseChoice choice = menu.Draw(*ui, glm::vec2(window->Size()), settings);
    ui->EndFrame();
    return choice;
}

void WindowLoop::WaitForNextFrame(Clock::time_point frameStart) {
    const int rate = GetScene().GetTime().targetFrameRate;
    if (rate <= 0) return;
    const auto deadline =
        frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    if (deadline - Clock::now() > kSpinTime) std::this_thread::sleep_until(deadline - kSpinTime);
    while (Clock::now() < deadline) std::this_thread::yield();
}

}  // namespace app
