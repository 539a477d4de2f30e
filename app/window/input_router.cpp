/*
 * Turns window events into pointer, stick and UI command input for the current scene. Handle
 * records what the devices do and passes on what the scene may see; gamepad tilt is only stored
 * there and fed by BeforeFrame. Two states are kept apart: curDeviceDown is what the hand does,
 * curFedDown what the scene was last told. Suspend cuts the scene off while the recording goes on,
 * so Resume can bring the keys up to date. Until SetScene is called, no input reaches a scene.
 */
#include "app/window/input_router.h"

#include <optional>

#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/ui/event_system.h"

namespace app {

namespace {
using engine::Key;
using engine::StickKey;

std::optional<StickKey> StickKeyOf(Key key) {
    switch (key) {
        case Key::W:
            return StickKey::W;
        case Key::A:
            return StickKey::A;
        case Key::S:
            return StickKey::S;
        case Key::D:
            return StickKey::D;
        case Key::Up:
            return StickKey::Up;
        case Key::Left:
            return StickKey::Left;
        case Key::Down:
            return StickKey::Down;
        case Key::Right:
            return StickKey::Right;
        default:
            return std::nullopt;
    }
}

constexpr StickKey kStickKeys[] = {StickKey::W,  StickKey::A,    StickKey::S,    StickKey::D,
                                   StickKey::Up, StickKey::Left, StickKey::Down, StickKey::Right};

// One bit per stick key. The StickKey values must stay within 0 to 7, as the cast would drop a
// higher bit.
uint8_t Bit(StickKey key) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(key));
}

// Arrows only: WASD still held from walking must not wander through a panel.
std::optional<engine::UiCommand> UiCommandOf(Key key) {
    switch (key) {
        case Key::Up:
            return engine::UiCommand::Up;
        case Key::Down:
            return engine::UiCommand::Down;
        case Key::Left:
            return engine::UiCommand::Left;
        case Key::Right:
            return engine::UiCommand::Right;
        case Key::Enter:
        case Key::Space:
            return engine::UiCommand::Submit;
        case Key::Escape:
            return engine::UiCommand::Cancel;
        default:
            return std::nullopt;
    }
}

std::optional<engine::UiCommand> UiCommandOf(engine::GamepadButton button) {
    using engine::GamepadButton;
    switch (button) {
        case GamepadButton::DPadUp:
            return engine::UiCommand::Up;
        case GamepadButton::DPadDown:
            return engine::UiCommand::Down;
        case GamepadButton::DPadLeft:
            return engine::UiCommand::Left;
        case GamepadButton::DPadRight:
            return engine::UiCommand::Right;
        case GamepadButton::A:
            return engine::UiCommand::Submit;
        case GamepadButton::B:
            return engine::UiCommand::Cancel;
        default:
            return std::nullopt;
    }
}
}  // namespace

// Forgets the stick and the press that belonged to the old scene. A button still down is marked
// held over, so the new scene sees no press until it is let go and pressed again. Held keys are
// fed at once, so walking carries on; when suspended, that waits for Resume.
void InputRouter::SetScene(engine::Scene& scene) {
    curScene = &scene;
    curStick.Reset();
    curFedDown = false;
    curHeldOver = curDeviceDown;
    if (!curSuspended) FeedKeys();
}

// Looks the stick up on first use and keeps it. A search that finds nothing is repeated on the
// next call, and callers must expect null.
engine::VirtualStick* InputRouter::Stick() {
    engine::VirtualStick* stick = curStick.Get();
    if (stick == nullptr && curScene != nullptr) {
        // The stick may start hidden, so inactive objects count too.
        stick = curScene->FindObjectOfType<engine::VirtualStick>(true);
        curStick = stick;
    }
    return stick;
}

void InputRouter::Forward(bool down) {
    if (curScene == nullptr) return;
    // Noted so that Suspend and ReleaseAll know whether the scene is still owed a release.
    curFedDown = down;
    engine::EventSystem::Of(*curScene).FeedPointer(down, curPosition);
    if (engine::VirtualStick* stick = Stick()) stick->FeedPointer(down, curPosition);
}

// State and position are saved before the suspended check, so Resume can tell whether the button
// is still down. The release that ends a held-over press is swallowed too, since the scene never
// saw that press begin.
void InputRouter::PointerChanged(bool down, glm::vec2 points) {
    curDeviceDown = down;
    // Points become pixels: (100, 50) at a scale of 2 gives (200, 100).
    curPosition = points * curPixelScale;
    if (curSuspended) return;
    if (curHeldOver) {
        if (!down) curHeldOver = false;
        return;
    }
    Forward(down);
}

void InputRouter::PointerMoved(glm::vec2 points) {
    curPosition = points * curPixelScale;
    if (curSuspended || curHeldOver) return;
    // A move repeats the last state fed, so a drag stays a drag and a hover stays a hover.
    Forward(curFedDown);
}

void InputRouter::FeedKeys() {
    engine::VirtualStick* stick = Stick();
    if (stick == nullptr) return;
    // Released keys are sent too, so the stick ends up matching curKeys whatever it held before.
    for (StickKey key : kStickKeys) stick->FeedKey(key, (curKeys & Bit(key)) != 0);
}

// Searches every slot for the id before taking a free one (id below 0). Otherwise a known pad
// could get a second slot once an earlier one became free.
InputRouter::Pad* InputRouter::FindPad(int id, bool add) {
    for (Pad& pad : curPads)
        if (pad.id == id) return &pad;
    if (!add) return nullptr;
    for (Pad& pad : curPads)
        if (pad.id < 0) {
            pad = Pad{id, glm::vec2(0.0f)};
            return &pad;
        }
    return nullptr;  // more pads than slots: the extra ones are not read
}

// Offers a key press to the UI; false lets it go on to the stick. A repeat counts only for an
// arrow whose first press the UI took, so an arrow held from walking does not start moving through
// a panel that opens. Enter, Space and Escape have no such bit, so holding one gives a single
// command.
bool InputRouter::TakeKey(const engine::WindowEvent& event) {
    if (curSuspended || curScene == nullptr) return false;
    std::optional<engine::UiCommand> command = UiCommandOf(event.key);
    if (!command) return false;
    std::optional<StickKey> arrow = StickKeyOf(event.key);
    if (event.repeat) {
        if (!arrow || (curUiKeys & Bit(*arrow)) == 0) return false;
        // The answer is ignored: the arrow belongs to the UI until its release clears the bit, so
        // it must not fall through to the stick.
        engine::EventSystem::Of(*curScene).FeedCommand(*command);
        return true;
    }
    if (!engine::EventSystem::Of(*curScene).FeedCommand(*command)) return false;
    if (arrow) curUiKeys = static_cast<uint8_t>(curUiKeys | Bit(*arrow));
    return true;
}

bool InputRouter::TakeGamepadButton(const engine::WindowEvent& event) {
    if (curSuspended || curScene == nullptr) return false;
    std::optional<engine::UiCommand> command = UiCommandOf(event.gamepadButton);
    return command && engine::EventSystem::Of(*curScene).FeedCommand(*command);
}

bool InputRouter::Handle(const engine::WindowEvent& event) {
    using engine::WindowEventType;
    switch (event.type) {
        case WindowEventType::MouseDown:
        case WindowEventType::MouseUp:
            // While a finger holds the pointer, the mouse can neither move it nor end its press.
            if (event.mouseButton == engine::MouseButton::Left && curFinger < 0)
                PointerChanged(event.type == WindowEventType::MouseDown, event.position);
            break;
        case WindowEventType::MouseMove:
            if (curFinger < 0) PointerMoved(event.position);
            break;
        case WindowEventType::TouchDown:
            if (curFinger >= 0) break;  // a second finger does not take the pointer over
            curFinger = event.fingerId;
            PointerChanged(true, event.position);
            break;
        case WindowEventType::TouchMove:
            if (event.fingerId == curFinger) PointerMoved(event.position);
            break;
        case WindowEventType::TouchUp:
            // Only the finger that took the pointer may release it; lifting another leaves the
            // press alone.
            if (event.fingerId != curFinger) break;
            curFinger = -1;
            PointerChanged(false, event.position);
            break;
        case WindowEventType::KeyDown:
        case WindowEventType::KeyUp: {
            // A press the UI takes returns before curKeys changes, so the same arrow does not also
            // walk. Releases are not offered to the UI and clear the key from both masks.
            if (event.type == WindowEventType::KeyDown && TakeKey(event)) return true;
            std::optional<StickKey> key = StickKeyOf(event.key);
            if (!key || event.repeat) break;
            const bool down = event.type == WindowEventType::KeyDown;
            if (!down) curUiKeys = static_cast<uint8_t>(curUiKeys & ~Bit(*key));
            curKeys =
                down ? static_cast<uint8_t>(curKeys | Bit(*key)) : static_cast<uint8_t>(curKeys & ~Bit(*key));
            // curKeys is already up to date here even when suspended, and Resume feeds the result.
            if (!curSuspended)
                if (engine::VirtualStick* stick = Stick()) stick->FeedKey(*key, down);
            break;
        }
        case WindowEventType::GamepadAxis:
            if (event.gamepadAxis != engine::GamepadAxis::LeftX &&
                event.gamepadAxis != engine::GamepadAxis::LeftY)
                break;
            if (Pad* pad = FindPad(event.gamepadId, true)) {
                // SDL's y grows downwards; the stick's grows upwards.
                if (event.gamepadAxis == engine::GamepadAxis::LeftX)
                    pad->left.x = event.axisValue;
                else
                    pad->left.y = -event.axisValue;
            }
            break;
        case WindowEventType::GamepadRemoved:
            // Resetting the slot drops the last tilt, which BeforeFrame would otherwise go on
            // feeding.
            if (Pad* pad = FindPad(event.gamepadId, false)) *pad = Pad{};
            break;
        case WindowEventType::GamepadButtonDown:
            return TakeGamepadButton(event);
        default:
            break;
    }
    return false;
}

// Feeds the pad tilted furthest, so one lying idle does not cancel the one in use: (0.6, 0.8) with
// squared length 1 beats (0.5, 0) with 0.25. With no tilt at all zero is fed, which lets the stick
// go.
void InputRouter::BeforeFrame() {
    if (curSuspended) return;
    glm::vec2 strongest(0.0f);
    for (const Pad& pad : curPads)
        if (pad.id >= 0 && glm::dot(pad.left, pad.left) > glm::dot(strongest, strongest))
            strongest = pad.left;
    if (engine::VirtualStick* stick = Stick()) stick->FeedGamepad(strongest);
}

void InputRouter::Suspend() {
    if (curSuspended) return;
    // Ends a press the scene has seen, because the real release may come while suspended and would
    // not be passed on.
    if (curFedDown) Forward(false);
    curSuspended = true;
}

void InputRouter::Resume() {
    if (!curSuspended) return;
    curSuspended = false;
    // A button held through the pause stays hidden until it is let go; the next press is the first
    // the scene sees.
    curHeldOver = curDeviceDown;
    FeedKeys();
}

// Treats every button, finger, key and pad as let go, whatever the devices last said. When
// suspended, clearing the records is enough: Suspend has already released the pointer, and Resume
// will feed the empty key mask.
void InputRouter::ReleaseAll() {
    curUiKeys = 0;
    curDeviceDown = false;
    curHeldOver = false;
    curFinger = -1;
    curKeys = 0;
    // Only the tilt is cleared; the ids stay, so the pads keep their slots.
    for (Pad& pad : curPads) pad.left = glm::vec2(0.0f);
    if (curSuspended) return;
    if (curFedDown) Forward(false);
    FeedKeys();
    if (engine::VirtualStick* stick = Stick()) stick->FeedGamepad(glm::vec2(0.0f));
}

}  // namespace app
