#pragma once
// The casual player: the autoplay player's decisions at a person's pace, for balance runs that
// show how the shop feels to someone who is not a tireless bot. It wraps the expert and lets it
// choose every task, then plays that choice as a person would: a moment to react before each new
// task, now and then a few steps somewhere else first, sometimes off with a part-full stack or
// past a pile of cash, a short break every few minutes, and play in sessions with the app closed
// and opened again hours later, when it reads the away sheet and taps Collect.
//
// Everything comes from the seed it is given, so a run plays again the same. Like the other
// profiles it reads the scene through const pointers, acts through BotInput, and only asks for a
// relaunch (TakeRelaunch), which the run that hosts it carries out with the clock moved on.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "game/bot/autoplay_player.h"
#include "game/bot/bot_area.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game {

class BotInput;
class BotNavigator;
class OfflineEarnings;

class CasualPlayer {
public:
    CasualPlayer(engine::Scene& scene, uint32_t seed);
    ~CasualPlayer();

    // Reads the shop as the last frame left it and gives the input for the next frame of `dt`.
    void Step(BotInput& input, float dt);
    // Seconds away when it wants the game closed now and opened again after that long; asked
    // once a step, then forgotten.
    std::optional<int64_t> TakeRelaunch();
    // The game was relaunched: the old scene and everything held from it are gone.
    void SceneReplaced(engine::Scene& scene);

    const AutoplayPlayer& Expert() const { return *expert; }

    // Its own counts, for the report.
    int Reactions() const { return reactions; }
    int Detours() const { return detours; }
    int PartLoads() const { return partLoads; }
    int PilesPassed() const { return pilesPassed; }
    int Breaks() const { return breaks; }
    int Relaunches() const { return relaunches; }
    int Collects() const { return collects; }
    int64_t Collected() const { return collected; }
    int64_t AwaySeconds() const { return awaySeconds; }
    double PlaySeconds() const { return playSeconds; }

private:
    float Uniform(float low, float high);
    bool Chance(float share);
    void NewTask(AutoplayPlayer::Job job);
    bool HandleAwaySheet(BotInput& input, float dt);
    void StartDetour();

    engine::Scene* scene;
    uint64_t rngState;
    std::unique_ptr<AutoplayPlayer> expert;
    std::unique_ptr<BotNavigator> navigator;  // for detours only
    engine::Ref<OfflineEarnings> offline;

    AutoplayPlayer::Job lastJob = AutoplayPlayer::Job::None;
    float reactionLeft = 0;
    float detourLeft = 0;
    glm::vec3 detourGoal{0};
    int32_t leaveWith = 0;  // a load ends with this many carried; 0: when the expert ends it
    float passPileLeft = 0;
    float breakIn = 0;
    float breakLeft = 0;
    float sessionLeft = 0;
    float sheetWait = -1;  // -1: the sheet has not been seen yet
    std::optional<int64_t> wanted;
    std::vector<BotArea> avoid;
    std::vector<const engine::GameObject*> payPlaces;

    int reactions = 0;
    int detours = 0;
    int partLoads = 0;
    int pilesPassed = 0;
    int breaks = 0;
    int relaunches = 0;
    int collects = 0;
    int64_t collected = 0;
    int64_t awaySeconds = 0;
    double playSeconds = 0;
};

}  // namespace game
