#include "engine/store/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/store/save_path.h"
#include "engine/store/store_error.h"

namespace engine {
namespace {

void Warn(const std::filesystem::path& path, const std::string& what) {
    Log::Warning("settings " + path.string() + ": " + what);
}

// The caller passes the default in `out`, which changes only for a real boolean: "sound": 1 is a
// number, so it warns and sound stays true.
void ReadFlag(const nlohmann::json& j, const char* name, bool& out, const std::filesystem::path& path) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (it->is_boolean())
        out = it->get<bool>();
    else
        Warn(path, std::string("\"") + name + "\" should be true or false, got " + it->dump() + "; using " +
                       (out ? "true" : "false"));
}

void ReadVolume(const nlohmann::json& j, const char* name, float& out, const std::filesystem::path& path) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (it->is_number() && std::isfinite(it->get<double>())) {
        const double value = it->get<double>();
        if (value < 0 || value > 1)
            Warn(path, std::string("\"") + name + "\" should be 0..1, got " + it->dump());
        out = static_cast<float>(std::clamp(value, 0.0, 1.0));
    } else {
        Warn(path, std::string("\"") + name + "\" should be a number 0..1, got " + it->dump() + "; using " +
                       std::to_string(out));
    }
}

std::optional<WindowSettings> ReadWindow(const nlohmann::json& j, const std::filesystem::path& path) {
    auto it = j.find("window");
    if (it == j.end()) return std::nullopt;
    WindowSettings window;
    bool whole = it->is_object();
    for (auto [name, field] : {std::pair{"x", &window.x},
                               {"y", &window.y},
                               {"width", &window.width},
                               {"height", &window.height},
                               {"display", &window.display}}) {
        if (!whole) break;
        auto value = it->find(name);
        whole = value != it->end() && value->is_number_integer();
        if (whole) *field = value->get<int>();
    }
    if (whole && window.width > 0 && window.height > 0 && window.display >= 0) return window;
    Warn(path, "\"window\" should hold whole numbers x, y, width, height and display, got " + it->dump() +
                   "; the window opens at its default place");
    return std::nullopt;
}

// Writes all of `text` to a new file and forces it to the disk before it replaces anything.
bool WriteDurably(const std::filesystem::path& path, const std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const char* data = text.data();
    size_t left = text.size();
    // One write may take only part of the text: if 40 of 60 bytes go out, the next pass starts at
    // byte 40 with 20 left.
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Read errno before close, which may overwrite it.
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path SettingsFile::DefaultPath() {
    try {
        return UserFolder("XDG_CONFIG_HOME", ".config", "the settings") / "breadshop" / "settings.json";
    } catch (const StoreError& e) {
        Log::Warning(std::string(e.what()) + "; settings last for this run only");
        return {};
    }
}

PlayerSettings SettingsFile::Load(const std::filesystem::path& path) {
    PlayerSettings settings;
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return settings;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Warn(path, "is not a file; using the default settings");
        return settings;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        Warn(path, "cannot be read; using the default settings");
        return settings;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
    if (j.is_discarded() || !j.is_object()) {
        Warn(path, "is not a JSON object of settings; using the default settings");
        return settings;
    }
    ReadFlag(j, "sound", settings.sound, path);
    ReadFlag(j, "music", settings.music, path);
    ReadVolume(j, "musicVolume", settings.musicVolume, path);
    ReadFlag(j, "haptics", settings.haptics, path);
    ReadFlag(j, "fullscreen", settings.fullscreen, path);
    settings.window = ReadWindow(j, path);
    return settings;
}

bool SettingsFile::Save(const std::filesystem::path& path, const PlayerSettings& settings) {
    if (path.empty()) return false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        Warn(path, "cannot create its folder: " + ec.message());
        return false;
    }
    nlohmann::json j = {{"sound", settings.sound},
                        {"music", settings.music},
                        {"musicVolume", settings.musicVolume},
                        {"haptics", settings.haptics},
                        {"fullscreen", settings.fullscreen}};
    if (const std::optional<WindowSettings>& w = settings.window)
        j["window"] = {
            {"x", w->x}, {"y", w->y}, {"width", w->width}, {"height", w->height}, {"display", w->display}};
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid());
    std::string error;
    if (!WriteDurably(temp, j.dump(2) + "\n", error)) {
        std::filesystem::remove(temp, ec);
        Warn(path, "cannot be written: " + error);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        const std::string reason = ec.message();
        std::filesystem::remove(temp, ec);
        Warn(path, "cannot be replaced: " + reason);
        return false;
    }
    return true;
}

}  // namespace engine
