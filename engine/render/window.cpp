#include "engine/render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

// Letters, digits and function keys are mapped by offset, which works because both SDL's codes and
// the Key enumerators run in sequence: SDLK_c is 2 past SDLK_a, so it becomes Key::A + 2 = Key::C.
// Reordering or inserting inside those runs of Key breaks the mapping without a compile error.
Key KeyFrom(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    // Left and right modifiers share one Key, so releasing one Shift reports KeyUp for Key::Shift
    // even while the other is still held. The keypad's Enter is folded into Enter in the same way.
    switch (code) {
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::Control;
        case SDLK_LALT:
        case SDLK_RALT:
            return Key::Alt;
        default:
            return Key::Other;
    }
}

// Extra buttons, such as the side buttons of a mouse, become Other; the press is still reported.
MouseButton MouseButtonFrom(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        default:
            return MouseButton::Other;
    }
}

// Only the axis is named here; the sign stays as SDL gives it, so pushing a stick up reads as a
// negative Y.
GamepadAxis GamepadAxisFrom(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return GamepadAxis::TriggerLeft;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return GamepadAxis::TriggerRight;
        default:
            return GamepadAxis::Other;
    }
}

GamepadButton GamepadButtonFrom(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DPadRight;
        default:
            return GamepadButton::Other;
    }
}

// Axes arrive as -32768..32767; full deflection must read as exactly -1 or 1.
float AxisValue(Sint16 raw) {
    // The raw range is lopsided, hence two divisors: -32768 / 32768 = -1 and 32767 / 32767 = 1,
    // while 32767 / 32768 would stop at about 0.99997. Zero takes the second branch and stays 0.
    return raw < 0 ? static_cast<float>(raw) / 32768.0f : static_cast<float>(raw) / 32767.0f;
}

void SetContextAttributes(int samples) {
#ifdef __EMSCRIPTEN__
    // WebGL 2: OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

// Searches for a substring because the driver's renderer string usually carries more than the
// name, such as version details after "llvmpipe". A null string, which glGetString gives on error,
// counts as hardware.
bool IsSoftwareRenderer(const char* renderer) {
    if (renderer == nullptr) return false;
    const std::string name(renderer);
    for (const char* software : {"llvmpipe", "softpipe", "SWR", "Software Rasterizer"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

}  // namespace

// Holds the SDL handles, keeping SDL's types out of the header. Members start out empty, so the
// destructor can run at any stage of Window::Open and release just what exists.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The SDL_INIT_ flags that really started. Only these are handed back to SDL on destruction,
    // so a failed gamepad start is not undone by mistake.
    Uint32 subsystems = 0;
    bool hidden = false;
    bool software = false;
    int samples = 0;

    // The order matters: the context goes before the window it was made for, and both before the
    // video subsystem they depend on.
    ~Impl() {
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        if (subsystems != 0) SDL_QuitSubSystem(subsystems);
    }
};

bool Window::HasDisplay() {
#if defined(__EMSCRIPTEN__)
    return true;  // the page's canvas
#elif defined(__linux__) || defined(__FreeBSD__)
    for (const char* variable : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return true;
    return false;
#else
    return true;
#endif
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    if (!HasDisplay()) {
        Log::Error("window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("window: SDL could not start its video: ") + SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->subsystems = SDL_INIT_VIDEO;
    // A missing controller stack is no reason to refuse a window.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        impl->subsystems |= SDL_INIT_GAMECONTROLLER;
    else
        Log::Warning(std::string("window: no gamepad support: ") + SDL_GetError());
    impl->hidden = options.hidden;

    // Unmapped until its context is settled: a window made only to probe the renderer and closed
    // again must never show, nor be taken for the game's window by whoever looks for it.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.fullscreen && !options.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Multisampling is a wish: when the display has no such format, try again without it; a
    // software rasteriser gets none unless asked, as it would cost several times the frame.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    glm::ivec2 size = options.size;
    if (options.fitDisplay && !options.hidden) {
        const int displays = SDL_GetNumVideoDisplays();
        const int display = options.display >= 0 && options.display < displays ? options.display : 0;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0 &&
            SDL_GetDisplayBounds(display, &usable) != 0) {
            Log::Warning(std::string("window: the display's size is unknown: ") + SDL_GetError());
        } else {
            // A display other than the remembered one: the old place means nothing there.
            const std::optional<glm::ivec2> at = display == options.display ? options.position : std::nullopt;
            const WindowPlace place =
                WindowPlacement::Place(size, at, {{usable.x, usable.y}, {usable.w, usable.h}}, display);
            x = place.position.x;
            y = place.position.y;
            size = place.size;
        }
    }
#ifdef __EMSCRIPTEN__
    // A phone's fill rate and the software rasterisers of test browsers: no multisampling.
    int wanted = 0;
#else
    int wanted = std::max(options.msaaSamples, 0);
#endif
    for (int attempt = 0; attempt < 3 && impl->context == nullptr; ++attempt) {
        SetContextAttributes(wanted);
        impl->window = SDL_CreateWindow(options.title.c_str(), x, y, size.x, size.y, flags);
        if (impl->window != nullptr) impl->context = SDL_GL_CreateContext(impl->window);
        if (impl->context != nullptr) {
            impl->software = IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
            if (wanted == 0 || !impl->software || options.msaaInSoftware) break;
            Log::Info("window: software renderer, multisampling off");
            SDL_GL_DeleteContext(impl->context);
            impl->context = nullptr;
        }
        if (impl->window != nullptr) SDL_DestroyWindow(impl->window);
        impl->window = nullptr;
        if (wanted == 0) break;
        wanted = 0;
    }
    if (impl->context == nullptr) {
        Log::Error(std::string("window: no OpenGL 3.3 core context: ") + SDL_GetError());
        return nullptr;
    }
#ifndef __EMSCRIPTEN__
    if (epoxy_gl_version() < 33) {
        Log::Error("window: OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version()));
        return nullptr;
    }
#endif
    if (!options.hidden) SDL_ShowWindow(impl->window);
#ifndef __EMSCRIPTEN__
    // On the web the page's animation frame sets the pace; SDL would switch it to timers.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
#endif
    GLint sampleCount = 0;
    glGetIntegerv(GL_SAMPLES, &sampleCount);
    impl->samples = sampleCount;
    if (impl->samples > 0) glEnable(GL_MULTISAMPLE);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> i) : impl(std::move(i)) {}
// Defined here rather than in the header because unique_ptr needs the complete Impl to delete it.
Window::~Window() = default;

bool Window::PollEvent(WindowEvent& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        out = WindowEvent{};
        switch (e.type) {
            case SDL_QUIT:
                out.type = WindowEventType::Quit;
                return true;
            case SDL_APP_WILLENTERBACKGROUND:
                out.type = WindowEventType::EnterBackground;
                return true;
            case SDL_APP_DIDENTERFOREGROUND:
                out.type = WindowEventType::EnterForeground;
                return true;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        out.type = WindowEventType::Resized;
                        out.size = {e.window.data1, e.window.data2};
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.type = WindowEventType::FocusGained;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.type = WindowEventType::FocusLost;
                        return true;
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        out.type = WindowEventType::Hidden;
                        return true;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                        out.type = WindowEventType::Shown;
                        return true;
                    case SDL_WINDOWEVENT_CLOSE:
                        out.type = WindowEventType::Quit;
                        return true;
                    default:
                        continue;
                }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                out.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
                out.key = KeyFrom(e.key.keysym.sym);
                out.repeat = e.key.repeat != 0;
                if (out.type == WindowEventType::KeyDown && out.key == Key::F11 && !out.repeat)
                    SetFullscreen(!Fullscreen());
                return true;
            // Touches also arrive as mouse events; those are reported once, as touches.
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) continue;
                out.type =
                    e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::MouseDown : WindowEventType::MouseUp;
                out.mouseButton = MouseButtonFrom(e.button.button);
                out.position = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                return true;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
                out.type = WindowEventType::MouseMove;
                out.position = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
                out.delta = {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
                return true;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID) continue;
                out.type = WindowEventType::MouseWheel;
                out.delta = {e.wheel.preciseX, e.wheel.preciseY};
                return true;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                out.type = e.type == SDL_FINGERDOWN ? WindowEventType::TouchDown
                           : e.type == SDL_FINGERUP ? WindowEventType::TouchUp
                                                    : WindowEventType::TouchMove;
                const glm::vec2 size = Size();
                out.position = glm::vec2(e.tfinger.x, e.tfinger.y) * size;
                out.delta = glm::vec2(e.tfinger.dx, e.tfinger.dy) * size;
                out.fingerId = e.tfinger.fingerId;
                return true;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // Opened for the rest of the run; SDL closes it when the subsystem quits.
                if (SDL_GameControllerOpen(e.cdevice.which) == nullptr) continue;
                out.type = WindowEventType::GamepadAdded;
                out.gamepadId = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
                return true;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which))
                    SDL_GameControllerClose(pad);
                out.type = WindowEventType::GamepadRemoved;
                out.gamepadId = e.cdevice.which;
                return true;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                out.type = e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEventType::GamepadButtonDown
                                                              : WindowEventType::GamepadButtonUp;
                out.gamepadButton = GamepadButtonFrom(e.cbutton.button);
                out.gamepadId = e.cbutton.which;
                return true;
            case SDL_CONTROLLERAXISMOTION:
                out.type = WindowEventType::GamepadAxis;
                out.gamepadAxis = GamepadAxisFrom(e.caxis.axis);
                out.axisValue = AxisValue(e.caxis.value);
                out.gamepadId = e.caxis.which;
                return true;
            default:
                continue;
        }
    }
    return false;
}

void Window::Swap() {
    // A hidden window draws offscreen and has nothing to show; presenting would only copy pixels.
    if (!impl->hidden) SDL_GL_SwapWindow(impl->window);
}

glm::ivec2 Window::Size() const {
    glm::ivec2 size;
    SDL_GetWindowSize(impl->window, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 size;
    SDL_GL_GetDrawableSize(impl->window, &size.x, &size.y);
    return size;
}

// Compares widths only. 1080 pixels across 540 points gives 2; a window without width gives 1
// rather than a division by zero.
float Window::PixelScale() const {
    const glm::ivec2 points = Size();
    if (points.x <= 0) return 1.0f;
    return static_cast<float>(DrawableSize().x) / static_cast<float>(points.x);
}

int Window::MsaaSamples() const {
    return impl->samples;
}
bool Window::SoftwareRenderer() const {
    return impl->software;
}
bool Window::Hidden() const {
    return impl->hidden;
}

// Asks SDL each time instead of keeping a flag, so the answer holds even after a switch that
// failed.
bool Window::Fullscreen() const {
    return (SDL_GetWindowFlags(impl->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

WindowPlace Window::Place() const {
    WindowPlace place;
    SDL_GetWindowPosition(impl->window, &place.position.x, &place.position.y);
    place.size = Size();
    place.display = std::max(SDL_GetWindowDisplayIndex(impl->window), 0);
    return place;
}

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(impl->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("window: fullscreen could not be switched: ") + SDL_GetError());
}

void Window::SetVsync(bool on) {
#ifndef __EMSCRIPTEN__
    SDL_GL_SetSwapInterval(on ? 1 : 0);
#else
    (void)on;
#endif
}
void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(impl->window, title.c_str());
}

}  // namespace engine
