#pragma once
// The player's settings: sound, music and its volume, vibration, fullscreen and where the window
// was. They live apart from the progress, so resetting progress keeps them:
//
//   { "sound": true, "music": true, "musicVolume": 0.6, "haptics": true, "fullscreen": false,
//     "window": { "x": 40, "y": 30, "width": 540, "height": 960, "display": 0 } }
//
// "window" is absent until a window has been closed once; one with a field missing or of the
// wrong kind, or a size below 1, is ignored as a whole (with a warning), as a half-known place
// would put the window nowhere sensible. "musicVolume" is a number 0..1; outside that it is
// brought to the nearer end. A file from before the music setting plays music at the default
// volume.
// A missing file means the defaults. A file that cannot be read or is not a JSON object logs a
// warning naming the file and yields the defaults; a field of the wrong kind logs a warning
// naming the file and the field and keeps that field's default. Unknown fields are ignored, so
// an older game reads a newer file. Saving writes a temporary file beside the real one and
// renames it over, so a crash mid-write leaves the old settings or the new, never half a file.
#include <filesystem>
#include <optional>

namespace engine {

// Desktop points; the window code checks it still fits before using it.
struct WindowSettings {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int display = 0;

    bool operator==(const WindowSettings&) const = default;
};

struct PlayerSettings {
    // The steps the pause menu offers for the music volume.
    static constexpr float kMusicVolumeStep = 0.2f;

    bool sound = true;
    bool haptics = true;
    bool fullscreen = false;
    std::optional<WindowSettings> window;
    bool music = true;
    float musicVolume = 0.6f;  // 0..1

    bool operator==(const PlayerSettings&) const = default;
};

class SettingsFile {
public:
    // $XDG_CONFIG_HOME/breadshop/settings.json, else ~/.config/breadshop/settings.json. Empty
    // when there is no home folder: the settings then last for the run only.
    static std::filesystem::path DefaultPath();

    static PlayerSettings Load(const std::filesystem::path& path);
    // Creates the folder when needed. Logs a warning naming the file and returns false when the
    // settings could not be written; the old file is then left as it was.
    static bool Save(const std::filesystem::path& path, const PlayerSettings& settings);
};

}  // namespace engine
