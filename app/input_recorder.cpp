#include "app/input_recorder.h"

#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/ui/event_system.h"

namespace app {

namespace {
const char* const kCommandNames[] = {"up", "down", "left", "right", "submit", "cancel"};
}

InputRecorder::InputRecorder(const std::filesystem::path& path, const Start& start) : path(path) {
    out.open(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write the recording " + path.string());
    nlohmann::json store = nlohmann::json::array();
    for (const auto& [key, value] : start.store) {
        if (const int32_t* i = std::get_if<int32_t>(&value))
            store.push_back({{"key", key}, {"int", *i}});
        else
            store.push_back({{"key", key}, {"float", std::get<float>(value)}});
    }
    const std::filesystem::path scene = std::filesystem::absolute(start.scenePath);
    WriteLine({{"format", kFormat},
               {"version", kVersion},
               {"seed", start.seed},
               {"scene", {{"path", scene.string()}, {"hash", SceneHash(scene)}}},
               {"frameTime", start.frameTime},
               {"store", store}});
}

void InputRecorder::Capture(engine::Scene& scene) {
    nlohmann::json line = {{"frame", captured++}};
    // Inactive objects too: the stick starts hidden in some scenes.
    const engine::VirtualStick* stick = scene.FindObjectOfType<engine::VirtualStick>(true);
    const glm::vec2 axes = stick ? stick->Value() : glm::vec2(0);
    if (axes != glm::vec2(0)) line["stick"] = {axes.x, axes.y};
    nlohmann::json ui = nlohmann::json::array();
    for (const auto& edge : engine::EventSystem::Of(scene).QueuedInput()) {
        if (edge.isCommand)
            ui.push_back({{"command", kCommandNames[static_cast<int>(edge.command)]}});
        else
            ui.push_back({{"down", edge.down}, {"at", {edge.position.x, edge.position.y}}});
    }
    if (!ui.empty()) line["ui"] = ui;
    WriteLine(line);
}

void InputRecorder::Finish(long frames, const nlohmann::json& bot) {
    nlohmann::json end = {{"end", true}, {"frames", frames}};
    if (!bot.is_null()) end["bot"] = bot;
    WriteLine(end);
    out.flush();
    if (!out) throw std::runtime_error("cannot write the recording " + path.string());
}

void InputRecorder::WriteLine(const nlohmann::json& line) {
    out << line.dump() << '\n';
    if (!out) throw std::runtime_error("cannot write the recording " + path.string());
}

std::string InputRecorder::SceneHash(const std::filesystem::path& scenePath) {
    std::ifstream in(scenePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the scene " + scenePath.string());
    uint64_t hash = 14695981039346656037ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        hash ^= static_cast<unsigned char>(*it);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("fnv1a64:") + text;
}

}  // namespace app
