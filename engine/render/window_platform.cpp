#include "engine/render/window_platform.h"

#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "engine/fx/haptics.h"
#include "engine/render/sdl_audio_device.h"

namespace engine {

namespace {

// The OS wakes a sleeper late by up to a millisecond or two; the last stretch is yielded away.
constexpr double kSpinSeconds = 0.0015;

// The hint is one word. Any trouble reading or writing it just means asking for multisampling
// again.
bool ReadSoftwareHint(const std::filesystem::path& file) {
    if (file.empty()) return false;
    std::ifstream in(file);
    std::string word;
    // A missing or empty file fails the extraction and reads as false, the same as "hardware".
    return in >> word && word == "software";
}

void WriteSoftwareHint(const std::filesystem::path& file, bool software) {
    if (file.empty()) return;
    std::error_code ec;
    // The error code overload keeps a failure from throwing; the write below then simply fails.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream(file) << (software ? "software" : "hardware") << "\n";
}

}  // namespace

WindowPlatform::WindowPlatform(const WindowPlatformOptions& options) : options(options) {}

// The UI pass and renderer hold GL objects: they go before the window and its context.
WindowPlatform::~WindowPlatform() {
    // The reverse of the order in Open. After a failed Open these are still null, and reset does
    // nothing.
    ui.reset();
    sceneRenderer.reset();
    renderer.reset();
    window.reset();
}

std::unique_ptr<WindowPlatform> WindowPlatform::Open(const WindowPlatformOptions& options) {
    std::unique_ptr<WindowPlatform> platform(new WindowPlatform(options));
    WindowOptions windowOptions = options.window;
    const bool softwareLastTime = ReadSoftwareHint(options.rasteriserHint);
    if (softwareLastTime) windowOptions.msaaSamples = 0;
    platform->window = Window::Open(windowOptions);
    if (!platform->window) return nullptr;
    if (options.writeRasteriserHint && platform->window->SoftwareRenderer() != softwareLastTime)
        WriteSoftwareHint(options.rasteriserHint, platform->window->SoftwareRenderer());
    platform->renderer = std::make_unique<Renderer>(*platform->window);
    platform->renderer->SetScenePixelCap(options.scenePixelCap);
    platform->sceneRenderer = std::make_unique<SceneRenderer>(*platform->renderer);
    platform->ui = std::make_unique<UiPass>(*platform->window);
    return platform;
}

bool WindowPlatform::PollEvent(WindowEvent& event) {
    if (!window->PollEvent(event)) return false;
    // The UI's pointer depends on seeing these events, so poll here and not on the window
    // directly.
    ui->HandleEvent(event);
    return true;
}

void WindowPlatform::Draw(Scene& scene, float deltaTime, UiOverlay* overlay) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    const Clock::time_point start = Clock::now();
    sceneRenderer->Build(scene);
    const Clock::time_point built = Clock::now();
    sceneRenderer->Submit();
    const Clock::time_point submitted = Clock::now();
    ui->BeginFrame(deltaTime);
    if (overlay != nullptr) overlay->KeepWorldClear(*ui, glm::vec2(window->Size()));
    if (options.drawUiModel) uiDrawer.Draw(scene, *ui);
    if (overlay != nullptr) overlay->DrawOverlay(*ui, glm::vec2(window->Size()));
    ui->EndFrame();
    const Clock::time_point end = Clock::now();
    drawTimes = {ms(start, built), ms(built, submitted), ms(submitted, end)};
}

bool WindowPlatform::Screenshot(const std::filesystem::path& path) {
    return renderer->Screenshot(path.string());
}

void WindowPlatform::InstallAudio(Scene& scene) {
    if (!options.soundRecipes.empty()) InstallSdlAudio(scene, options.soundRecipes);
}

void WindowPlatform::InstallHaptics(Scene& scene) {
    Haptics::Of(scene).SetMotor(&rumble);
}

double WindowPlatform::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WindowPlatform::SleepUntil(double time) {
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(time));
    const auto spin = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kSpinSeconds));
    // With 10 ms left it sleeps about 8.5 ms and yields through the rest; with 1 ms left it only
    // yields, and a past deadline returns at once.
    if (deadline - std::chrono::steady_clock::now() > spin) std::this_thread::sleep_until(deadline - spin);
    while (std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

}  // namespace engine
