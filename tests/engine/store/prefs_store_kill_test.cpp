// A writer process is killed with SIGKILL at different moments; its save file must open cleanly
// and hold everything written long enough before the kill.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/prefs_store.h"
#include "engine/store/store_test_files.h"

namespace engine {
namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using store_test::RawQuery;
using store_test::TempFolder;

// What the writer reports after each write: the value, and a moment after SetInt returned.
// Both processes read the same monotonic clock.
struct Progress {
    int32_t value;  // 0 reports that the store is open
    int64_t writtenAtNs;
};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The store's promise, plus room for its flusher thread to be scheduled late: suites run in
// parallel on a shared machine and the sanitizer build is several times slower. The store
// itself commits 50 ms ahead of the promise, so a commit later than this is a real fault.
constexpr std::chrono::nanoseconds kPromise = 250ms;
constexpr std::chrono::nanoseconds kSchedulingMargin = 100ms;

[[noreturn]] void RunWriter(const std::filesystem::path& path, int reportFd) {
    try {
        auto store = PrefsStore::OpenFile(path);
        const Progress ready{0, NowNs()};
        if (write(reportFd, &ready, sizeof ready) != sizeof ready) _exit(3);
        // The parent kills us within seconds; this only ends an orphan.
        const int64_t giveUpAt = NowNs() + std::chrono::nanoseconds(30s).count();
        for (int32_t i = 1; NowNs() < giveUpAt; ++i) {
            store->SetInt("k", i);
            store->SetFloat("half", static_cast<float>(i) * 0.5f);
            store->EndFrame();
            const Progress progress{i, NowNs()};
            if (write(reportFd, &progress, sizeof progress) != sizeof progress) _exit(3);
            std::this_thread::sleep_for(100us);
        }
    } catch (...) {
        _exit(2);
    }
    _exit(4);
}

// Collects the writer's reports from the pipe.
class ProgressReader {
public:
    explicit ProgressReader(int fd) : fd(fd) {}

    // Reads until `until` returns true, the deadline passes, or the writer's end is closed.
    template <typename Until>
    void ReadUntil(int64_t deadlineNs, Until until) {
        while (!until()) {
            const int64_t left = deadlineNs - NowNs();
            if (left <= 0) return;
            pollfd wait{fd, POLLIN, 0};
            const int ready = poll(&wait, 1, static_cast<int>(std::max<int64_t>(1, left / 1'000'000)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) continue;
            if (!ReadSome()) return;
        }
    }

    void ReadToEnd() {
        while (ReadSome()) {
        }
    }

    const std::vector<Progress>& Reports() const { return reports; }

private:
    bool ReadSome() {
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) return true;
        if (got <= 0) return false;
        pending.append(chunk, static_cast<size_t>(got));
        size_t used = 0;
        for (; pending.size() - used >= sizeof(Progress); used += sizeof(Progress)) {
            Progress progress;
            std::memcpy(&progress, pending.data() + used, sizeof progress);
            reports.push_back(progress);
        }
        pending.erase(0, used);
        return true;
    }

    int fd;
    std::string pending;
    std::vector<Progress> reports;
};

TEST(PrefsStoreKillTest, AKilledWriterLeavesAnIntactFileWithEverythingButTheLastMoments) {
    // 0 ms kills the writer while it may still be creating the file. The later moments are
    // spread unevenly so that some fall late in the cycle of any flusher slower than promised.
    const std::vector<std::chrono::milliseconds> delays = {0ms,   50ms,  150ms, 300ms, 380ms, 470ms,
                                                           560ms, 650ms, 780ms, 900ms, 1000ms};
    for (const auto delay : delays) {
        SCOPED_TRACE("killed " + std::to_string(delay.count()) + " ms after the store opened");
        TempFolder folder;
        const auto path = folder / "save.db";

        int fds[2];
        ASSERT_EQ(pipe(fds), 0) << std::strerror(errno);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            close(fds[0]);
            RunWriter(path, fds[1]);
        }
        close(fds[1]);

        ProgressReader reader(fds[0]);
        if (delay > 0ms) {
            reader.ReadUntil(NowNs() + std::chrono::nanoseconds(20s).count(),
                             [&] { return !reader.Reports().empty(); });
            ASSERT_FALSE(reader.Reports().empty()) << "the writer never opened its store";
            const int64_t killAt =
                reader.Reports().front().writtenAtNs + std::chrono::nanoseconds(delay).count();
            reader.ReadUntil(killAt, [] { return false; });
        }
        const int64_t killedAt = NowNs();
        ASSERT_EQ(kill(pid, SIGKILL), 0) << std::strerror(errno);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        reader.ReadToEnd();
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended on its own, status " << status;

        const int64_t mustHaveBy = killedAt - (kPromise + kSchedulingMargin).count();
        int32_t required = 0;
        int32_t lastReported = 0;
        for (const Progress& progress : reader.Reports()) {
            lastReported = std::max(lastReported, progress.value);
            if (progress.writtenAtNs <= mustHaveBy) required = std::max(required, progress.value);
        }
        // Long runs must demand something, or the check below proves nothing.
        if (delay >= 500ms) {
            EXPECT_GT(required, 0);
        }

        if (std::filesystem::exists(path)) {
            EXPECT_EQ(RawQuery(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        }
        Log::Capture log;
        auto store = PrefsStore::OpenFile(path);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        const int32_t saved = store->GetInt("k", 0);
        EXPECT_GE(saved, required) << "lost writes older than the promise; last reported " << lastReported;
        // The writer may have set one value it had no time to report.
        EXPECT_LE(saved, lastReported + 1);
        if (store->HasKey("k")) {
            // Both keys of a step reach the file together.
            EXPECT_EQ(store->GetFloat("half", -1.0f) * 2.0f, static_cast<float>(saved)) << "k " << saved;
        }
        for (const std::string& name : folder.Names())
            EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    }
}

// A writer whose every frame changes three keys together, the way a payment takes cash from the
// wallet and credits a zone in one step. Between the writes of a frame it does other work, so a
// flusher that commits whatever it finds would catch frames half done.
[[noreturn]] void RunStepWriter(const std::filesystem::path& path, int reportFd) {
    try {
        auto store = PrefsStore::OpenFile(path, 1ms);
        const char ready = 1;
        if (write(reportFd, &ready, 1) != 1) _exit(3);
        const int64_t giveUpAt = NowNs() + std::chrono::nanoseconds(30s).count();
        for (int32_t i = store->GetInt("a", 0) + 1; NowNs() < giveUpAt; ++i) {
            store->SetInt("a", i);
            std::this_thread::sleep_for(20us);
            store->SetInt("b", i);
            std::this_thread::sleep_for(20us);
            store->SetFloat("c", static_cast<float>(i) * 2.0f);
            store->EndFrame();
        }
    } catch (...) {
        _exit(2);
    }
    _exit(4);
}

TEST(PrefsStoreKillTest, AKillKeepsEveryKeyOfAFrameOrNone) {
    TempFolder folder;
    const auto path = folder / "save.db";
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> lifeUs(0, 15000);
    int advanced = 0;
    int32_t last = 0;
    constexpr int kKills = 200;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0) << std::strerror(errno);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            close(fds[0]);
            RunStepWriter(path, fds[1]);
        }
        close(fds[1]);
        // Some kills land while the writer still opens the file, most while it writes.
        if (round % 10 != 0) {
            char ready = 0;
            pollfd wait{fds[0], POLLIN, 0};
            ASSERT_EQ(poll(&wait, 1, 20000), 1) << "the writer never opened its store";
            ASSERT_EQ(read(fds[0], &ready, 1), 1);
            std::this_thread::sleep_for(std::chrono::microseconds(lifeUs(random)));
        }
        ASSERT_EQ(kill(pid, SIGKILL), 0) << std::strerror(errno);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        Log::Capture log;
        auto store = PrefsStore::OpenFile(path);
        ASSERT_EQ(log.Count(LogLevel::Error), 0);
        const int32_t a = store->GetInt("a", 0);
        ASSERT_EQ(store->GetInt("b", 0), a);
        ASSERT_EQ(store->GetFloat("c", 0.0f), static_cast<float>(a) * 2.0f) << "a " << a;
        ASSERT_GE(a, last);
        advanced += a > last;
        last = a;
    }
    // Enough writers lived long enough to commit that the checks above saw real commits; how
    // many depends on the machine's load.
    EXPECT_GT(advanced, kKills / 10);
    for (const std::string& name : folder.Names()) EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
}

}  // namespace
}  // namespace engine
