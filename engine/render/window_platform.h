#pragma once
// The platform of window builds, assembled once for the game, the benchmarks and the window
// tests: the SDL window, the renderer, the scene renderer, the UI pass with the UI model drawer,
// the SDL sound output and the steady clock. Drawing a frame is the scene, then its UI model
// (unless turned off), then the caller's overlay.
#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/app/platform.h"
#include "engine/render/gamepad_rumble.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_model_drawer.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window.h"

namespace engine {

struct WindowPlatformOptions {
    WindowOptions window;
    // Remembers whether the display was a software rasteriser, which gets no multisampling: asking
    // for it anyway costs a second window and context at every start. Empty: not remembered.
    std::filesystem::path rasteriserHint;
    bool writeRasteriserHint = true;     // false: the hint is read, never written
    std::filesystem::path soundRecipes;  // empty: InstallAudio stays silent
    bool drawUiModel = true;
    long scenePixelCap = 0;  // Renderer::SetScenePixelCap; 0: the scene at the frame's size
};

// CPU milliseconds of the last Draw's parts, read from the steady clock: the scene walked into
// the draw list, the list drawn (instance staging, uploads and the GL calls of every pass; a
// software rasteriser shades vertices here too) and the UI. What the GPU does after the calls
// returned is not in them: Finish waits for that.
struct DrawTimes {
    double listMs = 0;
    double sceneMs = 0;
    double uiMs = 0;
};

class WindowPlatform : public Platform {
public:
    // Opens the window and everything drawn into it; null (the reason logged) when no window opens.
    static std::unique_ptr<WindowPlatform> Open(const WindowPlatformOptions& options);
    ~WindowPlatform() override;
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    bool PollEvent(WindowEvent& event) override;  // the UI pass sees every event first
    glm::ivec2 WindowSize() const override { return window->Size(); }
    glm::ivec2 DrawableSize() const override { return window->DrawableSize(); }
    float PixelScale() const override { return window->PixelScale(); }
    bool Fullscreen() const override { return window->Fullscreen(); }
    void Draw(Scene& scene, float deltaTime, UiOverlay* overlay) override;
    bool Screenshot(const std::filesystem::path& path) override;
    void Present() override { window->Swap(); }
    void InstallAudio(Scene& scene) override;
    void InstallHaptics(Scene& scene) override;
    double Now() override;
    void SleepUntil(double time) override;

    // Waits until the GPU has drawn everything asked of it (benchmarks time whole frames).
    void Finish() { renderer->Finish(); }

    Window& GetWindow() { return *window; }
    Renderer& GetRenderer() { return *renderer; }
    SceneRenderer& GetSceneRenderer() { return *sceneRenderer; }
    UiPass& GetUi() { return *ui; }
    const DrawTimes& LastDrawTimes() const { return drawTimes; }

private:
    explicit WindowPlatform(const WindowPlatformOptions& options);

    const WindowPlatformOptions options;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // Declared in the order they are made: the GL objects go before the window and its context.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SceneRenderer> sceneRenderer;
    std::unique_ptr<UiPass> ui;
    UiModelDrawer uiDrawer;
    GamepadRumble rumble;
    DrawTimes drawTimes;
};

}  // namespace engine
