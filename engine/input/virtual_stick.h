#pragma once
// The on-screen stick the player steers with: two axes from -1 to 1 (x right, y up).
//
// Sources, fed by the window between frames (or set by tests and the bot):
//   drag     a press starts the stick where it lands, unless it lands on UI that catches touches
//            (a button, a panel); the drag moves the knob, with a dead zone of `deadZone` of the
//            radius and the reading clamped to the unit circle; a release centres it
//   keys     WASD and the arrow keys, digital, a diagonal normalised to length 1
//   gamepad  the left stick, with its own radial dead zone
//   script   SetInput, for headless tests and the bot
//   replay   SetRecorded, a reading recorded earlier (ShownValue), played back as it was
// The first source with a non-zero reading wins, in that order: someone at the device
// overrides scripted input, and a drag overrides keys left held down.
//
// Dead zones are rescaled, so the reading grows from 0 at the dead zone's edge to 1 at full
// deflection instead of jumping.
//
// A hidden stick (its object inactive) or a disabled one reads (0, 0) and takes no press and no
// scripted input; hiding it also forgets the drag and the scripted input, so a finger still
// down when it reappears moves nothing until it presses again. Keys, the gamepad and a recorded
// reading are kept while hidden and count again once it is shown: a stick shown in the middle
// of a frame reads them at once.
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/type_builder.h"

namespace engine {

enum class StickKey : uint8_t { W, A, S, D, Up, Left, Down, Right };

class VirtualStick : public Component {
public:
    float radius = 80.0f;      // reference pixels from the centre to full deflection
    float deadZone = 0.1f;     // of the radius [Limits: 0..0.95]
    float padDeadZone = 0.2f;  // of the gamepad stick's travel [Limits: 0..0.95]
    // Where an idle stick is drawn: a point of the screen, 0..1, top left (0, 0).
    glm::vec2 restAnchor{0.5f, 0.8f};

    float Horizontal() const { return Value().x; }
    float Vertical() const { return Value().y; }
    glm::vec2 Value() const;
    // The reading once shown: Value() while shown; while hidden, what the stick will read when
    // it is shown again before anything else is fed. A recording keeps this, so a frame that
    // shows the stick part way through reads the same in the replay.
    glm::vec2 ShownValue() const;

    // Centres the stick: forgets the drag (until the next press), the keys held, the gamepad
    // reading and the scripted input.
    void Reset();
    void SetInput(glm::vec2 input);
    // A reading taken with ShownValue, played back exactly (not a number: (0, 0)); taken hidden
    // or shown and kept while hidden, like a held key.
    void SetRecorded(glm::vec2 reading);

    // The primary pointer in screen pixels (top left, y down), its state each time it changes
    // or moves.
    void FeedPointer(bool down, glm::vec2 position);
    void FeedKey(StickKey key, bool down);
    // The left stick, each axis -1..1, y up.
    void FeedGamepad(glm::vec2 leftStick);

    // For drawing, in screen pixels.
    bool IsDragging() const { return dragging; }
    glm::vec2 BasePosition() const;
    glm::vec2 KnobPosition() const;
    float RadiusPixels() const;

    // Listed with the scene's UiRegistry while live, for the UI walk.
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<VirtualStick>& t);

private:
    glm::vec2 DragValue() const;
    glm::vec2 KeyValue() const;
    bool Held(StickKey key) const { return (keys >> static_cast<unsigned>(key)) & 1u; }

    bool pointerDown = false;
    bool dragging = false;
    glm::vec2 origin{0};
    glm::vec2 pointer{0};
    uint8_t keys = 0;
    glm::vec2 pad{0};
    glm::vec2 scripted{0};
    glm::vec2 recorded{0};
};

}  // namespace engine
