#pragma once
// What the commands of the command line share: the checks of their values, the options every
// command that plays takes, and the exit status of a run whose last state may not be saved.
#include <CLI/CLI.hpp>
#include <string>

#include "app/run_bot.h"
#include "app/session.h"

namespace engine {
class PrefsStore;
}

namespace app {

// An empty value is never meant: `--save ''` would fall back to the default save, `--seed ''` to 0.
extern const CLI::Validator kNotEmpty;
extern const CLI::Validator kSeed;
extern const CLI::Validator kPositiveSeconds;
extern const CLI::Validator kFrameCount;

// --save, --memory, --scene and --fresh; `savePath` stays empty when no save is named.
void AddCommonOptions(CLI::App& cmd, SessionOptions& options, std::string& savePath);

// `--bot` alone is the expert; `--bot monkey` names another profile.
CLI::Option* AddBotOption(CLI::App& cmd, std::string& profile, const std::string& help);
BotProfile ProfileOf(const std::string& name);

// `status`, unless the last state could not be written (a full disk): then the player hears
// since when, and the run ends with 4 rather than as if all were well.
int SavedStatus(const engine::PrefsStore& store, int status);

}  // namespace app
