#pragma once
// Reading the JSON of scene files. Comments (// and /* */) are allowed; a key given twice in one
// JSON object is reported rather than silently dropping the first value.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct JsonDocument {
    nlohmann::json root;
    // The first key that appears twice in one object, and the keys and list indices that lead
    // to that object from the root.
    struct DuplicateKey {
        std::vector<std::string> where;
        std::string key;
    };
    std::optional<DuplicateKey> duplicate;
};

// Throws SceneError "<label>: malformed JSON at line L, column C: ..." on bad text.
JsonDocument ReadJson(std::string_view text, const std::string& label);

// Scenes and the files they include are read whole; no scene comes near this.
inline constexpr uintmax_t kMaxTextFileBytes = uintmax_t{64} << 20;

// Why `path` cannot be read as a text file (missing, not a regular file, larger than
// kMaxTextFileBytes), or an empty text.
std::string TextFileProblem(const std::filesystem::path& path);

// The whole content of a regular file; throws SceneError naming the file when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);

}  // namespace engine
