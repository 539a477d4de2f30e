// A headless run killed without warning keeps what its frames wrote: the loop hands every frame
// to the store's flusher.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/child_process.h"
#include "engine/store/prefs_store.h"

namespace {

TEST(HeadlessSave, AKilledRunKeepsWhatItsFramesWrote) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("breadshop-killed-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path scene = dir / "mini.json";
    const std::filesystem::path save = dir / "save.db";
    std::ofstream(scene) << R"({ "objects": [ { "name": "Wallet",
        "components": [ { "type": "CashManager", "totalCash": 5, "startingCash": 20 } ] } ] })";

    // Far longer than the test waits: only the kill ends it.
    engine::ChildProcess run({BREADSHOP_APP, "sim", "--seconds", "10000000", "--scene", scene.string(),
                              "--save", save.string(), "--report", "/dev/null"});
    // The wallet writes its keys in the first frame; the store promises them within 0.25 s.
    ASSERT_FALSE(run.Wait(std::chrono::seconds(2))) << "the run ended on its own: " << run.Output();
    ASSERT_EQ(run.Kill().signal, SIGKILL);

    auto store = engine::PrefsStore::OpenFile(save);
    EXPECT_EQ(store->GetInt("TotalCash", -1), 25);
    EXPECT_EQ(store->GetInt("Added", -1), 1);
    store.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
