#pragma once
// A recording made with `--record` (docs/record-format.md), read whole and checked before a frame
// runs, and fed back to the game frame by frame as the recorded run fed it.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/pref_value.h"
#include "engine/ui/event_system.h"
#include "glm/glm.hpp"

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
    const std::vector<std::pair<std::string, engine::PrefValue>>& Store() const { return store; }
    // The frames to play: as many as the recorded run ran (all captured, if it never ended).
    long Frames() const { return frameCount; }
    // What the autoplay player reported in the recorded run, or null.
    const nlohmann::json& Bot() const { return bot; }

    // Feeds frame `index`'s input to the scene, before that frame runs.
    void Apply(engine::Scene& scene, long index) const;

private:
    uint32_t seed = 1;
    std::filesystem::path scenePath;
    float frameTime = 0;
    std::vector<std::pair<std::string, engine::PrefValue>> store;
    std::vector<Frame> frames;
    long frameCount = 0;
    nlohmann::json bot;
};

}  // namespace app
