#include "app/input_recorder.h"

#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/ui/event_system.h"
#include "engine/ui/screen.h"

namespace app {

namespace {
// The field name keeps the type: an integer 3 is stored under "int" and a float 3 under "float",
// which a bare JSON number could blur.
nlohmann::json StoreList(const StoreValues& values) {
    nlohmann::json store = nlohmann::json::array();
    for (const auto& [key, value] : values) {
        if (const int32_t* i = std::get_if<int32_t>(&value))
            store.push_back({{"key", key}, {"int", *i}});
        else
            store.push_back({{"key", key}, {"float", std::get<float>(value)}});
    }
    return store;
}
}  // namespace

InputRecorder::InputRecorder(const std::filesystem::path& path, const Start& start)
    : path(path), window(start.window) {
    out.open(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write the recording " + path.string());
    const std::filesystem::path scene = std::filesystem::absolute(start.scenePath);
    nlohmann::json header = {{"format", kFormat},
                             {"version", kVersion},
                             {"source", start.window ? "window" : "sim"},
                             {"seed", start.seed},
                             {"scene", {{"path", scene.string()}, {"hash", SceneHash(scene)}}},
                             {"frameTime", start.frameTime},
                             {"store", StoreList(start.store)}};
    if (!start.bot.empty()) header["bot"] = start.bot;
    header["clock"] = start.clock;
    WriteLine(header);
}

void InputRecorder::Capture(engine::Scene& scene, std::optional<float> deltaTime) {
    nlohmann::json line = {{"frame", captured++}};
    if (deltaTime) line["dt"] = *deltaTime;
    if (resetStore) {
        line["reset"] = {{"store", std::move(*resetStore)}};
        resetStore.reset();
        screen = glm::ivec2(-1);  // the new scene is laid out afresh
    }
    if (relaunch) {
        line["relaunch"] = true;
        relaunch = false;
        screen = glm::ivec2(-1);
    }
    if (clock) {
        line["clock"] = *clock;
        clock.reset();
    }
    if (window) {
        const glm::ivec2 size(engine::Screen::Of(scene).Size());
        if (size != screen) line["screen"] = {size.x, size.y};
        screen = size;
    }
    // Inactive objects too: the stick starts hidden in some scenes. What it reads once shown, so
    // a frame that shows it part way through replays as it ran.
    const engine::VirtualStick* stick = scene.FindObjectOfType<engine::VirtualStick>(true);
    const glm::vec2 axes = stick ? stick->ShownValue() : glm::vec2(0);
    if (axes != glm::vec2(0)) line["stick"] = {axes.x, axes.y};
    nlohmann::json ui = nlohmann::json::array();
    for (const auto& edge : engine::EventSystem::Of(scene).QueuedInput()) {
        if (edge.isCommand)
            ui.push_back({{"command", engine::EnumToString(edge.command)}});
        else
            ui.push_back({{"down", edge.down}, {"at", {edge.position.x, edge.position.y}}});
    }
    if (!ui.empty()) line["ui"] = ui;
    WriteLine(line);
}

void InputRecorder::ProgressReset(const StoreValues& store, int64_t at) {
    resetStore = StoreList(store);
    clock = at;
}

void InputRecorder::Relaunched(int64_t at) {
    relaunch = true;
    clock = at;
}

void InputRecorder::Finish(long frames, const nlohmann::json& bot) {
    nlohmann::json end = {{"end", true}, {"frames", frames}};
    if (!bot.is_null()) end["bot"] = bot;
    WriteLine(end);
}

void InputRecorder::WriteLine(const nlohmann::json& line) {
    // Flushed line by line: a run that crashes or is killed keeps every frame before it.
    out << line.dump() << '\n' << std::flush;
    if (!out) throw std::runtime_error("cannot write the recording " + path.string());
}

std::string InputRecorder::SceneHash(const std::filesystem::path& scenePath) {
    std::ifstream in(scenePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the scene " + scenePath.string());
    // FNV-1a: the XOR comes before the multiplication, and overflow wraps modulo 2^64 as the hash
    // requires. An empty file yields this starting value.
    uint64_t hash = 14695981039346656037ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits.
        hash ^= static_cast<unsigned char>(*it);
        hash *= 1099511628211ull;
    }
    // Sixteen zero-padded hex digits and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("fnv1a64:") + text;
}

}  // namespace app
