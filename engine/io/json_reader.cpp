#include "engine/io/json_reader.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "engine/io/scene_error.h"

namespace engine {

namespace {

// Follows the parser's events to know which keys each open object already has.
class KeyTracker {
public:
    bool OnEvent(nlohmann::json::parse_event_t event, const nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                Open(event == Event::object_start);
                break;
            case Event::key:
                OnKey(parsed.get_ref<const std::string&>());
                break;
            case Event::object_end:
            case Event::array_end:
                if (!levels.empty()) levels.pop_back();
                Advance();
                break;
            case Event::value:
                Advance();
                break;
        }
        return true;
    }

    std::optional<JsonDocument::DuplicateKey> duplicate;

private:
    // Objects of a scene have a handful of keys: a list is quickest. A long one switches to a
    // hash set so that a huge object cannot take quadratic time.
    static constexpr size_t kFewKeys = 16;

    struct Level {
        bool isObject;
        std::string token;  // how the parent reaches this container
        size_t index = 0;   // lists: the index of the next value
        std::string lastKey;
        std::vector<std::string> few;
        std::unordered_set<std::string> many;
    };

    void Open(bool isObject) {
        std::string token;
        if (!levels.empty()) {
            const Level& parent = levels.back();
            token = parent.isObject ? parent.lastKey : std::to_string(parent.index);
        }
        levels.push_back(Level{isObject, std::move(token), 0, {}, {}, {}});
    }

    void OnKey(const std::string& key) {
        if (levels.empty()) return;
        Level& level = levels.back();
        level.lastKey = key;
        bool seen;
        if (level.many.empty() && level.few.size() < kFewKeys) {
            seen = std::find(level.few.begin(), level.few.end(), key) != level.few.end();
            if (!seen) level.few.push_back(key);
        } else {
            if (level.many.empty()) level.many.insert(level.few.begin(), level.few.end());
            seen = !level.many.insert(key).second;
        }
        if (seen && !duplicate) {
            JsonDocument::DuplicateKey d;
            for (size_t i = 1; i < levels.size(); ++i) d.where.push_back(levels[i].token);
            d.key = key;
            duplicate = std::move(d);
        }
    }

    void Advance() {
        if (!levels.empty() && !levels.back().isObject) ++levels.back().index;
    }

    std::vector<Level> levels;
};

// nlohmann's text minus its exception tag: "line 3, column 5: syntax error ...".
std::string Reason(const nlohmann::json::exception& e) {
    std::string what = e.what();
    if (size_t at = what.find("parse error at "); at != std::string::npos) return what.substr(at + 15);
    if (size_t tag = what.find("] "); tag != std::string::npos) return what.substr(tag + 2);
    return what;
}

}  // namespace

JsonDocument ReadJson(std::string_view text, const std::string& label) {
    KeyTracker tracker;
    JsonDocument doc;
    try {
        doc.root = nlohmann::json::parse(
            text.begin(), text.end(),
            [&tracker](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
                return tracker.OnEvent(event, parsed);
            },
            /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        throw SceneError(label + ": malformed JSON at " + Reason(e));
    } catch (const nlohmann::json::exception& e) {
        throw SceneError(label + ": malformed JSON: " + Reason(e));
    }
    doc.duplicate = std::move(tracker.duplicate);
    return doc;
}

std::string TextFileProblem(const std::filesystem::path& path) {
    std::error_code ec;
    // Only regular files: a folder or a device (a path ending in /dev/zero) would never end.
    if (!std::filesystem::is_regular_file(path, ec))
        return std::filesystem::exists(path, ec) ? "not a regular file" : "no such file";
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return ec.message();
    if (size > kMaxTextFileBytes) return "larger than " + std::to_string(kMaxTextFileBytes >> 20) + " MiB";
    return {};
}

std::string ReadTextFile(const std::filesystem::path& path) {
    if (const std::string problem = TextFileProblem(path); !problem.empty())
        throw SceneError(path.string() + ": cannot read the file: " + problem);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || in.bad()) throw SceneError(path.string() + ": cannot read the file");
    return text.str();
}

}  // namespace engine
