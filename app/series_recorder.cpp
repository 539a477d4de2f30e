#include "app/series_recorder.h"

#include <cmath>
#include <glm/glm.hpp>
#include <optional>
#include <stdexcept>

#include "engine/core/enum_names.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/helpers/shop_record.h"
#include "game/systems/player/player_movement.h"

namespace app {

namespace {
// Fields that describe the run rather than the shop at a moment, or that differ between two
// runs of the same seed.
constexpr const char* kSkipped[] = {"simulatedSeconds", "wallSeconds", "frames", "seed", "player", "frameMs"};
}  // namespace

SeriesRecorder::SeriesRecorder(const std::filesystem::path& path) : path(path), out(path) {
    if (!out) throw std::runtime_error("cannot write the series " + path.string());
}

void SeriesRecorder::WatchPlayer(engine::Scene& scene, float deltaTime) {
    if (!player) player = scene.FindObjectOfType<game::PlayerMovement>();
    const game::PlayerMovement* mover = player.Get();
    if (!mover) return;
    playerSeen = true;
    if (glm::length(mover->input) < kIdleStick) idleSeconds += deltaTime;
}

void SeriesRecorder::AfterFrame(engine::Scene& scene, float deltaTime, double simulatedSeconds,
                                const std::function<nlohmann::json()>& report) {
    WatchPlayer(scene, deltaTime);
    // A small tolerance: 60 frames of a float frame time sum to a hair under a second.
    long second = static_cast<long>(std::floor(simulatedSeconds + 1e-6));
    if (second <= lines) return;
    out << Line(scene, second, report()).dump() << '\n';
    out.flush();
    lines = second;
    if (!out) throw std::runtime_error("cannot write the series " + path.string());
}

nlohmann::json SeriesRecorder::Line(engine::Scene& scene, long second, nlohmann::json report) const {
    const game::ShopRecord& shop = game::ShopRecord::Of(scene);
    const game::ShopRecord::Tally counts = shop.Counts();
    nlohmann::json line;
    line["t"] = second;
    line["cashEarned"] = counts.cashEarned;
    line["cashSpent"] = counts.cashSpent;
    if (playerSeen) line["idleSeconds"] = std::round(idleSeconds * 1000) / 1000;
    if (const std::optional<game::ShopRecord::Onboarding> boarding = shop.OnboardingState()) {
        line["mission"] = std::string(engine::EnumToString(boarding->current));
        line["onboardingComplete"] = boarding->complete || boarding->current == game::BoardingState::Complete;
    }
    for (const char* key : kSkipped) report.erase(key);
    for (auto& [key, value] : report.items()) line[key] = value;
    return line;
}

}  // namespace app
