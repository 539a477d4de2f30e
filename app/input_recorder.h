#pragma once
// Writes a session's input as it reaches the game, frame by frame, so the run can be played again
// (`breadshop replay`). The format is in docs/record-format.md: JSON lines, a header with the
// seed, the scene and the save the run started from, a line a frame, an end line.
//
// Lines are written as they come, so a run that dies still leaves every frame before it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/pref_value.h"

namespace engine {
class Scene;
}

namespace app {

using StoreValues = std::vector<std::pair<std::string, engine::PrefValue>>;

class InputRecorder {
public:
    static constexpr int kVersion = 4;
    static constexpr const char* kFormat = "breadshop-input";

    struct Start {
        uint32_t seed = 1;
        std::filesystem::path scenePath;
        float frameTime = 0;
        StoreValues store;
        // Played in the window: frames of their own lengths, laid out for the window's size.
        bool window = false;
        // The autoplay profile that plays the run; empty when none does.
        std::string bot;
        // Where the first scene's clock started (Session::ClockStart).
        int64_t clock = 0;
    };

    // Throws std::runtime_error naming the file when it cannot be written or the scene read.
    InputRecorder(const std::filesystem::path& path, const Start& start);

    // The input the next frame will read: the stick as the game reads it and the button presses
    // and commands queued for the event system. A window run also gives the time the frame steps;
    // the size the scene is laid out for is kept whenever it changes.
    void Capture(engine::Scene& scene, std::optional<float> deltaTime = std::nullopt);
    // The progress was reset before the next frame: the game went on in a new session that
    // started from `store`.
    void ProgressReset(const StoreValues& store, int64_t clock);
    // The game was closed and launched again before the next frame, from what it had saved.
    void Relaunched(int64_t clock);
    // The frames the run really ran (a capture after the last one is never played), and what the
    // autoplay player reported, when it played (null otherwise).
    void Finish(long frames, const nlohmann::json& bot);

    // A hash of the scene file's bytes ("fnv1a64:" and 16 hex digits); throws when unreadable.
    static std::string SceneHash(const std::filesystem::path& scenePath);

private:
    void WriteLine(const nlohmann::json& line);

    std::filesystem::path path;
    std::ofstream out;
    const bool window;
    long captured = 0;
    std::optional<nlohmann::json> resetStore;  // for the next frame
    bool relaunch = false;                     // likewise
    std::optional<int64_t> clock;              // the new scene's clock start, with either
    glm::ivec2 screen{-1};                     // last written
};

}  // namespace app
