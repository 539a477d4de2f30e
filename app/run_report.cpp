#include "app/run_report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/bot/autoplay_player.h"
#include "game/helpers/shop_record.h"
#include "game/systems/player/player_movement.h"

namespace app {

namespace {
double RoundTo(double value, double step) {
    return std::round(value / step) * step;
}

// Nearest rank: the smallest time that `share` of the frames did not exceed.
float Percentile(const std::vector<float>& sorted, double share) {
    // Ranks count from 1, so the index is one less: 30 frames at 0.95 give 28.5, rank 29, index
    // 28. The clamp keeps a share of 0 on the first frame. The list must be in ascending order and
    // not empty; AddPlayFields returns early when it is.
    size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}
}  // namespace

nlohmann::json OnboardingReport(engine::Scene& scene) {
    const std::optional<game::ShopRecord::Onboarding> script = game::ShopRecord::Of(scene).OnboardingState();
    if (!script) return nullptr;
    nlohmann::json missions = nlohmann::json::array();
    for (const auto& reached : script->missions)
        missions.push_back({{"state", engine::EnumToString(reached.state)},
                            {"atSeconds", RoundTo(reached.atSeconds, 1e-6)}});
    return {{"complete", script->complete}, {"index", script->index}, {"missions", std::move(missions)}};
}

nlohmann::json MakeReport(engine::Scene& scene, const SessionOptions& options, const RunResult& run,
                          int errorsBefore) {
    const game::ShopRecord& shop = game::ShopRecord::Of(scene);
    const game::ShopRecord::Tally counts = shop.Counts();
    nlohmann::json report;
    report["simulatedSeconds"] = run.simulatedSeconds;
    report["frames"] = run.frames;
    report["wallSeconds"] = run.wallSeconds;
    report["seed"] = options.seed;
    report["cash"] = shop.Cash();
    for (const game::ShopRecord::TallyField& field : game::ShopRecord::kTallyFields)
        if (field.reported) report[field.name] = counts.*field.member;
    report["loggedErrors"] = engine::Log::ErrorCount() - errorsBefore;
    report["workers"] = shop.Workers();
    report["jobsDone"] = shop.JobsDone();
    report["onboarding"] = OnboardingReport(scene);
    return report;
}

// Takes the times by value, so sorting them leaves the caller's list in frame order.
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
    // An even count averages the two middle frames: 16, 17, 18 and 40 give 17.5.
    double median = n % 2 ? frameMs[n / 2] : 0.5 * (static_cast<double>(frameMs[n / 2 - 1]) + frameMs[n / 2]);
    times = {{"median", RoundTo(median, 0.001)}, {"p95", RoundTo(Percentile(frameMs, 0.95), 0.001)}};
}

nlohmann::json BotReport(const game::AutoplayPlayer& bot) {
    return {{"stuck", bot.Navigator().StuckCount()},
            {"recoveries", bot.Navigator().Recoveries()},
            {"taps", bot.Taps()},
            {"purchasesStarted", bot.PurchasesStarted()},
            {"profile", "expert"}};
}

nlohmann::json InvariantsReport(const std::vector<game::BrokenRule>& broken) {
    nlohmann::json list = nlohmann::json::array();
    for (const game::BrokenRule& b : broken)
        list.push_back({{"name", game::ShopInvariants::RuleName(b.rule)},
                        {"object", b.object},
                        {"frame", b.frame},
                        {"detail", b.detail}});
    return list;
}

bool WriteReport(const nlohmann::json& report, const std::string& path) {
    const std::string text = report.dump(2) + "\n";
    const bool toStdout = path.empty();
    const std::string where = toStdout ? std::string("to standard output") : path;
    std::FILE* out = toStdout ? stdout : std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "breadshop: cannot write the report %s: %s\n", where.c_str(),
                     std::strerror(errno));
        return false;
    }
    // Every step is checked: a full disk takes the text into the buffer and fails only at the
    // flush or the close.
    int error = 0;
    // `error` keeps the first failure, so the message names the cause and not what followed from
    // it. A failed write still goes on to the flush and the close, so the file handle is released.
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) error = errno;
    if (std::fflush(out) != 0 && error == 0) error = errno;
    // Only a file opened here is closed; standard output stays open for later writers. Its error
    // flag is asked instead, and since ferror gives no reason of its own, EIO stands for it.
    if (!toStdout && std::fclose(out) != 0 && error == 0) error = errno;
    if (toStdout && std::ferror(out) && error == 0) error = EIO;
    if (error != 0) {
        std::fprintf(stderr, "breadshop: cannot write the report %s: %s\n", where.c_str(),
                     std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace app
