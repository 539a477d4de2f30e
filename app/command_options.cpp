#include "app/command_options.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "engine/store/prefs_store.h"

namespace app {

const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "expected a value, got an empty one" : ""; },
    "");

const CLI::Validator kSeed(
    [](std::string& text) -> std::string {
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 10 &&
            std::stoull(text) <= 4294967295ull)
            return {};
        return "expected a whole number from 0 to 4294967295, got \"" + text + "\"";
    },
    "SEED");

const CLI::Validator kPositiveSeconds(
    [](std::string& text) -> std::string {
        try {
            size_t used = 0;
            double v = std::stod(text, &used);
            if (used == text.size() && v > 0 && v <= 1e7) return {};
        } catch (const std::exception&) {
        }
        return "expected a number of seconds above 0 (at most 10000000), got \"" + text + "\"";
    },
    "SECONDS");

const CLI::Validator kFrameCount(
    [](std::string& text) -> std::string {
        try {
            size_t used = 0;
            long v = std::stol(text, &used);
            if (used == text.size() && v >= 1 && v <= 1000000) return {};
        } catch (const std::exception&) {
        }
        return "expected a whole number of frames from 1 to 1000000, got \"" + text + "\"";
    },
    "FRAMES");

namespace {
const CLI::Validator kBotProfile(
    [](std::string& text) -> std::string { return text.empty() ? std::string() : BotProfileProblem(text); },
    "");
}  // namespace

void AddCommonOptions(CLI::App& cmd, SessionOptions& options, std::string& savePath) {
    auto* save = cmd.add_option("--save", savePath, "Save file (default: $XDG_DATA_HOME/breadshop/save.db)")
                     ->check(kNotEmpty);
    cmd.add_flag("--memory", options.memory, "Keep progress in memory only; nothing is saved")
        ->excludes(save);
    cmd.add_option("--scene", options.scenePath, "Scene file to play")
        ->check(kNotEmpty)
        ->check(CLI::ExistingFile);
    cmd.add_flag("--fresh", options.fresh, "Start from scratch; the old save is kept beside the new one");
}

CLI::Option* AddBotOption(CLI::App& cmd, std::string& profile, const std::string& help) {
    return cmd.add_option("--bot", profile, help)->expected(0, 1)->check(kBotProfile)->type_name("[PROFILE]");
}

BotProfile ProfileOf(const std::string& name) {
    return name.empty() ? BotProfile::Expert : *BotProfileNamed(name);
}

int SavedStatus(const engine::PrefsStore& store, int status) {
    const std::optional<std::chrono::system_clock::time_point> since = store.UnsavedSince();
    if (!since) return status;
    const std::time_t at = std::chrono::system_clock::to_time_t(*since);
    std::tm local{};
    localtime_r(&at, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    const auto ago =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - *since);
    std::fprintf(stderr, "breadshop: progress since %s (%lld s ago) not saved: cannot write %s\n", clock,
                 static_cast<long long>(std::max<int64_t>(0, ago.count())), store.Path().c_str());
    return 4;
}

}  // namespace app
