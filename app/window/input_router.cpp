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

uint8_t Bit(StickKey key) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(key));
}
}  // namespace

void InputRouter::SetScene(engine::Scene& scene) {
    curScene = &scene;
    curStick.Reset();
    curFedDown = false;
    curHeldOver = curDeviceDown;
    if (!curSuspended) FeedKeys();
}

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
    curFedDown = down;
    engine::EventSystem::Of(*curScene).FeedPointer(down, curPosition);
    if (engine::VirtualStick* stick = Stick()) stick->FeedPointer(down, curPosition);
}

void InputRouter::PointerChanged(bool down, glm::vec2 points) {
    curDeviceDown = down;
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
    Forward(curFedDown);
}

void InputRouter::FeedKeys() {
    engine::VirtualStick* stick = Stick();
    if (stick == nullptr) return;
    for (StickKey key : kStickKeys) stick->FeedKey(key, (curKeys & Bit(key)) != 0);
}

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

void InputRouter::Handle(const engine::WindowEvent& event) {
    using engine::WindowEventType;
    switch (event.type) {
        case WindowEventType::MouseDown:
        case WindowEventType::MouseUp:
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
            if (event.fingerId != curFinger) break;
            curFinger = -1;
            PointerChanged(false, event.position);
            break;
        case WindowEventType::KeyDown:
        case WindowEventType::KeyUp: {
            std::optional<StickKey> key = StickKeyOf(event.key);
            if (!key || event.repeat) break;
            const bool down = event.type == WindowEventType::KeyDown;
            curKeys =
                down ? static_cast<uint8_t>(curKeys | Bit(*key)) : static_cast<uint8_t>(curKeys & ~Bit(*key));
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
            if (Pad* pad = FindPad(event.gamepadId, false)) *pad = Pad{};
            break;
        default:
            break;
    }
}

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
    if (curFedDown) Forward(false);
    curSuspended = true;
}

void InputRouter::Resume() {
    if (!curSuspended) return;
    curSuspended = false;
    curHeldOver = curDeviceDown;
    FeedKeys();
}

void InputRouter::ReleaseAll() {
    curDeviceDown = false;
    curHeldOver = false;
    curFinger = -1;
    curKeys = 0;
    for (Pad& pad : curPads) pad.left = glm::vec2(0.0f);
    if (curSuspended) return;
    if (curFedDown) Forward(false);
    FeedKeys();
    if (engine::VirtualStick* stick = Stick()) stick->FeedGamepad(glm::vec2(0.0f));
}

}  // namespace app
