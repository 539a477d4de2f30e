// A headless run killed without warning keeps what its frames wrote: the loop hands every frame
// to the store's flusher.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Far longer than the test waits: only the kill ends it.
        execl(BREADSHOP_APP, BREADSHOP_APP, "sim", "--seconds", "10000000", "--scene", scene.c_str(),
              "--save", save.c_str(), "--report", "/dev/null", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The wallet writes its keys in the first frame; the store promises them within 0.25 s.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended on its own, status " << status;

    auto store = engine::PrefsStore::OpenFile(save);
    EXPECT_EQ(store->GetInt("TotalCash", -1), 25);
    EXPECT_EQ(store->GetInt("Added", -1), 1);
    store.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
