#include "engine/store/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store_test_files.h"

namespace engine {
namespace {

using store_test::ReadBytes;
using store_test::ScopedEnv;
using store_test::TempFolder;
using store_test::WriteBytes;

TEST(SettingsFileTest, DefaultPathFollowsXdgConfigHomeElseHome) {
    struct Case {
        const char* name;
        std::optional<std::string> configHome;
        std::filesystem::path expected;
    };
    const std::vector<Case> cases = {
        {"config home set", "/cfg/ann", "/cfg/ann/breadshop/settings.json"},
        {"config home unset", std::nullopt, "/home/ann/.config/breadshop/settings.json"},
        {"config home relative", "cfg", "/home/ann/.config/breadshop/settings.json"},
    };
    // Fixed for the whole loop, so the rows that fall back to HOME have a known answer on every
    // machine.
    ScopedEnv home("HOME", "/home/ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv configHome("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(SettingsFile::DefaultPath(), c.expected);
    }
}

TEST(SettingsFileTest, SavedSettingsReadBackAndLeaveNoTemporaryFile) {
    TempFolder folder;
    const std::filesystem::path path = folder / "nested/breadshop/settings.json";
    EXPECT_EQ(SettingsFile::Load(path), PlayerSettings{}) << "a missing file is the defaults";
    const PlayerSettings changed{false, false, true, {}};
    ASSERT_TRUE(SettingsFile::Save(path, changed));
    EXPECT_EQ(SettingsFile::Load(path), changed);
    ASSERT_TRUE(SettingsFile::Save(path, PlayerSettings{true, false, false, {}}));
    EXPECT_EQ(SettingsFile::Load(path), (PlayerSettings{true, false, false, {}}));
    const PlayerSettings placed{true, true, false, WindowSettings{-20, 40, 405, 720, 1}};
    ASSERT_TRUE(SettingsFile::Save(path, placed));
    EXPECT_EQ(SettingsFile::Load(path), placed) << "the window's place, a negative x included";
    PlayerSettings music;
    music.music = false;
    music.musicVolume = 0.4f;
    ASSERT_TRUE(SettingsFile::Save(path, music));
    EXPECT_EQ(SettingsFile::Load(path), music) << "the music switch and its volume";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"nested"});
    std::vector<std::string> inside;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        inside.push_back(entry.path().filename());
    EXPECT_EQ(inside, std::vector<std::string>{"settings.json"});
}

TEST(SettingsFileTest, BadFilesWarnNamingFileAndFieldAndFallBackToDefaults) {
    struct Case {
        const char* name;
        std::string bytes;
        PlayerSettings expected;
        std::string warning;  // besides the file name
    };
    const std::vector<Case> cases = {
        {"not json", "{ sound: on", {}, "not a JSON object"},
        {"not an object", "[true, false]", {}, "not a JSON object"},
        {"empty", "", {}, "not a JSON object"},
        {"wrong kind keeps the others",
         R"({"sound": "off", "haptics": false})",
         {true, false, false, {}},
         "\"sound\""},
        {"unknown fields are ignored", R"({"fullscreen": true, "volume": 3})", {true, true, true, {}}, ""},
        {"a file from before the music plays it at the default volume",
         R"({"sound": true, "haptics": false, "fullscreen": false})",
         {true, false, false, {}, true, 0.6f},
         ""},
        {"a music volume out of range is brought within it",
         R"({"music": false, "musicVolume": 1.5})",
         {true, true, false, {}, false, 1.0f},
         "\"musicVolume\""},
        {"a music volume of the wrong kind keeps the default",
         R"({"musicVolume": "loud"})",
         {},
         "\"musicVolume\""},
        {"a window place missing a field is ignored whole",
         R"({"haptics": false, "window": {"x": 1, "y": 2, "width": 300}})",
         {true, false, false, {}},
         "\"window\""},
        {"a window of no size is ignored",
         R"({"window": {"x": 1, "y": 2, "width": 0, "height": 500, "display": 0}})",
         {},
         "\"window\""},
        {"a window place in fractions is ignored",
         R"({"window": {"x": 1.5, "y": 2, "width": 300, "height": 500, "display": 0}})",
         {},
         "\"window\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path path = folder / "settings.json";
        WriteBytes(path, c.bytes);
        Log::Capture log;
        EXPECT_EQ(SettingsFile::Load(path), c.expected);
        if (c.warning.empty()) {
            EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        } else {
            ASSERT_EQ(log.Count(LogLevel::Warning), 1);
            EXPECT_TRUE(log.Contains(path.string())) << log.Lines()[0].text;
            EXPECT_TRUE(log.Contains(c.warning)) << log.Lines()[0].text;
        }
    }
}

TEST(SettingsFileTest, UnreadableOrUnwritablePlacesWarnAndKeepWhatWasThere) {
    TempFolder folder;
    // A folder where the file should be: it cannot be read, nor replaced.
    const std::filesystem::path taken = folder / "settings.json";
    std::filesystem::create_directories(taken / "inside");
    {
        Log::Capture log;
        EXPECT_EQ(SettingsFile::Load(taken), PlayerSettings{});
        EXPECT_TRUE(log.Contains(taken.string()));
        EXPECT_FALSE(SettingsFile::Save(taken, PlayerSettings{false, true, false, {}}));
        EXPECT_TRUE(log.Contains("cannot be replaced"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"})
        << "the temporary file is cleaned up";

    // A file where the folder should be.
    WriteBytes(folder / "blocker", "x");
    Log::Capture log;
    EXPECT_FALSE(SettingsFile::Save(folder / "blocker/settings.json", PlayerSettings{}));
    EXPECT_TRUE(log.Contains((folder / "blocker/settings.json").string()));
    EXPECT_EQ(ReadBytes(folder / "blocker"), "x");
}

}  // namespace
}  // namespace engine
