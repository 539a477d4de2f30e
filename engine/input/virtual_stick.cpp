#include "engine/input/virtual_stick.h"

#include <cmath>

#include "engine/core/scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_registry.h"

namespace engine {

namespace {
bool Finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Shortens long input without turning it: (3, 4) becomes (0.6, 0.8).
glm::vec2 ClampToUnit(glm::vec2 v) {
    if (!Finite(v)) return glm::vec2(0);
    float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

// 0 inside the dead zone, then rising to 1 at the rim; never longer than 1.
glm::vec2 ApplyDeadZone(glm::vec2 v, float deadZone) {
    // The cap at 0.95 keeps the divisor below away from zero.
    float dz = deadZone > 0 ? (deadZone < 0.95f ? deadZone : 0.95f) : 0.0f;
    float len = glm::length(v);
    if (!(len > dz)) return glm::vec2(0);
    // With a dead zone of 0.1, a length of 0.55 reads (0.55 - 0.1) / 0.9 = 0.5.
    float reading = (len - dz) / (1.0f - dz);
    return v / len * (reading < 1.0f ? reading : 1.0f);
}
}  // namespace

void VirtualStick::Describe(TypeBuilder<VirtualStick>& t) {
    t.Field("radius", &VirtualStick::radius);
    t.Field("deadZone", &VirtualStick::deadZone);
    t.Field("padDeadZone", &VirtualStick::padDeadZone);
    t.Field("restAnchor", &VirtualStick::restAnchor);
}

glm::vec2 VirtualStick::Value() const {
    return IsActiveAndEnabled() ? ShownValue() : glm::vec2(0);
}

glm::vec2 VirtualStick::ShownValue() const {
    // Hidden, the drag and the scripted input are already gone (OnDisable, and neither is taken).
    for (glm::vec2 v : {DragValue(), KeyValue(), ApplyDeadZone(pad, padDeadZone), scripted, recorded})
        if (v.x != 0 || v.y != 0) return v;
    return glm::vec2(0);
}

// Leaves `pointerDown` alone, so a finger still held has to lift and press again before it can
// drag.
void VirtualStick::Reset() {
    dragging = false;
    keys = 0;
    pad = glm::vec2(0);
    scripted = glm::vec2(0);
    recorded = glm::vec2(0);
}

void VirtualStick::SetRecorded(glm::vec2 reading) {
    recorded = Finite(reading) ? reading : glm::vec2(0);
}

void VirtualStick::SetInput(glm::vec2 input) {
    if (IsActiveAndEnabled()) scripted = ClampToUnit(input);
}

void VirtualStick::FeedPointer(bool down, glm::vec2 position) {
    if (!Finite(position)) return;
    // Only the change from up to down can start a drag. The state is tracked while hidden too, so
    // a press refused by UI or a hidden stick does not become a drag by moving later.
    bool pressed = down && !pointerDown;
    pointerDown = down;
    pointer = position;
    if (!down) {
        dragging = false;
    } else if (pressed && IsActiveAndEnabled() && !EventSystem::Of(scene()).Raycast(position)) {
        dragging = true;
        origin = position;
    }
}

void VirtualStick::FeedKey(StickKey key, bool down) {
    auto bit = static_cast<uint8_t>(1u << static_cast<unsigned>(key));
    keys = down ? static_cast<uint8_t>(keys | bit) : static_cast<uint8_t>(keys & ~bit);
}

void VirtualStick::FeedGamepad(glm::vec2 leftStick) {
    pad = ClampToUnit(leftStick);
}

float VirtualStick::RadiusPixels() const {
    // At least 1, because DragValue divides by the result.
    float r = std::isfinite(radius) && radius >= 1.0f ? radius : 1.0f;
    return r * Screen::Of(scene()).Scale();
}

glm::vec2 VirtualStick::BasePosition() const {
    if (dragging) return origin;
    return restAnchor * Screen::Of(scene()).Size();
}

glm::vec2 VirtualStick::KnobPosition() const {
    if (!dragging) return BasePosition();
    glm::vec2 delta = pointer - origin;
    // The knob stops at the rim while the pointer goes on: 200 pixels of drag with an 80 pixel
    // radius draws it 80 pixels out.
    float r = RadiusPixels();
    float len = glm::length(delta);
    return origin + (len > r ? delta / len * r : delta);
}

glm::vec2 VirtualStick::DragValue() const {
    if (!dragging) return glm::vec2(0);
    glm::vec2 delta = (pointer - origin) / RadiusPixels();
    // Screen y grows downwards and the stick's y grows upwards, hence the sign change.
    return ApplyDeadZone({delta.x, -delta.y}, deadZone);
}

glm::vec2 VirtualStick::KeyValue() const {
    // Two keys for the same side count once, and opposite sides cancel to 0.
    float x = static_cast<float>((Held(StickKey::D) || Held(StickKey::Right)) -
                                 (Held(StickKey::A) || Held(StickKey::Left)));
    float y = static_cast<float>((Held(StickKey::W) || Held(StickKey::Up)) -
                                 (Held(StickKey::S) || Held(StickKey::Down)));
    glm::vec2 v(x, y);
    // A diagonal reads about 0.707 on each axis, so it is no faster than a straight direction.
    return x != 0 && y != 0 ? v / std::sqrt(2.0f) : v;
}

void VirtualStick::OnEnable() {
    UiRegistry::Of(scene()).Add(*this);
}

void VirtualStick::OnDisable() {
    UiRegistry::RemoveFrom(scene(), *this);
    dragging = false;
    scripted = glm::vec2(0);
}

}  // namespace engine
