#include "game/helpers/upgrade_effect.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/managers/workers_manager.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"

namespace game {

namespace {
// " → " in UTF-8.
constexpr const char* kArrow = " \xE2\x86\x92 ";

std::string Line(const char* what, const std::string& now, const std::string& next, bool maxed) {
    std::string text = std::string(what) + " " + now;
    if (!maxed) text += kArrow + next;
    return text;
}

// Every pile gets the profits upgrade; one that is switched on speaks for them.
const CashGenerationSystem* AnyPile(engine::Scene& scene) {
    if (const auto* live = scene.FindObjectOfType<CashGenerationSystem>()) return live;
    return scene.FindObjectOfType<CashGenerationSystem>(true);
}
}  // namespace

std::string UpgradeEffect::Number(float value) {
    if (!std::isfinite(value)) return "?";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    std::string text(buffer);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

std::string UpgradeEffect::NextLevelText(engine::Scene& scene, ItemUpgradeType type, bool maxed) {
    switch (type) {
        case ItemUpgradeType::PlayerSpeed: {
            const auto* player = scene.FindObjectOfType<PlayerMovement>();
            if (!player) return {};
            return Line("Speed", Number(player->speed), Number(player->SpeedAfterUpgrade()), maxed);
        }
        case ItemUpgradeType::PlayerLimit: {
            const auto* player = scene.FindObjectOfType<PlayerMovement>();
            const auto* stack = player ? player->gameObject().GetComponent<StackingSystem>() : nullptr;
            if (!stack) return {};
            return Line("Carry", std::to_string(stack->capacity),
                        std::to_string(stack->CapacityAfterUpgrade()), maxed);
        }
        case ItemUpgradeType::WorkerSpeed: {
            const WorkersManager* roster = WorkersManager::Instance(scene);
            if (!roster) return {};
            return Line("Speed", Number(roster->WorkerSpeed()), Number(roster->WorkerSpeedAfterUpgrade()),
                        maxed);
        }
        case ItemUpgradeType::WorkerLimit: {
            const WorkersManager* roster = WorkersManager::Instance(scene);
            if (!roster) return {};
            return Line("Carry", std::to_string(roster->WorkerCapacity()),
                        std::to_string(roster->WorkerCapacityAfterUpgrade()), maxed);
        }
        case ItemUpgradeType::AddWorker: {
            const WorkersManager* roster = WorkersManager::Instance(scene);
            if (!roster) return {};
            const int32_t now = roster->WorkerCount();
            // A hire with every place taken brings nobody: say so rather than promise one.
            if (!maxed && now >= roster->HireLimit()) return "Workers " + std::to_string(now) + " (full)";
            return Line("Workers", std::to_string(now), std::to_string(now + 1), maxed);
        }
        case ItemUpgradeType::AddProfits: {
            const CashGenerationSystem* pile = AnyPile(scene);
            if (!pile) return {};
            return Line("Per note", "$" + std::to_string(pile->cashPerPickUp),
                        "$" + std::to_string(pile->ProfitAfterUpgrade()), maxed);
        }
    }
    throw std::out_of_range("upgradeType");
}

}  // namespace game
