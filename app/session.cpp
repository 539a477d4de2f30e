#include "app/session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/wall_clock.h"
#include "engine/io/scene_loader.h"
#include "engine/sdk/publisher_sdk.h"
#include "engine/store/prefs_store.h"
#include "engine/store/save_lock.h"
#include "engine/store/save_path.h"
#include "game/helpers/pref_keys.h"
#include "game/helpers/shop_record.h"
#include "game/managers/offline_earnings.h"
#include "game/registry.h"

namespace app {

namespace {
// A fresh start never destroys progress: the old file is kept beside the new one.
void MoveAside(const std::filesystem::path& save) {
    std::error_code ec;
    if (!std::filesystem::exists(save, ec)) return;
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path aside = save;
    aside += std::string(".old-") + stamp;
    // Two fresh starts within one second share a stamp, so -1, -2 and so on are tried until a name
    // is free. Otherwise the rename could replace a save kept earlier.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = save;
        aside += std::string(".old-") + stamp + "-" + std::to_string(n);
    }
    std::filesystem::rename(save, aside, ec);
    if (ec) throw std::runtime_error("cannot move the old save " + save.string() + " aside: " + ec.message());
    // The side files get the new name with the same suffix, so they still pair with the moved
    // save.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = save;
        side += suffix;
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, sideAside, ec);
    }
    engine::Log::Info("fresh start: the old save is kept as " + aside.string());
}
}  // namespace

std::filesystem::path Session::AssetsDir() {
    if (const char* assets = std::getenv("BREADSHOP_ASSETS"); assets && *assets) return assets;
    return BREADSHOP_ASSETS_DIR;
}

std::filesystem::path Session::DefaultScenePath() {
    return AssetsDir() / "scenes" / "shop.json";
}

Session::Session(const SessionOptions& options)
    : scenePath(options.scenePath), seed(options.seed), systemClock(options.systemClock) {
    game::RegisterGameTypes();
    if (options.memory) {
        // Nothing of the run reaches the disk: not the SDK's event log either.
        engine::PublisherSdk::App().DisableLogFile();
        store = engine::PrefsStore::InMemory();
    } else {
        std::filesystem::path save = options.savePath ? *options.savePath : engine::DefaultSavePath();
        // Before the old save is moved aside: it may be another game's, still playing.
        lock = engine::SaveLock::Take(save);
        if (options.fresh) MoveAside(save);
        store = engine::PrefsStore::OpenFile(save);
    }
    for (const auto& [key, value] : options.startValues) {
        if (const int32_t* i = std::get_if<int32_t>(&value))
            store->SetInt(key, *i);
        else
            store->SetFloat(key, std::get<float>(value));
    }
    for (const std::string& key : store->Keys())
        if (std::optional<engine::PrefValue> value = store->Find(key)) startValues.emplace_back(key, *value);
    nextClockStart = options.clockStart.value_or(SessionOptions::kSimulatedClockStart);
    if (!options.clockStart && store->HasKey(game::PrefKeys::LastSeen))
        nextClockStart = std::max(nextClockStart, game::OfflineEarnings::kLastSeenEpoch +
                                                      store->GetInt(game::PrefKeys::LastSeen, 0));
    LoadScene();
}

void Session::LoadScene() {
    scene = std::make_unique<engine::Scene>(*store, seed);
    // Before the scene loads: what it reads at its start pays the time away.
    clockStart = systemClock ? std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count()
                             : nextClockStart;
    engine::WallClock::Of(*scene).Simulate(clockStart);
    engine::SceneLoader::LoadFile(*scene, scenePath);
    ++launches;
}

Session::~Session() {
    scene.reset();
    if (store) store->Flush();
}

void Session::Flush() {
    store->Flush();
}

void Session::Suspend() {
    store->Flush();
}

void Session::Relaunch(std::optional<int64_t> nextStart) {
    // The run goes on in the new scene: its counts with it.
    const game::ShopRecord::Tally sofar = game::ShopRecord::Of(*scene).Counts();
    nextClockStart = engine::WallClock::Of(*scene).Now();
    if (nextStart) {
        nextClockStart = *nextStart;
        systemClock = false;
    }
    // The scene goes first: whatever it writes on its way out is part of the save.
    scene.reset();
    store->Flush();
    if (!store->Path().empty()) {
        const std::filesystem::path path = store->Path();
        store.reset();
        store = engine::PrefsStore::OpenFile(path);
    }
    LoadScene();
    game::ShopRecord::Of(*scene).CarryOver(sofar);
}

}  // namespace app
