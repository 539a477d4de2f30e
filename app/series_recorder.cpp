#include "app/series_recorder.h"

#include <cmath>
#include <glm/glm.hpp>
#include <stdexcept>

#include "engine/core/enum_names.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/managers/boarding_manager.h"
#include "game/managers/cash_manager.h"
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

void SeriesRecorder::WatchWallet(const engine::Scene& scene) {
    game::CashManager* current = game::CashManager::Instance(scene);
    if (!current) return;
    int64_t total = current->totalCash;
    // A new wallet (progress reset) is taken as it comes, not as a rise or a fall.
    if (current == wallet.Get()) {
        if (total > lastCash) earned += total - lastCash;
        if (total < lastCash) spent += lastCash - total;
    }
    wallet = current;
    lastCash = total;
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
    WatchWallet(scene);
    WatchPlayer(scene, deltaTime);
    // A small tolerance: 60 frames of a float frame time sum to a hair under a second.
    long second = static_cast<long>(std::floor(simulatedSeconds + 1e-6));
    if (second <= lines) return;
    out << Line(scene, second, report()).dump() << '\n';
    out.flush();
    lines = second;
    if (!out) throw std::runtime_error("cannot write the series " + path.string());
}

nlohmann::json SeriesRecorder::Line(const engine::Scene& scene, long second, nlohmann::json report) const {
    nlohmann::json line;
    line["t"] = second;
    line["cashEarned"] = earned;
    line["cashSpent"] = spent;
    if (playerSeen) line["idleSeconds"] = std::round(idleSeconds * 1000) / 1000;
    if (const game::BoardingManager* boarding = game::BoardingManager::Instance(scene)) {
        line["mission"] = std::string(engine::EnumToString(boarding->curState));
        line["onboardingComplete"] =
            boarding->tutorialShown || boarding->curState == game::BoardingState::Complete;
    }
    for (const char* key : kSkipped) report.erase(key);
    for (auto& [key, value] : report.items()) line[key] = value;
    return line;
}

}  // namespace app
