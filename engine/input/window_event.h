#pragma once
// What the window reports each frame, in engine terms: the game never sees SDL's types.
#include <cstdint>
#include <glm/vec2.hpp>

namespace engine {

enum class WindowEventType {
    Quit,
    Resized,  // size: window size in points; the drawable size is on the Window
    FocusLost,
    FocusGained,
    EnterBackground,  // the app is about to be suspended (phones): save now
    EnterForeground,
    Hidden,  // minimised or hidden: nothing of the game can be seen
    Shown,
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMove,
    MouseWheel,
    TouchDown,
    TouchUp,
    TouchMove,
    GamepadAdded,
    GamepadRemoved,
    GamepadButtonDown,
    GamepadButtonUp,
    GamepadAxis,
};

// The keys the game reads; the rest arrive as Key::Other.
// clang-format off
enum class Key {
    Other,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Up, Down, Left, Right,
    Space, Enter, Escape, Tab, Backspace, Shift, Control, Alt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

enum class MouseButton { Left, Middle, Right, Other };

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Other };

enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Other
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Quit;
    Key key = Key::Other;
    bool repeat = false;  // key held down
    MouseButton mouseButton = MouseButton::Other;
    GamepadButton gamepadButton = GamepadButton::Other;
    GamepadAxis gamepadAxis = GamepadAxis::Other;
    glm::vec2 position{0.0f};  // mouse and touch: window points from the top left
    glm::vec2 delta{0.0f};     // mouse and touch motion, wheel steps
    glm::ivec2 size{0};        // Resized
    float axisValue = 0.0f;    // GamepadAxis: -1..1 (triggers 0..1)
    std::int64_t fingerId = 0;
    int gamepadId = 0;
};

}  // namespace engine
