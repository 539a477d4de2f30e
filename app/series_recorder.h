#pragma once
// The time series of a headless run: one JSON line per simulated second, for balance runs.
//
// A line holds `t` (whole simulated seconds), every field of the run's report except the
// wall-clock and bookkeeping ones (so fields the report gains later appear here as they come),
// and what only a frame-by-frame watch can tell:
//   cashEarned, cashSpent  what the notes collected credited and what zones and rows took since
//                          the run began, as the scene's ShopRecord counted them
//   idleSeconds            time the player stood: its stick under kIdleStick (a player held at a
//                          station reads no stick either); absent while the scene has no player
//   mission                the onboarding mission running, when the scene has onboarding
//   onboardingComplete     true once the onboarding has ended
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/ref.h"

namespace engine {
class Scene;
}
namespace game {
class PlayerMovement;
}

namespace app {

class SeriesRecorder {
public:
    static constexpr float kIdleStick = 0.05f;

    // Throws std::runtime_error naming the file when it cannot be written.
    explicit SeriesRecorder(const std::filesystem::path& path);

    // Call after every frame. `report` builds the run's report as it stands; it is called only
    // when a line is due.
    void AfterFrame(engine::Scene& scene, float deltaTime, double simulatedSeconds,
                    const std::function<nlohmann::json()>& report);

    long Lines() const { return lines; }

private:
    void WatchPlayer(engine::Scene& scene, float deltaTime);
    nlohmann::json Line(engine::Scene& scene, long second, nlohmann::json report) const;

    std::filesystem::path path;
    std::ofstream out;
    engine::Ref<game::PlayerMovement> player;
    double idleSeconds = 0;
    bool playerSeen = false;
    long lines = 0;
};

}  // namespace app
