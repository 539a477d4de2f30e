#pragma once
// Hands the window's input devices to the scene: the primary pointer (left mouse button, or the
// first finger down) to both the EventSystem and the VirtualStick, WASD and the arrow keys to
// the stick's keys, and the most deflected gamepad left stick to its pad axes. Pointer
// positions arrive in window points and go on in screen pixels.
//
// While a modal panel of the scene is shown (an upgrade sheet), the arrow keys and the d-pad
// move its selection, Enter, Space and A press the selected button and Escape and B its close
// button, through the EventSystem: those keys then neither steer nor reach the window's own
// handling (Escape does not pause). A held arrow repeats only if its press went to the panel.
//
// While suspended (the pause menu) nothing reaches the scene and a drag in progress is let go.
// On resume the keys still held are handed over, and a press that began during the pause is
// ignored until it lifts, so closing the menu with a click does not start the stick.
#include <array>
#include <cstdint>
#include <glm/vec2.hpp>

#include "engine/core/ref.h"
#include "engine/input/window_event.h"

namespace engine {
class Scene;
class VirtualStick;
}  // namespace engine

namespace app {

class InputRouter {
public:
    // A reset replaces the scene; the new one starts with nothing pressed.
    void SetScene(engine::Scene& scene);
    void SetPixelScale(float pixelsPerPoint) {
        curPixelScale = pixelsPerPoint > 0.0f ? pixelsPerPoint : 1.0f;
    }

    // Returns true when the scene's UI took the event, which then must not act elsewhere.
    bool Handle(const engine::WindowEvent& event);
    // Once a frame, before the scene's frame: the gamepad's reading.
    void BeforeFrame();

    void Suspend();
    void Resume();
    bool IsSuspended() const { return curSuspended; }
    // Lets go of every key, button and stick: after a focus loss their releases never arrive.
    void ReleaseAll();

private:
    struct Pad {
        int id = -1;  // -1: free slot
        glm::vec2 left{0.0f};
    };
    static constexpr size_t kMaxPads = 4;

    engine::VirtualStick* Stick();
    bool TakeKey(const engine::WindowEvent& event);
    bool TakeGamepadButton(const engine::WindowEvent& event);
    void PointerChanged(bool down, glm::vec2 points);
    void PointerMoved(glm::vec2 points);
    void Forward(bool down);
    void FeedKeys();
    Pad* FindPad(int id, bool add);

    engine::Scene* curScene = nullptr;
    engine::Ref<engine::VirtualStick> curStick;
    float curPixelScale = 1.0f;
    bool curSuspended = false;

    bool curDeviceDown = false;   // the pointer as the player holds it
    bool curFedDown = false;      // the pointer as the scene last heard it
    bool curHeldOver = false;     // down since before the scene could hear it
    glm::vec2 curPosition{0.0f};  // screen pixels
    std::int64_t curFinger = -1;
    uint8_t curKeys = 0;    // bit per engine::StickKey
    uint8_t curUiKeys = 0;  // the arrows, by StickKey bit, whose press went to the UI
    std::array<Pad, kMaxPads> curPads;
};

}  // namespace app
