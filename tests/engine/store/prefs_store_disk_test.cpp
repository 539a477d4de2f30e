// The store on a disk with little room: its log stays small, a disk that fills up is reported
// once and written again as soon as there is room, and what could not be written is never lost
// from view.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/failing_vfs.h"
#include "engine/store/prefs_store.h"
#include "engine/store/store_test_files.h"

namespace engine {
namespace {
using store_test::FailingVfs;
using store_test::RawQuery;
using store_test::TempFolder;

uintmax_t SizeOrZero(const std::filesystem::path& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// An hour of play commits a few thousand times; the log beside the save must not grow with it.
TEST(PrefsStoreDiskTest, TheWriteAheadLogStaysUnderAMegabyte) {
    TempFolder folder;
    const auto path = folder / "save.db";
    auto wal = path;
    wal += "-wal";
    auto store = PrefsStore::OpenFile(path);
    for (int i = 0; i < 400; ++i)
        store->SetInt("RemainingPrice" + std::to_string(i) + std::string(40, 'p'), i);
    store->Flush();
    uintmax_t largest = 0;
    for (int commit = 0; commit < 3000; ++commit) {
        // Keys far apart, so every commit touches a few pages.
        for (int key = commit % 7; key < 400; key += 97)
            store->SetInt("RemainingPrice" + std::to_string(key) + std::string(40, 'p'), commit);
        store->Flush();
        largest = std::max(largest, SizeOrZero(wal));
    }
    EXPECT_GT(largest, 0u);
    EXPECT_LE(largest, 1024u * 1024u);
    store.reset();
    EXPECT_EQ(
        RawQuery(path, "SELECT value FROM prefs WHERE key = 'RemainingPrice6" + std::string(40, 'p') + "'"),
        std::vector<std::string>{"2995"});
}

TEST(PrefsStoreDiskTest, AFullDiskIsReportedOnceAndTheLatestStateIsWrittenOnceThereIsRoom) {
    TempFolder folder;
    const auto path = folder / "save.db";
    FailingVfs disk;
    auto store = PrefsStore::OpenFile(path);
    store->SetInt("TotalCash", 360);
    store->Flush();
    EXPECT_FALSE(store->UnsavedSince());

    const auto before = std::chrono::system_clock::now();
    disk.Fail(true);
    {
        Log::Capture log;
        for (int cash = 361; cash <= 400; ++cash) {
            store->SetInt("TotalCash", cash);
            store->SetInt("Unlock" + std::to_string(cash), 1);
            store->Flush();
        }
        EXPECT_GT(disk.RefusedWrites(), 0);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains("cannot write save file " + path.string()));
    }
    // The oldest change that missed the file, not the newest.
    const auto since = store->UnsavedSince();
    ASSERT_TRUE(since);
    EXPECT_GE(*since, before - std::chrono::seconds(1));
    EXPECT_LE(*since, std::chrono::system_clock::now());
    // The file still holds the last state it was given, whole.
    EXPECT_EQ(RawQuery(path, "SELECT value FROM prefs WHERE key = 'TotalCash'"),
              std::vector<std::string>{"360"});

    disk.Fail(false);
    {
        Log::Capture log;
        store->SetInt("TotalCash", 1515);
        store->Flush();
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_TRUE(log.Contains("is written again"));
    }
    EXPECT_FALSE(store->UnsavedSince());
    store.reset();
    auto reopened = PrefsStore::OpenFile(path);
    EXPECT_EQ(reopened->GetInt("TotalCash", 0), 1515);
    for (int cash = 361; cash <= 400; ++cash)
        EXPECT_EQ(reopened->GetInt("Unlock" + std::to_string(cash), 0), 1);
}

// The flusher, not only Flush, keeps trying: nobody has to quit for the save to catch up.
TEST(PrefsStoreDiskTest, TheFlusherWritesAgainOnItsOwnOnceThereIsRoom) {
    TempFolder folder;
    const auto path = folder / "save.db";
    FailingVfs disk;
    auto store = PrefsStore::OpenFile(path, std::chrono::milliseconds(5));
    disk.Fail(true);
    store->SetInt("TotalCash", 42);
    store->EndFrame();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!store->UnsavedSince() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(store->UnsavedSince());
    disk.Fail(false);
    while (store->UnsavedSince() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(store->UnsavedSince());
    EXPECT_EQ(RawQuery(path, "SELECT value FROM prefs WHERE key = 'TotalCash'"),
              std::vector<std::string>{"42"});
}

}  // namespace
}  // namespace engine
