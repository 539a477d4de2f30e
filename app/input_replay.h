#pragma once
// A recording made with `--record` (docs/record-format.md), read whole and checked before a frame
// runs, and fed back to the game frame by frame as the recorded run fed it.
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/input_recorder.h"
#include "app/session.h"
#include "engine/ui/event_system.h"

namespace engine {
class Scene;
}

namespace app {

// A recording that cannot be played: the message names the file and the reason.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputReplay {
public:
    struct Frame {
        float deltaTime = 0;
        std::optional<glm::ivec2> screen;  // the size the scene was laid out for, when known
        std::optional<StoreValues> reset;
        bool relaunch = false;
        std::optional<int64_t> clock;  // where the clock of the scene loaded before it started
        glm::vec2 stick{0};
        std::vector<engine::EventSystem::PointerEdge> ui;
    };

    // Reads and checks the file: its format and version, every line, and that the scene it names
    // (or `scene`, when given: the same scene kept elsewhere) has the recorded hash. Throws
    // ReplayError.
    static InputReplay Load(const std::filesystem::path& path,
                            const std::optional<std::filesystem::path>& scene = std::nullopt);

    uint32_t Seed() const { return seed; }
    const std::filesystem::path& ScenePath() const { return scenePath; }
    float FrameTime() const { return frameTime; }
    const StoreValues& Store() const { return store; }
    // Recorded in the window: the report also holds where the player stood.
    bool FromWindow() const { return window; }
    // The frames to play: as many as the recorded run ran (all captured, if it never ended).
    long Frames() const { return frameCount; }
    // What the autoplay player reported in the recorded run, or null.
    const nlohmann::json& Bot() const { return bot; }

    // The session the run started with: in memory, from the recorded store.
    SessionOptions StartOptions() const;
    // The session a progress reset before frame `index` started, when the run reset there.
    std::optional<SessionOptions> ResetBefore(long index) const;
    // Whether the recorded run closed the game and launched it again before frame `index`.
    bool RelaunchBefore(long index) const;
    // Where the clock of the scene a reset or relaunch before frame `index` loaded started; none
    // when the file does not say (before version 4: a relaunch goes on from the old clock).
    std::optional<int64_t> ClockBefore(long index) const;
    // The autoplay profile the header names; empty when none played.
    const std::string& BotProfile() const { return botProfile; }
    float DeltaTime(long index) const;
    // The size the scene is laid out for in frame `index`; none for a headless run, which keeps
    // the screen it starts with.
    std::optional<glm::ivec2> ScreenSize(long index) const;
    // The report's simulated seconds after `frames` frames, summed as the recorded run summed them.
    double SimulatedSeconds(long frames) const;

    // Feeds frame `index`'s input to the scene, before that frame runs.
    void Apply(engine::Scene& scene, long index) const;

private:
    const Frame* FrameAt(long index) const;

    uint32_t seed = 1;
    std::filesystem::path scenePath;
    float frameTime = 0;
    StoreValues store;
    // As the header says; before version 4, where a headless run starts.
    int64_t clockStart = SessionOptions::kSimulatedClockStart;
    bool window = false;
    std::vector<Frame> frames;
    long frameCount = 0;
    nlohmann::json bot;
    std::string botProfile;
};

}  // namespace app
