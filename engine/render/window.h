#pragma once
// The game's one window and its OpenGL 3.3 core context. Sizes are in points (window) and pixels
// (drawable); on a high-DPI screen the drawable is larger than the window.
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>

#include "engine/input/window_event.h"
#include "engine/render/window_placement.h"

namespace engine {

struct WindowOptions {
    std::string title = "Bread Shop";
    glm::ivec2 size{540, 960};    // portrait like a phone
    int msaaSamples = 4;          // 0 turns multisampling off; unsupported counts fall back to none
    bool msaaInSoftware = false;  // a software rasteriser pays for every sample on the CPU: off
    bool vsync = false;           // the frame limiter of the game loop sets the pace
    bool hidden = false;          // never shown: screenshots and benchmarks
    bool fullscreen = false;
    // A shown window is placed inside the usable area of its display (WindowPlacement): at
    // `position` on `display` where it still fits there, else centred and scaled down to fit.
    // Off, it opens centred at `size`, whatever the screen.
    bool fitDisplay = false;
    std::optional<glm::ivec2> position;  // desktop points, top left
    int display = 0;                     // a display that is gone means the first
};

class Window {
public:
    // Opens the window and makes its context current; on failure logs why and returns null.
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    // Whether there is a display to open a window on: an X or Wayland one, or the video driver
    // chosen by hand. Without one SDL would quietly fall back to a driver nobody can see.
    static bool HasDisplay();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes the next pending event, returning false when there is none. F11 toggles fullscreen
    // here and is still reported.
    bool PollEvent(WindowEvent& event);
    void Swap();

    glm::ivec2 Size() const;          // points
    glm::ivec2 DrawableSize() const;  // pixels
    float PixelScale() const;         // drawable pixels per point
    int MsaaSamples() const;          // what the context actually got
    bool SoftwareRenderer() const;    // Mesa's llvmpipe and the like
    bool Hidden() const;
    bool Fullscreen() const;
    // Where the window stands now: its top left, size in points and display.
    WindowPlace Place() const;
    void SetFullscreen(bool on);
    void SetVsync(bool on);
    void SetTitle(const std::string& title);

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
