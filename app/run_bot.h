#pragma once
// The autoplay player of a headless run, whichever its profile, over the session it plays: it
// gives each frame's input and, for a profile that does so, sends the app to the background and
// relaunches it in the run.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ref.h"

namespace engine {
class VirtualStick;
}
namespace game {
class AutoplayPlayer;
class CasualPlayer;
class MonkeyPlayer;
}  // namespace game

namespace app {

class Session;

// `expert` is the tireless player balance runs are tuned for; `casual` the expert's choices at a
// person's pace, in sessions with hours away; `monkey` a fault finder.
enum class BotProfile { Expert, Casual, Monkey };

const char* BotProfileName(BotProfile profile);
// The profile of that name; none for another name.
std::optional<BotProfile> BotProfileNamed(std::string_view name);
// Why a profile name is refused, or empty when it is one of ours; for the command line.
std::string BotProfileProblem(std::string_view name);

class RunBot {
public:
    // `seed` is the run's: the monkey and the casual player draw their moves from it.
    RunBot(BotProfile profile, Session& session, uint32_t seed);
    ~RunBot();
    RunBot(const RunBot&) = delete;
    RunBot& operator=(const RunBot&) = delete;

    // The input of the next frame, read from the shop as it stands, after what the player asked
    // of the app at its last step (going to the background, a relaunch) is done.
    void BeforeFrame();

    BotProfile Profile() const { return profile; }
    // What it did, for the report's `bot`: its profile and its own counts.
    nlohmann::json Report() const;
    const game::MonkeyPlayer* Monkey() const { return monkey.get(); }
    const game::CasualPlayer* Casual() const { return casual.get(); }

private:
    const BotProfile profile;
    Session& session;
    std::unique_ptr<game::AutoplayPlayer> expert;
    std::unique_ptr<game::MonkeyPlayer> monkey;
    std::unique_ptr<game::CasualPlayer> casual;
    int launches = 0;  // the session's, as the player last saw it
    // Found once, not every frame: the search walks every object of the scene. While it lives it
    // stays the first one there, as objects are only ever added behind it.
    engine::Ref<engine::VirtualStick> stick;
};

}  // namespace app
