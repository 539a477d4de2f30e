// A headless run killed without warning keeps what its frames wrote: the loop hands every frame
// to the store's flusher.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/io/child_process.h"
#include "engine/store/prefs_store.h"

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the save holds `value` for `key` now, read from a copy: the run playing on it keeps
// its file to itself. A copy taken in the middle of a write may hold nothing yet.
bool FileHolds(const std::filesystem::path& save, const std::string& key, int32_t value) {
    const std::filesystem::path copy = save.parent_path() / "copy.db";
    for (const char* suffix : {"", "-wal"}) {
        std::filesystem::path from = save, to = copy;
        from += suffix;
        to += suffix;
        std::error_code ec;
        std::filesystem::remove(to, ec);
        std::filesystem::copy_file(from, to, ec);
    }
    try {
        return engine::PrefsStore::OpenFile(copy)->GetInt(key, -1) == value;
    } catch (const std::exception&) {
        return false;
    }
}

TEST(HeadlessSave, AKilledRunKeepsWhatItsFramesWrote) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("breadshop-killed-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path scene = dir / "mini.json";
    const std::filesystem::path save = dir / "save.db";
    const std::filesystem::path states = dir / "states.log";
    std::ofstream(scene) << R"({ "objects": [ { "name": "Wallet",
        "components": [ { "type": "CashManager", "totalCash": 5, "startingCash": 20 } ] } ] })";

    // Far longer than the test waits: only the kill ends it.
    engine::ChildProcess run({BREADSHOP_APP, "sim", "--seconds", "10000000", "--scene", scene.string(),
                              "--save", save.string(), "--report", "/dev/null", "--state-log",
                              states.string()});
    // The wallet writes its keys in the first frame, logged once the frame ends; the store
    // promises them to the file within 0.25 s, and the run goes on far beyond.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!FileHolds(save, "TotalCash", 25) && !run.Wait(std::chrono::milliseconds(0)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(ReadText(states).find('\n'), std::string::npos) << "no frame was logged";
    ASSERT_EQ(run.Kill().signal, SIGKILL) << "the run ended on its own: " << run.Output();

    auto store = engine::PrefsStore::OpenFile(save);
    EXPECT_EQ(store->GetInt("TotalCash", -1), 25);
    EXPECT_EQ(store->GetInt("Added", -1), 1);
    store.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
