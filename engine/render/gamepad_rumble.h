#pragma once
// The haptics motor of desktop builds: a pulse rumbles every open gamepad briefly. A pad without
// motors, or none at all, leaves the pulse unfelt and says nothing: it is not an error.
#include <cstdint>

#include "engine/fx/haptics.h"

namespace engine {

class GamepadRumble : public HapticsMotor {
public:
    // A rigid impact: a short, firm knock on both motors (0..65535).
    static constexpr uint16_t kLowFrequency = 0x6000;
    static constexpr uint16_t kHighFrequency = 0xA000;
    static constexpr uint32_t kMilliseconds = 60;

    void Pulse() override;
    // Pulses that reached at least one gamepad.
    int64_t FeltCount() const { return felt; }

private:
    int64_t felt = 0;
};

}  // namespace engine
