#include "app/input_replay.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>

#include "engine/core/scene.h"
#include "engine/input/virtual_stick.h"
#include "engine/io/json_reader.h"
#include "engine/store/pref_value.h"

namespace app {

namespace {
// Screens larger than this are not screens.
constexpr uint64_t kMaxScreenPixels = 65536;

// A member, or null when absent: a damaged file must not reach a checked lookup.
const nlohmann::json& At(const nlohmann::json& object, const char* key) {
    // Static because a reference is returned: the null has to outlive the call. At on a null gives
    // null again, so lookups can be nested, as for "reset" and its "store".
    static const nlohmann::json kNull;
    if (!object.is_object()) return kNull;
    auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

bool IsPoint(const nlohmann::json& v) {
    // The size is tested before v[0] and v[1] because indexing past the end of a const json array
    // is undefined. [3] and [1, "2"] both give false.
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
           std::isfinite(v[0].get<double>()) && std::isfinite(v[1].get<double>());
}

// The stick reads at most full deflection each way.
bool IsStick(const nlohmann::json& v) {
    return IsPoint(v) && std::fabs(v[0].get<double>()) <= 1 && std::fabs(v[1].get<double>()) <= 1;
}

bool IsSeconds(const nlohmann::json& v, bool zeroToo) {
    // The header's frameTime has to be above 0, while a frame's own dt may be 0. The upper end is
    // inclusive for both: 1 passes, 1.01 does not.
    if (!v.is_number()) return false;
    const double seconds = v.get<double>();
    return (zeroToo ? seconds >= 0 : seconds > 0) && seconds <= 1;
}

// Seconds from 1970: a clock before then, or past a 32-bit store's reach from it, is no clock
// the game could have read.
bool IsClock(const nlohmann::json& v) {
    return v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= (int64_t{1} << 40);
}

class Reader {
public:
    Reader(const std::filesystem::path& path) : path(path) {}
    [[noreturn]] void Fail(const std::string& reason) const {
        throw ReplayError(path.string() + ": " + reason);
    }
    [[noreturn]] void FailAt(long line, const std::string& reason) const {
        Fail("line " + std::to_string(line) + ": " + reason);
    }
    // A saved store's keys and values: [{key, int | float}].
    StoreValues Store(const nlohmann::json& list, long line, const std::string& field) const {
        if (!list.is_array()) FailAt(line, "field \"" + field + "\" is missing or not a list");
        StoreValues values;
        for (const nlohmann::json& entry : list) {
            if (!entry.is_object() || !At(entry, "key").is_string())
                FailAt(line, "field \"" + field + "\": an entry without a \"key\"");
            const std::string key = At(entry, "key").get<std::string>();
            const nlohmann::json& whole = At(entry, "int");
            const nlohmann::json& number = At(entry, "float");
            // The save refuses these values; a replay of them would play a run no save can hold.
            std::string problem;
            if (whole.is_number_unsigned() && whole.get<uint64_t>() > uint64_t{INT64_MAX})
                problem = "the integer " + whole.dump() + " does not fit 32 bits";
            else if (whole.is_number_integer())
                problem = engine::IntPrefProblem(whole.get<int64_t>());
            else if (number.is_number())
                problem = engine::FloatPrefProblem(number.get<double>());
            else
                problem = "has no \"int\" or \"float\"";
            if (!problem.empty())
                FailAt(line, "field \"" + field + "\": key " + engine::QuotedKey(key) + ": " + problem);
            if (whole.is_number_integer())
                values.emplace_back(key, static_cast<int32_t>(whole.get<int64_t>()));
            else
                values.emplace_back(key, number.get<float>());
        }
        return values;
    }
    const std::filesystem::path& path;
};
}  // namespace

InputReplay InputReplay::Load(const std::filesystem::path& path,
                              const std::optional<std::filesystem::path>& scene) {
    Reader r(path);
    std::error_code ec;
    // A device or a pipe may never end: only a file is read.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
        r.Fail("cannot be read: not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) r.Fail("cannot be read");
    InputReplay replay;
    std::string text;
    long lineNo = 0;
    bool ended = false;
    std::optional<glm::ivec2> screen;
    while (std::getline(in, text)) {
        ++lineNo;
        if (ended) r.FailAt(lineNo, "follows the end line");
        nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object())
            r.FailAt(lineNo, "is not a JSON object (damaged file?)");
        if (lineNo == 1) {
            if (At(line, "format") != InputRecorder::kFormat)
                r.Fail("is not a breadshop recording (field \"format\" is not \"" +
                       std::string(InputRecorder::kFormat) + "\")");
            if (!line.contains("version") || !At(line, "version").is_number_integer())
                r.FailAt(1, "field \"version\" is missing or not a whole number");
            // Version 1 is version 2 without frame times, sizes or resets: headless runs only.
            // Version 2 is version 3 without relaunches; version 3 is version 4 without clocks.
            const long version = At(line, "version").get<long>();
            if (version < 1 || version > InputRecorder::kVersion)
                r.Fail("is version " + At(line, "version").dump() + "; this build plays versions 1 to " +
                       std::to_string(InputRecorder::kVersion));
            if (version >= 2) {
                const nlohmann::json& source = At(line, "source");
                if (source != "sim" && source != "window")
                    r.FailAt(1, "field \"source\" is missing or neither \"sim\" nor \"window\"");
                replay.window = source == "window";
            }
            const nlohmann::json& seed = At(line, "seed");
            if (!seed.is_number_unsigned() || seed.get<uint64_t>() > 4294967295ull)
                r.FailAt(1, "field \"seed\" is missing or not a whole number from 0 to 4294967295");
            replay.seed = seed.get<uint32_t>();
            if (!IsSeconds(At(line, "frameTime"), false))
                r.FailAt(1, "field \"frameTime\" is missing or not a number of seconds from 0 to 1");
            replay.frameTime = At(line, "frameTime").get<float>();
            const nlohmann::json& sceneInfo = At(line, "scene");
            if (!sceneInfo.is_object() || !At(sceneInfo, "path").is_string() ||
                !At(sceneInfo, "hash").is_string())
                r.FailAt(1, "field \"scene\" needs a \"path\" and a \"hash\"");
            replay.scenePath =
                scene ? *scene : std::filesystem::path(At(sceneInfo, "path").get<std::string>());
            if (const std::string problem = engine::TextFileProblem(replay.scenePath); !problem.empty())
                r.Fail("its scene " + replay.scenePath.string() + " cannot be read: " + problem);
            std::string hash;
            try {
                hash = InputRecorder::SceneHash(replay.scenePath);
            } catch (const std::exception&) {
                r.Fail("its scene " + replay.scenePath.string() + " cannot be read");
            }
            if (hash != At(sceneInfo, "hash").get<std::string>())
                r.Fail("was recorded with another scene: " + replay.scenePath.string() + " has hash " + hash +
                       ", the recording " + At(sceneInfo, "hash").get<std::string>());
            replay.store = r.Store(At(line, "store"), 1, "store");
            if (line.contains("bot")) {
                if (!At(line, "bot").is_string()) r.FailAt(1, "field \"bot\" is not a profile name");
                replay.botProfile = At(line, "bot").get<std::string>();
            }
            if (line.contains("clock")) {
                if (!IsClock(At(line, "clock")))
                    r.FailAt(1, "field \"clock\" is not a whole number of seconds");
                replay.clockStart = At(line, "clock").get<int64_t>();
            }
            continue;
        }
        if (line.contains("end")) {
            const nlohmann::json& frames = At(line, "frames");
            if (!frames.is_number_unsigned() || frames.get<uint64_t>() > replay.frames.size())
                r.FailAt(lineNo, "field \"frames\" is missing or above the frames recorded");
            replay.frameCount = frames.get<long>();
            if (line.contains("bot")) replay.bot = At(line, "bot");
            ended = true;
            continue;
        }
        const nlohmann::json& frame = At(line, "frame");
        if (!frame.is_number_unsigned() || frame.get<uint64_t>() != replay.frames.size())
            r.FailAt(lineNo, "field \"frame\" is not " + std::to_string(replay.frames.size()) +
                                 " (a frame is missing or out of order)");
        Frame f;
        f.deltaTime = replay.frameTime;
        if (line.contains("dt")) {
            if (!IsSeconds(At(line, "dt"), true))
                r.FailAt(lineNo, "field \"dt\" is not a number of seconds from 0 to 1");
            f.deltaTime = At(line, "dt").get<float>();
        }
        if (line.contains("reset")) {
            if (!At(line, "reset").is_object()) r.FailAt(lineNo, "field \"reset\" is not an object");
            f.reset = r.Store(At(At(line, "reset"), "store"), lineNo, "reset.store");
        }
        if (line.contains("relaunch")) {
            if (At(line, "relaunch") != true) r.FailAt(lineNo, "field \"relaunch\" is not true");
            f.relaunch = true;
        }
        if (line.contains("clock")) {
            if (!IsClock(At(line, "clock")) || (!f.relaunch && !f.reset))
                r.FailAt(lineNo, "field \"clock\" is not a whole number of seconds with a reset or relaunch");
            f.clock = At(line, "clock").get<int64_t>();
        }
        if (line.contains("screen")) {
            const nlohmann::json& size = At(line, "screen");
            if (!size.is_array() || size.size() != 2 || !size[0].is_number_unsigned() ||
                !size[1].is_number_unsigned() || size[0].get<uint64_t>() > kMaxScreenPixels ||
                size[1].get<uint64_t>() > kMaxScreenPixels)
                r.FailAt(lineNo, "field \"screen\" is not two whole numbers of pixels");
            screen = glm::ivec2(size[0].get<int>(), size[1].get<int>());
        }
        f.screen = screen;
        if (line.contains("stick")) {
            if (!IsStick(At(line, "stick")))
                r.FailAt(lineNo, "field \"stick\" is not two numbers from -1 to 1");
            f.stick = {At(line, "stick")[0].get<float>(), At(line, "stick")[1].get<float>()};
        }
        if (line.contains("ui")) {
            if (!At(line, "ui").is_array()) r.FailAt(lineNo, "field \"ui\" is not a list");
            for (const nlohmann::json& e : At(line, "ui")) {
                engine::EventSystem::PointerEdge edge;
                if (e.is_object() && e.contains("command") && At(e, "command").is_string()) {
                    const std::string name = At(e, "command").get<std::string>();
                    const std::optional<engine::UiCommand> command =
                        engine::EnumFromString<engine::UiCommand>(name);
                    if (!command) r.FailAt(lineNo, "field \"ui\": unknown command \"" + name + "\"");
                    edge.isCommand = true;
                    edge.command = *command;
                } else if (e.is_object() && e.contains("down") && At(e, "down").is_boolean() &&
                           IsPoint(At(e, "at"))) {
                    edge.down = At(e, "down").get<bool>();
                    edge.position = {At(e, "at")[0].get<float>(), At(e, "at")[1].get<float>()};
                } else {
                    r.FailAt(
                        lineNo,
                        "field \"ui\": an entry is neither a command nor a press with \"down\" and \"at\"");
                }
                f.ui.push_back(edge);
            }
        }
        replay.frames.push_back(std::move(f));
    }
    if (lineNo == 0) r.Fail("is empty");
    if (!ended) replay.frameCount = static_cast<long>(replay.frames.size());
    return replay;
}

const InputReplay::Frame* InputReplay::FrameAt(long index) const {
    // The limit is the frames captured, not frameCount, so a frame after the last one played can
    // still be looked up. Callers turn null into their own fallback.
    if (index < 0 || index >= static_cast<long>(frames.size())) return nullptr;
    return &frames[static_cast<size_t>(index)];
}

SessionOptions InputReplay::StartOptions() const {
    SessionOptions options;
    options.memory = true;
    options.seed = seed;
    options.scenePath = scenePath;
    options.startValues = store;
    options.clockStart = clockStart;
    return options;
}

std::optional<SessionOptions> InputReplay::ResetBefore(long index) const {
    const Frame* f = FrameAt(index);
    if (!f || !f->reset) return std::nullopt;
    SessionOptions options = StartOptions();
    options.startValues = *f->reset;
    if (f->clock) options.clockStart = *f->clock;
    return options;
}

std::optional<int64_t> InputReplay::ClockBefore(long index) const {
    const Frame* f = FrameAt(index);
    return f ? f->clock : std::nullopt;
}

bool InputReplay::RelaunchBefore(long index) const {
    const Frame* f = FrameAt(index);
    return f && f->relaunch;
}

float InputReplay::DeltaTime(long index) const {
    const Frame* f = FrameAt(index);
    // Past the recorded frames the header's frame time stands in.
    return f ? f->deltaTime : frameTime;
}

std::optional<glm::ivec2> InputReplay::ScreenSize(long index) const {
    const Frame* f = FrameAt(index);
    if (!window || !f) return std::nullopt;
    return f->screen;
}

double InputReplay::SimulatedSeconds(long played) const {
    // Rounded to the microsecond, as both loops report it; the window adds up its frames.
    if (!window) return std::round(static_cast<double>(played) * frameTime * 1e6) / 1e6;
    // Frames of a window run differ in length, so a product would not do. Rounding waits until the
    // sum is complete, so that it does not add up over the frames.
    double seconds = 0;
    for (long i = 0; i < played; ++i) seconds += DeltaTime(i);
    return std::round(seconds * 1e6) / 1e6;
}

void InputReplay::Apply(engine::Scene& scene, long index) const {
    const Frame* f = FrameAt(index);
    if (!f) return;
    // Set even when the frame has no "stick", as its zero has to replace the value of the frame
    // before.
    if (auto* stick = scene.FindObjectOfType<engine::VirtualStick>(true)) stick->SetRecorded(f->stick);
    engine::EventSystem& events = engine::EventSystem::Of(scene);
    // Edges go in by the order of the recorded list, so a press and its release stay in sequence.
    for (const auto& edge : f->ui) events.FeedEdge(edge);
}

}  // namespace app
