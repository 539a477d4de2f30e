#pragma once
// One run of the game: the store, the scene loaded from its file, and the loop that drives it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/pref_value.h"

namespace engine {
class PrefsStore;
class SaveLock;
class Scene;
}  // namespace engine

namespace app {

struct SessionOptions {
    std::optional<std::filesystem::path> savePath;  // empty: the default save file
    bool memory = false;                            // keep progress in memory; write no file
    bool fresh = false;                             // move the old save aside and start anew
    std::filesystem::path scenePath;
    uint32_t seed = 1;
    // Written into the store before the scene loads: a replay starts from the recorded save.
    std::vector<std::pair<std::string, engine::PrefValue>> startValues;
    // The calendar time the scene reads (seconds from 1970 UTC), which pays the earnings away:
    // the machine's clock at each launch (the window game), or simulated from `clockStart`
    // (a replay's recorded one), else from where the save was last seen running, else from
    // kSimulatedClockStart: a headless run has no time away of its own. Each relaunch goes on
    // from where the last scene's clock stood. Either way it then runs with the scene's own
    // seconds, so a recording that keeps each launch's start replays it.
    bool systemClock = false;
    std::optional<int64_t> clockStart;

    // 2027-01-01 00:00:00 UTC, engine::WallClock::kSimulatedStart.
    static constexpr int64_t kSimulatedClockStart = 1798761600;
};

class Session {
public:
    // Throws std::runtime_error with a message naming the file and the reason.
    explicit Session(const SessionOptions& options);
    ~Session();

    engine::Scene& GetScene() { return *scene; }
    engine::PrefsStore& Store() { return *store; }
    // Writes every pending change now.
    void Flush();
    // What the game does when the app goes to the background: everything it keeps is written now.
    void Suspend();
    // Closes the game and starts it again from what it saved: the scene goes, the store is
    // written out (a save file is closed and opened again, as a new launch reads it) and the scene
    // loads anew with the run's seed. Nothing that only lived in the old scene survives but the
    // run's counts, which the new scene's ShopRecord goes on from. Throws
    // std::runtime_error as the constructor does.
    // `clockStart`: where the new scene's clock starts (a replay's recorded one); else as the
    // options say.
    void Relaunch(std::optional<int64_t> clockStart = std::nullopt);
    // Where the current scene's clock started.
    int64_t ClockStart() const { return clockStart; }
    // How many times the scene has been loaded: 1, and one more for every relaunch. A scene loaded
    // anew may sit where the old one was, so its address alone does not tell.
    int Launches() const { return launches; }
    // The save's lock (empty for a memory store): whoever holds a copy keeps other games off the
    // save, as across a reset that closes this session and opens another.
    std::shared_ptr<engine::SaveLock> Lock() const { return lock; }
    // The store's keys and values as the session found them, before the scene loaded.
    const std::vector<std::pair<std::string, engine::PrefValue>>& StartValues() const { return startValues; }

    // The game's assets: $BREADSHOP_ASSETS when set, else the folder this build was made from.
    static std::filesystem::path AssetsDir();
    // The shipped shop, assets/scenes/shop.json.
    static std::filesystem::path DefaultScenePath();

private:
    void LoadScene();

    std::filesystem::path scenePath;
    uint32_t seed = 1;
    int launches = 0;
    bool systemClock = false;
    int64_t nextClockStart = 0;
    int64_t clockStart = 0;
    std::shared_ptr<engine::SaveLock> lock;  // before the store: released after it closes
    std::unique_ptr<engine::PrefsStore> store;
    std::unique_ptr<engine::Scene> scene;
    std::vector<std::pair<std::string, engine::PrefValue>> startValues;
};

}  // namespace app
