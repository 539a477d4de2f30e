// Long and rough runs of the shipped shop with the autoplay player: hours of play without an
// error or a growing memory, and a save that survives being killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "app/headless_run.h"
#include "app/session.h"
#include "app/state_log.h"
#include "engine/app/engine_loop.h"
#include "engine/core/scene.h"
#include "engine/io/child_process.h"
#include "engine/store/prefs_store.h"
#include "engine/store/store_file.h"
#include "game/enumerators/player_contents.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/cash_manager.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/machines/sink_machine_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/stacking_system.h"
#include "game/systems/worker/worker_system.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using StoreValues = std::vector<std::pair<std::string, engine::PrefValue>>;

fs::path TempDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("breadshop-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Starts the executable `app` with `args`, its standard error going to `errPath`.
engine::ChildProcess Spawn(const std::string& app, std::vector<std::string> args, const fs::path& errPath) {
    args.insert(args.begin(), app);
    engine::ChildOptions options;
    options.output = "/dev/null";
    options.errors = errPath;
    return engine::ChildProcess(args, options);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of standard error that report an error or a warning.
std::string Complaints(const fs::path& errPath) {
    std::istringstream in(ReadFile(errPath));
    std::string line, found;
    while (std::getline(in, line))
        if (line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0) found += line + "\n";
    return found;
}

struct LoggedState {
    Clock::time_point at;
    std::string state;
};

// The whole lines of a state log; a line cut by the kill has no newline and is left out.
std::vector<LoggedState> ReadStateLog(const fs::path& path) {
    const std::string text = ReadFile(path);
    std::vector<LoggedState> states;
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        const std::string line = text.substr(begin, end - begin);
        const size_t space = line.find(' ');
        const long long ns = std::stoll(line.substr(0, space));
        states.push_back({Clock::time_point(std::chrono::nanoseconds(ns)),
                          space == std::string::npos ? "" : line.substr(space + 1)});
    }
    return states;
}

std::string IntegrityCheck(const fs::path& path) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        result = std::string("cannot open: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
            while (sqlite3_step(check) == SQLITE_ROW) {
                if (!result.empty()) result += "; ";
                result += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            }
        } else {
            result = std::string("cannot check: ") + sqlite3_errmsg(db);
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return result;
}

// The state the save file holds, written as the state log writes one.
std::string FileState(const fs::path& path) {
    engine::StoreFile::OpenResult open = engine::StoreFile::Open(path);
    EXPECT_TRUE(open.file) << open.damage;
    std::sort(open.rows.begin(), open.rows.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return app::StateLog::Format(open.rows);
}

// Opens a copy of the save as the next launch would and compares what the shop then holds with
// what the save says: the wallet, each cash pile's notes, each bread or tray stack's items, and
// what the player and each worker hold. Returns the notes and items the save kept, so a caller
// can tell the check saw some.
int32_t ExpectReopenedHoldsTheSave(const fs::path& save, const fs::path& dir, int32_t& traysKept) {
    const fs::path copy = dir / "reopened.db";
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = save, to = copy;
        from += suffix;
        to += suffix;
        fs::remove(to);
        if (fs::exists(from)) fs::copy_file(from, to);
    }
    int32_t kept = 0;
    {
        app::SessionOptions options;
        options.scenePath = app::Session::DefaultScenePath();
        options.savePath = copy;
        app::Session session(options);
        const StoreValues saved = session.StartValues();
        const auto savedInt = [&](const std::string& key) -> std::optional<int32_t> {
            for (const auto& [k, v] : saved)
                if (k == key)
                    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
            return std::nullopt;
        };
        app::RunHeadless(session, 1, engine::EngineLoop::kDefaultFrameTime, nullptr);
        engine::Scene& scene = session.GetScene();
        if (const game::CashManager* wallet = game::CashManager::Instance(scene))
            if (std::optional<int32_t> total = savedInt(std::string(game::PrefKeys::TotalCash))) {
                EXPECT_EQ(wallet->totalCash, *total) << "the wallet";
            }
        for (game::CashGenerationSystem* pile : scene.FindObjectsOfType<game::CashGenerationSystem>()) {
            if (!pile->keepsNotes) continue;
            const std::string key =
                game::PrefKeys::Key(game::PrefKeys::PileNotes, game::PrefKeys::PathName(pile->gameObject()));
            const int32_t notes = savedInt(key).value_or(0);
            EXPECT_EQ(pile->HeldNotes(), notes) << key;
            kept += notes;
        }
        const bool keepsTrays = savedInt(std::string(game::PrefKeys::TraysLaid)).has_value();
        const auto* sink = scene.FindObjectOfType<game::SinkMachineProfile>();
        int32_t trays = 0;
        int32_t shelfSaved = 0;
        for (game::StackingHandler* stack : scene.FindObjectsOfType<game::StackingHandler>()) {
            if (stack->contents == game::PlayerContents::None) continue;
            const bool food = stack->contents == game::PlayerContents::Food;
            if (!food && !keepsTrays) continue;
            const std::string key =
                game::PrefKeys::Key(food ? game::PrefKeys::StackCount : game::PrefKeys::TrayCount,
                                    game::PrefKeys::PathName(stack->gameObject()));
            const int32_t items = savedInt(key).value_or(0);
            kept += items;
            if (!food) trays += items;
            // The shelf the sink lays onto also gets the trays guests held: checked below.
            if (sink && sink->cleanStack.Get() == stack) {
                shelfSaved = items;
                continue;
            }
            EXPECT_EQ(static_cast<int32_t>(stack->soupsMade.size()), items) << key;
        }
        // The hands: the player's under CarriedKind and CarriedCount, each worker's by its number.
        const auto expectHands = [&](const game::StackingSystem& hands, const std::string& kindKey,
                                     const std::string& countKey, bool handsKeepTrays) {
            const int32_t kind = savedInt(kindKey).value_or(0);
            const bool tray = kind == static_cast<int32_t>(game::PlayerContents::Tray) ||
                              kind == static_cast<int32_t>(game::PlayerContents::DirtyTray);
            const int32_t items = tray && !handsKeepTrays ? 0 : savedInt(countKey).value_or(0);
            EXPECT_EQ(hands.GetStackedItemsCount(), items) << countKey;
            if (items > 0) {
                EXPECT_EQ(static_cast<int32_t>(hands.playerContents), kind) << kindKey;
            }
            kept += items;
            if (tray) trays += items;
        };
        for (game::StackingSystem* hands : scene.FindObjectsOfType<game::StackingSystem>())
            if (!hands->isForAI)
                expectHands(*hands, std::string(game::PrefKeys::CarriedKind),
                            std::string(game::PrefKeys::CarriedCount), keepsTrays);
        if (const game::WorkersManager* roster = game::WorkersManager::Instance(scene))
            for (size_t i = 0; i < roster->curWorkers.size(); ++i)
                if (const game::WorkerSystem* worker = roster->curWorkers[i].Get()) {
                    const auto n = static_cast<int32_t>(i);
                    expectHands(*worker->stackingSystem,
                                game::PrefKeys::Key(game::PrefKeys::WorkerCarriedKind, n),
                                game::PrefKeys::Key(game::PrefKeys::WorkerCarriedCount, n), true);
                }
        // What no place held (the trays guests had) the sink lays again, so the set is whole.
        traysKept = trays;
        if (sink && keepsTrays) {
            EXPECT_EQ(static_cast<int32_t>(sink->cleanStack->soupsMade.size()),
                      shelfSaved + std::max(0, sink->numberOfDishes - trays))
                << "the clean shelf: its own trays and those the guests held";
            int32_t inShop = 0;
            for (game::StackingHandler* stack : scene.FindObjectsOfType<game::StackingHandler>())
                if (stack->contents == game::PlayerContents::Tray ||
                    stack->contents == game::PlayerContents::DirtyTray)
                    inShop += static_cast<int32_t>(stack->soupsMade.size());
            for (game::StackingSystem* hands : scene.FindObjectsOfType<game::StackingSystem>())
                if (hands->playerContents == game::PlayerContents::Tray ||
                    hands->playerContents == game::PlayerContents::DirtyTray)
                    inShop += hands->GetStackedItemsCount();
            EXPECT_LE(trays, sink->numberOfDishes) << "the save holds more trays than the set";
            EXPECT_EQ(inShop, sink->numberOfDishes)
                << "the trays of the set, after the sink laid the missing";
        }
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path to = copy;
        to += suffix;
        fs::remove(to);
    }
    return kept;
}

bool WaitForFirstLine(const fs::path& log, engine::ChildProcess& run) {
    const auto giveUp = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < giveUp) {
        if (ReadFile(log).find('\n') != std::string::npos) return true;
        if (run.Wait(std::chrono::milliseconds(0))) return false;  // ended before it began
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The store promises that a killed process loses at most the last 0.25 s of writes.
constexpr auto kPromise = std::chrono::milliseconds(250);

TEST(Reliability, ASaveKilledAtRandomMomentsHoldsAStateOfTheLastQuarterSecondAndResumes) {
    const fs::path dir = TempDir("kill");
    const fs::path save = dir / "save.db";
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("moments drawn with seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Up to a few simulated minutes a run in the debug build; 50 runs stay near a wall minute.
    std::uniform_int_distribution<int> delayMs(20, 1500);

    std::string fileState;   // what the save held after the previous kill
    std::string freshStart;  // the state a run on an empty save starts from
    int runsThatKeptItems = 0;
    int runsThatKeptTrays = 0;
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path log = dir / ("state-" + std::to_string(run) + ".log");
        const fs::path err = dir / ("stderr-" + std::to_string(run) + ".txt");
        const auto spawnedAt = Clock::now();
        engine::ChildProcess game =
            Spawn(BREADSHOP_APP,
                  {"sim", "--seconds", "1000000", "--bot", "--seed", std::to_string(run), "--save",
                   save.string(), "--report", "/dev/null", "--state-log", log.string()},
                  err);
        ASSERT_TRUE(WaitForFirstLine(log, game)) << ReadFile(err);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        const auto killFrom = Clock::now();
        ASSERT_EQ(kill(game.Pid(), SIGKILL), 0);
        const auto killTo = Clock::now();
        const engine::ChildExit ended = game.Wait();
        ASSERT_NE(ended.signal, 0) << "the run ended on its own, " << ended.Describe() << "\n"
                                   << ReadFile(err);
        EXPECT_EQ(Complaints(err), "");

        std::vector<LoggedState> states = ReadStateLog(log);
        ASSERT_FALSE(states.empty());
        // A save killed before its first write is empty, and the run after it starts afresh.
        if (run == 0) freshStart = states.front().state;
        EXPECT_EQ(states.front().state, fileState.empty() ? freshStart : fileState)
            << "the run did not resume from the save";
        // Until the run's first frames reach it, the file keeps what it held when the run
        // began: nothing at all before the first run.
        states.insert(states.begin(), LoggedState{spawnedAt, fileState});

        ASSERT_EQ(IntegrityCheck(save), "ok");
        fileState = FileState(save);
        // The state was current from its line until the next line (or the kill); that span must
        // reach into the last 0.25 s before the kill.
        bool found = false;
        for (size_t i = 0; i < states.size() && !found; ++i) {
            const auto until = i + 1 < states.size() ? states[i + 1].at : killTo;
            found = states[i].state == fileState && until >= killFrom - kPromise && states[i].at <= killTo;
        }
        EXPECT_TRUE(found) << "the save holds a state the run did not pass through in the last 0.25 s: "
                           << fileState << "\nlast logged: " << states.back().state;
        // Reopened, the shop holds the money and bread that state says: none lost, none doubled.
        int32_t trays = 0;
        if (ExpectReopenedHoldsTheSave(save, dir, trays) > 0) ++runsThatKeptItems;
        if (trays > 0) ++runsThatKeptTrays;
        if (::testing::Test::HasFailure()) break;
    }

    EXPECT_GT(runsThatKeptItems, 0) << "no kill left notes in a pile or bread on a stack";
    std::cout << runsThatKeptItems << " of 50 kills left notes, bread or trays to restore, "
              << runsThatKeptTrays << " trays\n";

    // A last run plays on from the save to its end and reports no error.
    const fs::path log = dir / "state-last.log";
    const fs::path report = dir / "report.json";
    const fs::path err = dir / "stderr-last.txt";
    engine::ChildProcess last = Spawn(BREADSHOP_APP,
                                      {"sim", "--seconds", "5", "--bot", "--save", save.string(), "--report",
                                       report.string(), "--state-log", log.string()},
                                      err);
    ASSERT_TRUE(last.Wait().Succeeded()) << ReadFile(err);
    EXPECT_EQ(Complaints(err), "");
    EXPECT_EQ(ReadStateLog(log).front().state, fileState.empty() ? freshStart : fileState);
    EXPECT_EQ(nlohmann::json::parse(ReadFile(report)).at("loggedErrors"), 0);
    fs::remove_all(dir);
}

// Four simulated hours of the bot on the shipped shop: no error or warning, and resident memory
// that stops growing once the shop is built up. Samples every ten simulated minutes. Guests that
// had left and loaves stocked beyond what guests eat used to grow it by about 1.1 MiB every ten
// minutes, for all four hours.
TEST(Reliability, FourHoursOfBotPlayLogNoErrorAndKeepMemoryFlatAfterTheFirstHour) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator keeps freed memory in quarantine, so resident memory says
    // nothing about leaks there, and hours of play would take far too long; its leak check
    // covers the shorter runs.
    GTEST_SKIP() << "resident memory is not meaningful under the address sanitizer";
#endif
    const fs::path dir = TempDir("soak");
    const fs::path report = dir / "report.json";
    const fs::path err = dir / "stderr.txt";
    constexpr int kHours = 4;
    constexpr int kSamplesAnHour = 6;
    // This build's own executable: the test checks the code it was built with, whatever other
    // build sits beside it (four hours of play take a few minutes in the debug build).
    const std::string app = BREADSHOP_APP;
    std::printf("soak: playing with %s\n", app.c_str());
    engine::ChildProcess soak =
        Spawn(app,
              {"sim", "--seconds", std::to_string(kHours * 3600), "--bot", "--seed", "15", "--save",
               (dir / "save.db").string(), "--report", report.string(), "--memory-every",
               std::to_string(3600 / kSamplesAnHour)},
              err);
    ASSERT_TRUE(soak.Wait().Succeeded()) << ReadFile(err);
    EXPECT_EQ(Complaints(err), "");
    const nlohmann::json r = nlohmann::json::parse(ReadFile(report));
    EXPECT_EQ(r.at("loggedErrors"), 0);
    // Frame times summed in float drift by under a millisecond over the four hours.
    EXPECT_NEAR(r.at("simulatedSeconds").get<double>(), kHours * 3600.0, 0.01);
    const std::vector<long> rss = r.at("memory").at("rssKiB").get<std::vector<long>>();
    ASSERT_EQ(rss.size(), static_cast<size_t>(kHours * kSamplesAnHour));
    for (long kib : rss) ASSERT_GT(kib, 0);
    // From the end of the first hour on: the highest sample against the one at the hour.
    const long atFirstHour = rss[kSamplesAnHour - 1];
    const long highest = *std::max_element(rss.begin() + kSamplesAnHour - 1, rss.end());
    std::string samples;
    for (long kib : rss) samples += std::to_string(kib) + " ";
    std::printf(
        "soak: %.0f s simulated in %.1f s, errors %d, RSS at 1 h %ld KiB, highest after %ld KiB, "
        "peak %ld KiB\nsamples (KiB, every 10 min): %s\n",
        r.at("simulatedSeconds").get<double>(), r.at("wallSeconds").get<double>(),
        r.at("loggedErrors").get<int>(), atFirstHour, highest, r.at("memory").at("peakKiB").get<long>(),
        samples.c_str());
    // 1 MiB over three hours (648 000 frames) is under two bytes a frame: a leak of one small
    // allocation every few frames shows, the allocator's own noise (a few hundred KiB) does not.
    EXPECT_LE(highest - atFirstHour, 1024) << samples;
    fs::remove_all(dir);
}

}  // namespace
