// Two real games on one save, a killed holder, and a disk that takes no more bytes: the save is
// never shared, a dead game's lock never outlives it, and a run that could not save never ends
// as if it had.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/session.h"
#include "engine/io/child_process.h"
#include "engine/store/prefs_store.h"
#include "engine/store/store_test_files.h"

namespace {
using namespace std::chrono_literals;
using store_test::TempFolder;

constexpr const char* kWalletScene = R"({ "objects": [ { "name": "Wallet",
    "components": [ { "type": "CashManager", "totalCash": 5, "startingCash": 20 } ] } ] })";

struct Limits {
    std::optional<rlim_t> fileSizeLimit;
    std::optional<uid_t> user;
};

bool Limit(const void* context) {
    const Limits& limits = *static_cast<const Limits*>(context);
    if (limits.fileSizeLimit) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*limits.fileSizeLimit, *limits.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    }
    return !limits.user ||
           (setgroups(0, nullptr) == 0 && setgid(*limits.user) == 0 && setuid(*limits.user) == 0);
}

// Starts the game with `arguments`, its standard output and error captured; `fileSizeLimit` runs
// it on a "disk" that takes no file past that many bytes, the way a full disk refuses them
// (SIGXFSZ ignored, so writes fail with an error). `user` runs it as that account (the test runs
// as root).
engine::ChildProcess Start(const std::vector<std::string>& arguments, const std::filesystem::path& dataHome,
                           std::optional<rlim_t> fileSizeLimit = std::nullopt,
                           std::optional<uid_t> user = std::nullopt) {
    std::vector<std::string> argv{BREADSHOP_APP};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    engine::ChildOptions options;
    options.environment = {{"XDG_DATA_HOME", dataHome.string()}, {"XDG_CONFIG_HOME", dataHome.string()}};
    // Read by the child before the constructor returns.
    const Limits limits{fileSizeLimit, user};
    if (fileSizeLimit || user) {
        options.prepare = &Limit;
        options.prepareContext = &limits;
    }
    return engine::ChildProcess(argv, options);
}

// Waits until the run logging its states to `states` has logged its first: its save is open
// then, and its first frame done. False when the run ended first or the patience ran out.
bool WaitForFirstState(engine::ChildProcess& child, const std::filesystem::path& states) {
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(states);
        std::string line;
        if (std::getline(in, line) && !in.eof()) return true;
        if (child.Wait(std::chrono::milliseconds(0))) return false;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

struct Ended {
    int status = -1;  // exit status, or -1 when a signal ended it
    std::string output;
};

Ended Wait(engine::ChildProcess&& child) {
    const engine::ChildExit exit = child.Wait();
    return {exit.code, child.Output()};
}

int CountLines(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class SaveGuard : public testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder / "wallet.json") << kWalletScene;
        // A shop that earns: the wallet alone writes nothing after its first frame.
        scene = app::Session::DefaultScenePath().string();
    }

    std::vector<std::string> Sim(const std::string& seconds, const std::string& sceneFile) const {
        return {"sim",    "--seconds",   seconds, "--scene",  sceneFile,
                "--save", save.string(), "--bot", "--report", "/dev/null"};
    }
    // The same, logging its states to `states`.
    std::vector<std::string> LoggedSim(const std::string& seconds, const std::string& sceneFile) const {
        std::vector<std::string> arguments = Sim(seconds, sceneFile);
        arguments.insert(arguments.end(), {"--state-log", states.string()});
        return arguments;
    }

    TempFolder folder;
    std::filesystem::path save = folder / "save.db";
    std::filesystem::path states = folder / "states.log";
    std::string scene;
};

TEST_F(SaveGuard, ASecondGameOnTheSaveIsRefusedAndTheFirstPlaysOnUntouched) {
    // Far longer than the test waits: only the signal ends it.
    engine::ChildProcess first = Start(LoggedSim("10000000", scene), folder.Path());
    ASSERT_TRUE(WaitForFirstState(first, states)) << Wait(std::move(first)).output;

    for (const std::vector<std::string>& second :
         {Sim("5", scene), std::vector<std::string>{"sim", "--seconds", "5", "--save", save.string(),
                                                    "--fresh", "--report", "/dev/null"}}) {
        SCOPED_TRACE(second.back());
        const Ended refused = Wait(Start(second, folder.Path()));
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_EQ(CountLines(refused.output, "\n"), 1) << refused.output;
        EXPECT_NE(refused.output.find(save.string()), std::string::npos) << refused.output;
        EXPECT_NE(refused.output.find("another game"), std::string::npos) << refused.output;
    }
    // `--memory` and a replay never touch the save, so they run beside it.
    const Ended memory =
        Wait(Start({"sim", "--seconds", "2", "--memory", "--report", "/dev/null"}, folder.Path()));
    EXPECT_EQ(memory.status, 0) << memory.output;

    ASSERT_EQ(kill(first.Pid(), SIGTERM), 0);
    const Ended firstEnded = Wait(std::move(first));
    EXPECT_EQ(firstEnded.status, 0) << firstEnded.output;
    // Nothing was moved aside or started afresh: the first game's progress is all there.
    for (const std::string& name : folder.Names()) {
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
        EXPECT_EQ(name.find(".old-"), std::string::npos) << name;
    }
    auto store = engine::PrefsStore::OpenFile(save);
    // Written as the shop loads: there even when a slow build gets few frames in.
    EXPECT_EQ(store->GetInt("Added", 0), 1);
    EXPECT_TRUE(store->HasKey("TotalCash"));
}

TEST_F(SaveGuard, AKilledGameLeavesNoLockBehind) {
    engine::ChildProcess holder = Start(LoggedSim("10000000", folder.Path() / "wallet.json"), folder.Path());
    ASSERT_TRUE(WaitForFirstState(holder, states)) << Wait(std::move(holder)).output;
    ASSERT_EQ(kill(holder.Pid(), SIGKILL), 0);
    const Ended killed = Wait(std::move(holder));
    ASSERT_EQ(killed.status, -1) << "the holder ended on its own: " << killed.output;

    const Ended next = Wait(Start(Sim("1", (folder.Path() / "wallet.json").string()), folder.Path()));
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(engine::PrefsStore::OpenFile(save)->GetInt("TotalCash", 0), 25);
}

// A disk that fills up while the game plays: the run says what was lost and does not end with 0.
TEST_F(SaveGuard, ARunWhoseLastStateCouldNotBeSavedSaysSoAndExitsFour) {
    // The save itself fits; the log behind it soon reaches the limit.
    const Ended full = Wait(Start(Sim("600", scene), folder.Path(), rlim_t{36000}));
    EXPECT_EQ(full.status, 4) << full.output;
    EXPECT_EQ(CountLines(full.output, "not saved"), 1) << full.output;
    EXPECT_NE(full.output.find("breadshop: progress since "), std::string::npos) << full.output;
    // The failure was reported once while playing, not once a frame.
    EXPECT_EQ(CountLines(full.output, "cannot write save file"), 1) << full.output;
    // What did reach the file is a good save.
    for (const std::string& name : folder.Names()) EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    auto store = engine::PrefsStore::OpenFile(save);
    EXPECT_EQ(store->GetInt("Added", 0), 1);
}

// A save the machine will not let the game use now may still hold good progress: it is refused
// with one line saying why, and left exactly as it was.
TEST_F(SaveGuard, ASaveThatIsDeniedOnAReadOnlyOrFullDiskIsRefusedAndLeftWhereItIs) {
    const std::filesystem::path wallet = folder.Path() / "wallet.json";
    ASSERT_EQ(Wait(Start(Sim("1", wallet.string()), folder.Path())).status, 0);
    const std::string bytes = store_test::ReadBytes(save);

    struct Trial {
        const char* name;
        std::filesystem::path save;
        std::optional<rlim_t> fileSizeLimit;
        std::optional<uid_t> user;
        const char* reason;
    };
    std::vector<Trial> trials;
    trials.push_back({"full disk", save, rlim_t{4096}, std::nullopt, "the disk is full"});
    // Another account's save: the folder is open to all, writing the file to its owner only.
    namespace fs = std::filesystem;
    const fs::path shared = folder.Path() / "shared";
    fs::create_directory(shared);
    store_test::WriteBytes(shared / "save.db", bytes);
    if (getuid() == 0) {
        fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(shared, fs::perms::all);
        // Readable by all: SQLite would open it read-only without a word.
        fs::permissions(shared / "save.db", fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::others_read);
        trials.push_back({"denied", shared / "save.db", std::nullopt, uid_t{65534}, "permission denied"});
    } else {
        fs::permissions(shared / "save.db", fs::perms::owner_read);
        trials.push_back({"denied", shared / "save.db", std::nullopt, std::nullopt, "permission denied"});
    }
    // A file system mounted read-only, where the machine lets us make one.
    const fs::path readOnly = folder.Path() / "read-only";
    fs::create_directory(readOnly);
    const bool mounted = ::mount("tmpfs", readOnly.c_str(), "tmpfs", 0, nullptr) == 0;
    if (mounted) {
        store_test::WriteBytes(readOnly / "save.db", bytes);
        if (::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0)
            trials.push_back({"read-only disk", readOnly / "save.db", std::nullopt, std::nullopt,
                              "the disk is read-only"});
    }

    for (const Trial& trial : trials) {
        SCOPED_TRACE(trial.name);
        const Ended refused = Wait(Start({"sim", "--seconds", "2", "--scene", wallet.string(), "--save",
                                          trial.save.string(), "--report", "/dev/null"},
                                         folder.Path(), trial.fileSizeLimit, trial.user));
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_EQ(CountLines(refused.output, "\n"), 1) << refused.output;
        EXPECT_NE(refused.output.find("cannot open save file " + trial.save.string() + ": " + trial.reason),
                  std::string::npos)
            << refused.output;
        EXPECT_EQ(store_test::ReadBytes(trial.save), bytes);
        for (const auto& entry : std::filesystem::directory_iterator(trial.save.parent_path()))
            EXPECT_EQ(entry.path().string().find("corrupt"), std::string::npos) << entry.path();
    }
    if (mounted) umount2(readOnly.c_str(), MNT_DETACH);
}

}  // namespace
