#include "app/run_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/managers/cash_manager.h"
#include "game/managers/workers_manager.h"
#include "game/systems/player/player_movement.h"

namespace app {

namespace {
double RoundTo(double value, double step) {
    return std::round(value / step) * step;
}

// Nearest rank: the smallest time that `share` of the frames did not exceed.
float Percentile(const std::vector<float>& sorted, double share) {
    size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}
}  // namespace

nlohmann::json MakeReport(const SessionOptions& options, const RunResult& run, int errorsBefore) {
    nlohmann::json report;
    report["simulatedSeconds"] = run.simulatedSeconds;
    report["frames"] = run.frames;
    report["wallSeconds"] = run.wallSeconds;
    report["seed"] = options.seed;
    auto* wallet = game::CashManager::Instance.Get();
    report["cash"] = wallet ? wallet->totalCash : 0;
    report["customersServed"] = run.customersServed;
    report["cashSpent"] = run.cashSpent;
    report["carsServed"] = run.carsServed;
    report["loggedErrors"] = engine::Log::ErrorCount() - errorsBefore;
    auto* roster = game::WorkersManager::Instance.Get();
    report["workers"] = roster ? static_cast<long>(roster->curWorkers.size()) : 0L;
    report["jobsDone"] = roster ? roster->JobsDone() : 0L;
    return report;
}

void AddPlayFields(nlohmann::json& report, engine::Scene& scene, std::vector<float> frameMs) {
    nlohmann::json& position = report["player"]["position"];
    if (auto* player = scene.FindObjectOfType<game::PlayerMovement>()) {
        glm::vec3 p = player->transform().Position();
        position = {p.x, p.y, p.z};
    } else {
        position = nullptr;
    }
    nlohmann::json& times = report["frameMs"];
    if (frameMs.empty()) {
        times = nullptr;
        return;
    }
    std::sort(frameMs.begin(), frameMs.end());
    size_t n = frameMs.size();
    double median = n % 2 ? frameMs[n / 2] : 0.5 * (static_cast<double>(frameMs[n / 2 - 1]) + frameMs[n / 2]);
    times = {{"median", RoundTo(median, 0.001)}, {"p95", RoundTo(Percentile(frameMs, 0.95), 0.001)}};
}

bool WriteReport(const nlohmann::json& report, const std::string& path) {
    if (path.empty()) {
        std::cout << report.dump(2) << "\n";
        return true;
    }
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "breadshop: cannot write the report %s\n", path.c_str());
        return false;
    }
    out << report.dump(2) << "\n";
    return static_cast<bool>(out);
}

}  // namespace app
