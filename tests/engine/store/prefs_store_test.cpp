#include "engine/store/prefs_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <regex>
#include <thread>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/store/store_test_files.h"

namespace engine {
namespace {
using store_test::RawQuery;
using store_test::ReadBytes;
using store_test::TempFolder;
using store_test::WriteBytes;

TEST(PrefsStoreTest, ValuesListsEveryKeySortedWithItsCurrentValueAndKind) {
    // The keys are written in the order b, a, c, so a list in write order would fail the
    // comparison.
    auto store = PrefsStore::InMemory();
    store->SetInt("b", 2);
    store->SetFloat("a", 1.5f);
    store->SetInt("c", 3);
    store->SetFloat("c", 0.25f);  // a rewrite of another kind replaces the kind too
    store->SetInt("b", 7);
    using Values = std::vector<std::pair<std::string, PrefValue>>;
    EXPECT_EQ(store->Values(),
              (Values{{"a", PrefValue(1.5f)}, {"b", PrefValue(7)}, {"c", PrefValue(0.25f)}}));
}

TEST(PrefsStoreTest, InMemoryStoreReadsBackWritesAndDefaults) {
    auto store = PrefsStore::InMemory();
    EXPECT_TRUE(store->Path().empty());
    // Reading with a default does not create the key: HasKey is still false after this.
    EXPECT_EQ(store->GetInt("TotalCash", 40), 40);
    EXPECT_EQ(store->GetFloat("PlayerSpeed", 3.5f), 3.5f);
    EXPECT_FALSE(store->HasKey("TotalCash"));

    store->SetInt("TotalCash", 120);
    store->SetFloat("PlayerSpeed", 4.25f);
    store->SetInt("Added", 1);
    store->SetInt("TotalCash", 95);  // overwrite keeps one key

    EXPECT_EQ(store->GetInt("TotalCash", 40), 95);
    EXPECT_EQ(store->GetFloat("PlayerSpeed", 3.5f), 4.25f);
    EXPECT_TRUE(store->HasKey("PlayerSpeed"));
    EXPECT_FALSE(store->HasKey("totalcash"));  // keys are case-sensitive
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"Added", "PlayerSpeed", "TotalCash"}));
}

// Both stores keep the kind with the key; the file store must keep it across a restart too.
TEST(PrefsStoreTest, ReadingAKeyAsTheOtherKindLogsAndYieldsTheDefault) {
    TempFolder folder;
    const auto path = folder / "save.db";
    {
        auto store = PrefsStore::OpenFile(path);
        store->SetInt("TotalCash", 250);
        store->SetFloat("PlayerSpeed", 1.0f);  // integral float: stays a float, not the int 1
    }
    // The same two values as in the file, so that one loop can hold both stores to the same
    // behaviour.
    auto memory = PrefsStore::InMemory();
    memory->SetInt("TotalCash", 250);
    memory->SetFloat("PlayerSpeed", 1.0f);
    // The writing store was destroyed at the end of its block, so what is read here comes from the
    // file and not from memory.
    auto reopened = PrefsStore::OpenFile(path);

    for (PrefsStore* store : {memory.get(), reopened.get()}) {
        SCOPED_TRACE(store->Path().empty() ? "in memory" : "reopened file");
        {
            // Each wrong read gets a capture of its own, so the count of 1 and Lines()[0] belong
            // to that read alone.
            Log::Capture log;
            EXPECT_EQ(store->GetFloat("TotalCash", -2.5f), -2.5f);
            ASSERT_EQ(log.Count(LogLevel::Error), 1);
            const std::string& line = log.Lines()[0].text;
            EXPECT_NE(line.find("\"TotalCash\""), std::string::npos) << line;
            EXPECT_NE(line.find("holds an integer"), std::string::npos) << line;
            EXPECT_NE(line.find("read as a float"), std::string::npos) << line;
        }
        {
            Log::Capture log;
            EXPECT_EQ(store->GetInt("PlayerSpeed", 7), 7);
            ASSERT_EQ(log.Count(LogLevel::Error), 1);
            const std::string& line = log.Lines()[0].text;
            EXPECT_NE(line.find("\"PlayerSpeed\""), std::string::npos) << line;
            EXPECT_NE(line.find("holds a float"), std::string::npos) << line;
            EXPECT_NE(line.find("read as an integer"), std::string::npos) << line;
        }
        // A wrong read changes nothing: both values are still there under their own kind, and
        // reading them that way logs no error.
        Log::Capture quiet;
        EXPECT_EQ(store->GetInt("TotalCash", 0), 250);
        EXPECT_EQ(store->GetFloat("PlayerSpeed", 0.0f), 1.0f);
        EXPECT_EQ(quiet.Count(LogLevel::Error), 0);
    }
}

TEST(PrefsStoreTest, WritingTheOtherKindReplacesTheKeyOnDisk) {
    TempFolder folder;
    const auto path = folder / "save.db";
    {
        auto store = PrefsStore::OpenFile(path);
        store->SetInt("Level", 3);
        // Puts the integer row on disk first, so the float has to replace an existing row. Without
        // the flush, the file might only ever see the float.
        store->Flush();
        store->SetFloat("Level", 0.75f);
        EXPECT_EQ(store->GetFloat("Level", 0.0f), 0.75f);
    }
    auto store = PrefsStore::OpenFile(path);
    EXPECT_EQ(store->GetFloat("Level", 0.0f), 0.75f);
    Log::Capture log;
    // The integer 3 is gone and not kept beside the float, so this read yields the default and
    // logs one error.
    EXPECT_EQ(store->GetInt("Level", -1), -1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// Values and key texts that a careless encoding would bend: range ends, float specials, and keys
// that would break SQL spliced together from text.
TEST(PrefsStoreTest, ValuesAndKeysSurviveAReopenBitForBit) {
    // The keys with a quote or a whole SQL statement come back intact only if they are bound as
    // parameters or escaped; the others try non-ASCII text and a length of 300.
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"zero", 0},
        {"minusOne", -1},
        {"min", std::numeric_limits<int32_t>::min()},
        {"max", std::numeric_limits<int32_t>::max()},
        {"it's", 1},
        {"k'); DROP TABLE prefs; --", 2},
        {"", 3},
        {"Brötchen 🥖", 4},
        {std::string(300, 'x'), 5},
    };
    // 16777216 is 2^24, a whole number that a column could turn into an integer. The subnormal and
    // the two range ends would show any rounding or clamping on the way through SQLite's doubles.
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"negativeZero", -0.0f},
        {"smallestSubnormal", std::numeric_limits<float>::denorm_min()},
        {"largest", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"integral", 16777216.0f},
        {"thirdOfPi", 1.04719758f},
    };

    TempFolder folder;
    // Parent folders are created on the way.
    const auto path = folder / "deeper/still/save.db";
    {
        auto store = PrefsStore::OpenFile(path);
        EXPECT_EQ(store->Path(), path);
        for (const auto& [key, value] : ints) store->SetInt(key, value);
        for (const auto& [key, value] : floats) store->SetFloat(key, value);
    }  // the destructor flushes

    Log::Capture log;
    auto store = PrefsStore::OpenFile(path);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (const auto& [key, value] : ints) {
        EXPECT_TRUE(store->HasKey(key)) << key;
        // 42 is no value in either list, so a key that was lost cannot pass by way of its default.
        EXPECT_EQ(store->GetInt(key, 42), value) << key;
    }
    for (const auto& [key, value] : floats) {
        // Compares bits because -0.0f == 0.0f is true: a lost sign would slip through a plain
        // comparison.
        EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat(key, 42.0f)), std::bit_cast<uint32_t>(value))
            << key;
    }
    // The two lists share no key, so the sum holds: 9 integers and 7 floats make 16 keys.
    EXPECT_EQ(store->Keys().size(), ints.size() + floats.size());
    // Asks SQLite for the storage class as well: a whole float such as 16777216 must be stored as
    // real, not as an integer.
    EXPECT_EQ(RawQuery(path, "SELECT count(*) FROM prefs WHERE kind = 'float' AND typeof(value) = 'real'"),
              std::vector<std::string>{std::to_string(floats.size())});
}

TEST(PrefsStoreTest, FlushPutsPendingChangesOnDiskBeforeItReturns) {
    TempFolder folder;
    const auto path = folder / "save.db";
    auto store = PrefsStore::OpenFile(path);
    const std::string query = "SELECT value FROM prefs WHERE key = 'TotalCash'";

    store->SetInt("TotalCash", 10);
    store->Flush();
    // The store is still open here, so the row can only have come from Flush and not from closing.
    EXPECT_EQ(RawQuery(path, query), std::vector<std::string>{"10"});

    // Later changes to a flushed key are pending again.
    store->SetInt("TotalCash", 11);
    // Two writes to one key before a flush: the file gets the last, 12.
    store->SetInt("TotalCash", 12);
    store->Flush();
    EXPECT_EQ(RawQuery(path, query), std::vector<std::string>{"12"});
    store->Flush();  // nothing pending: a no-op
    EXPECT_EQ(RawQuery(path, query), std::vector<std::string>{"12"});
}

// The flusher commits whole frames: what the current frame wrote waits for its EndFrame, while
// closing the store writes everything, so a store no loop drives (a tool, a test) loses nothing.
TEST(PrefsStoreTest, OnlyEndedFramesReachTheFileButClosingWritesEverything) {
    using namespace std::chrono_literals;
    TempFolder folder;
    const auto path = folder / "save.db";
    const std::string query = "SELECT key || '=' || value FROM prefs ORDER BY key";
    auto onDisk = [&] { return RawQuery(path, query); };
    // Polls because the flusher commits on its own thread. It gives up after 400 tries of 5 ms, at
    // least 2 s, and returns the rows it reads last, so a failed comparison prints what the file
    // really held.
    auto waitFor = [&](const std::vector<std::string>& rows) {
        for (int i = 0; i < 400 && onDisk() != rows; ++i) std::this_thread::sleep_for(5ms);
        return onDisk();
    };

    // The flusher period is 1 ms here, so the waits in this test span many periods.
    auto store = PrefsStore::OpenFile(path, 1ms);
    store->SetInt("TotalCash", 10);
    store->SetInt("RemainingPrice3", 90);
    store->EndFrame();
    EXPECT_EQ(waitFor({"RemainingPrice3=90", "TotalCash=10"}),
              (std::vector<std::string>{"RemainingPrice3=90", "TotalCash=10"}));

    // Half a frame: many flusher periods pass and the file keeps the last whole frame.
    store->SetInt("TotalCash", 5);
    // 50 ms is about fifty periods. A flusher that commits unfinished frames would show
    // TotalCash=5 beside RemainingPrice3=90, a payment taken but not credited.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(onDisk(), (std::vector<std::string>{"RemainingPrice3=90", "TotalCash=10"}));
    store->SetInt("RemainingPrice3", 85);
    store->EndFrame();
    EXPECT_EQ(waitFor({"RemainingPrice3=85", "TotalCash=5"}),
              (std::vector<std::string>{"RemainingPrice3=85", "TotalCash=5"}));

    // No frame ends again: closing writes the rest.
    store->SetInt("TotalCash", 1);
    // The destructor writes before it returns, so the check below reads the file at once without
    // polling.
    store.reset();
    EXPECT_EQ(onDisk(), (std::vector<std::string>{"RemainingPrice3=85", "TotalCash=1"}));
}

// The engine's loop ends every frame for the store, so a scene's writes reach the file while it
// plays, not only when it closes.
TEST(PrefsStoreTest, TheEngineLoopHandsEveryFrameToTheFlusher) {
    using namespace std::chrono_literals;
    TempFolder folder;
    const auto path = folder / "save.db";
    auto store = PrefsStore::OpenFile(path, 1ms);
    Scene scene(*store);
    store->SetInt("TotalCash", 7);
    // The test calls neither EndFrame nor Flush, and the store stays open while the file is
    // polled, so the row can only arrive because the loop ended the frame.
    EngineLoop::RunFrames(scene, 1);
    const std::vector<std::string> expected{"7"};
    const std::string query = "SELECT value FROM prefs WHERE key = 'TotalCash'";
    for (int i = 0; i < 400 && RawQuery(path, query) != expected; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(RawQuery(path, query), expected);
}

// How to make each kind of file that is no valid store.
struct DamagedFileCase {
    const char* name;
    // Has to leave a file at path, closed and complete, since the test reads its bytes right
    // afterwards.
    void (*make)(const std::filesystem::path& path);
    const char* reason;  // what the error line must say
};

void WriteRandomBytes(const std::filesystem::path& path) {
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(8192, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    WriteBytes(path, bytes);
}

// A real store with enough keys to span many pages.
void WriteFullStore(const std::filesystem::path& path) {
    // The store is destroyed when this function returns, so callers find all rows in the file and
    // may change it. 3000 keys of 55 to 58 characters come to more than 160 KB, about forty pages
    // of 4096 bytes.
    auto store = PrefsStore::OpenFile(path);
    for (int i = 0; i < 3000; ++i)
        store->SetInt("RemainingPrice" + std::to_string(i) + std::string(40, 'p'), i);
}

void WriteTruncatedStore(const std::filesystem::path& path) {
    WriteFullStore(path);
    // The header in the first page survives and still counts the full number of pages, which is
    // how the loss can be noticed.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

void WriteStoreWithScrambledPage(const std::filesystem::path& path) {
    WriteFullStore(path);
    std::string bytes = ReadBytes(path);
    const size_t page = 4096;
    // Makes sure that the scrambled page lies well inside the file. A failing ASSERT leaves only
    // this helper, not the test that called it.
    ASSERT_GT(bytes.size(), 8 * page);
    std::mt19937 random(11);
    // Overwrites bytes 16384 to 20479, the fifth page. The header and the file size stay right, so
    // the damage shows only when the page itself is read.
    for (size_t i = 4 * page; i < 5 * page; ++i) bytes[i] = static_cast<char>(random());
    WriteBytes(path, bytes);
}

// Every page reads fine, but an index no longer matches its table.
void WriteStoreFailingIntegrityCheck(const std::filesystem::path& path) {
    WriteFullStore(path);
    RawQuery(path,
             "CREATE TABLE extra (a); CREATE INDEX extra_a ON extra (a); INSERT INTO extra VALUES (1), (2);");
    // The index still holds entries for 1 and 2, while its new definition a + 1 calls for 2 and 3.
    // SQLite refuses changes to sqlite_master unless writable_schema is on.
    RawQuery(
        path,
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = 'CREATE INDEX extra_a ON extra (a + 1)' WHERE name = 'extra_a';");
}

void WriteOtherProgramsDatabase(const std::filesystem::path& path) {
    // A healthy SQLite file without the store's tables: being readable as a database is not enough
    // to be accepted.
    RawQuery(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('ann', 3);");
}

void WriteNewerSchemaVersion(const std::filesystem::path& path) {
    WriteFullStore(path);
    // The rows stay readable and only the version differs, so the refusal must come from the
    // version check.
    RawQuery(path, "UPDATE store_schema SET version = 2");
}

void WriteStoreWithoutPrefsTable(const std::filesystem::path& path) {
    WriteFullStore(path);
    // store_schema stays behind, so the file still looks like a store until its prefs table is
    // wanted.
    RawQuery(path, "DROP TABLE prefs");
}

void WriteStoreWithForeignPrefsColumns(const std::filesystem::path& path) {
    WriteFullStore(path);
    // The table has the right name but not the columns key, kind and value, so the error comes
    // from using it, not from its absence.
    RawQuery(path, "DROP TABLE prefs; CREATE TABLE prefs (name TEXT, data BLOB)");
}

// A real store with one header field changed: SQLite either refuses the whole file or opens it
// in a way that can never be written, and neither is a save the game can go on with.
template <size_t Offset, unsigned char... Bytes>
void WriteStoreWithHeaderBytes(const std::filesystem::path& path) {
    WriteFullStore(path);
    std::string bytes = ReadBytes(path);
    size_t at = Offset;
    for (const unsigned char byte : {Bytes...}) bytes[at++] = static_cast<char>(byte);
    WriteBytes(path, bytes);
}

void WriteOneByte(const std::filesystem::path& path) {
    WriteBytes(path, "x");
}

// The header of a real save and nothing behind it.
void WriteHeaderOnly(const std::filesystem::path& path) {
    WriteFullStore(path);
    WriteBytes(path, ReadBytes(path).substr(0, 100));
}

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const DamagedFileCase& c, std::ostream* out) {
    *out << c.name;
}

class PrefsStoreDamagedFileTest : public testing::TestWithParam<DamagedFileCase> {};

TEST_P(PrefsStoreDamagedFileTest, IsMovedAsideAndPlayStartsFresh) {
    TempFolder folder;
    const auto path = folder / "save.db";
    GetParam().make(path);
    // Read before OpenFile, which moves the file away; this is the only copy to compare the
    // renamed file with.
    const std::string original = ReadBytes(path);

    // Declared outside the block so that the store outlives the capture and can be used further
    // down.
    std::unique_ptr<PrefsStore> store;
    {
        Log::Capture log;
        store = PrefsStore::OpenFile(path);
        // ASSERT and not EXPECT, because Lines()[0] below needs at least one line.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& line = log.Lines()[0].text;
        EXPECT_NE(line.find(path.string()), std::string::npos) << line;
        EXPECT_NE(line.find("not a valid store"), std::string::npos) << line;
        EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
    }

    // The damaged file keeps its bytes under its new name.
    std::vector<std::filesystem::path> aside;
    // Companion files may be moved along with the save, so names ending in -wal and -shm are left
    // out, and one main file must remain.
    for (const std::string& name : folder.Names())
        if (name.starts_with("save.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            aside.push_back(folder / name);
    ASSERT_EQ(aside.size(), 1u) << testing::PrintToString(folder.Names());
    // The folder was fresh, so the stamped name was free and must carry no counter such as -1.
    EXPECT_TRUE(
        std::regex_match(aside[0].filename().string(), std::regex(R"(save\.db\.corrupt-\d{8}-\d{6})")))
        << aside[0];
    EXPECT_EQ(ReadBytes(aside[0]), original);

    // The fresh store is empty, works, and opens cleanly next time.
    EXPECT_TRUE(store->Keys().empty());
    store->SetInt("TotalCash", 5);
    // Closes the store, which writes the 5. Without this line the assignment below would open the
    // file a second time before the old store was destroyed.
    store.reset();
    Log::Capture log;
    store = PrefsStore::OpenFile(path);
    EXPECT_EQ(store->GetInt("TotalCash", 0), 5);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrefsStoreDamagedFileTest,
    testing::Values(
        DamagedFileCase{"RandomBytes", WriteRandomBytes, "file is not a database"},
        DamagedFileCase{"Truncated", WriteTruncatedStore, "it was cut short"},
        DamagedFileCase{"ScrambledPage", WriteStoreWithScrambledPage, "malformed"},
        DamagedFileCase{"FailsIntegrityCheck", WriteStoreFailingIntegrityCheck, "integrity check failed"},
        DamagedFileCase{"OtherProgramsDatabase", WriteOtherProgramsDatabase, "another program's database"},
        DamagedFileCase{"NewerSchemaVersion", WriteNewerSchemaVersion, "version 2"},
        DamagedFileCase{"NoPrefsTable", WriteStoreWithoutPrefsTable, "no prefs table"},
        DamagedFileCase{"ForeignPrefsColumns", WriteStoreWithForeignPrefsColumns,
                        "unexpected schema: no such column"},
        DamagedFileCase{"SchemaFormat", WriteStoreWithHeaderBytes<44, 0, 0, 0, 9>, "unsupported file format"},
        DamagedFileCase{"WriteVersion", WriteStoreWithHeaderBytes<18, 3>, "forbids writing"},
        DamagedFileCase{"ReadVersion", WriteStoreWithHeaderBytes<19, 3>, "not a database"},
        DamagedFileCase{"TextEncoding", WriteStoreWithHeaderBytes<56, 0, 0, 0, 7>,
                        "malformed database schema"},
        DamagedFileCase{"PageSize", WriteStoreWithHeaderBytes<16, 0x03, 0xe8>, "not a database"},
        DamagedFileCase{"Magic", WriteStoreWithHeaderBytes<0, 'X'>, "not a database"},
        DamagedFileCase{"PayloadFraction", WriteStoreWithHeaderBytes<21, 0>, "not a database"},
        DamagedFileCase{"ReservedBytes", WriteStoreWithHeaderBytes<20, 200>, "integrity check failed"},
        DamagedFileCase{"OneByte", WriteOneByte, "1 byte"},
        DamagedFileCase{"HeaderOnly", WriteHeaderOnly, "holds 100 bytes"}),
    [](const testing::TestParamInfo<DamagedFileCase>& info) { return info.param.name; });

// A copy or sync that stopped early leaves the last bytes missing. SQLite reads the missing
// tail as zeros, so values would come back wrong without a word; the file's header says how many
// pages it must hold.
TEST(PrefsStoreTest, ASaveCutShortAtItsEndIsMovedAsideNeverReadAsGood) {
    TempFolder folder;
    const auto whole = folder / "whole.db";
    {
        auto store = PrefsStore::OpenFile(whole);
        // Enough keys for a few pages, the wallet written last so it sits near the end.
        for (int i = 0; i < 200; ++i) store->SetInt("RemainingPrice" + std::to_string(i), i);
        store->SetFloat("PlayerSpeed", 6.5f);
        store->SetInt("TotalCash", 1234);
    }
    const std::string bytes = ReadBytes(whole);
    // More than three pages make sure that cutting up to 4097 bytes still leaves the header page
    // whole.
    ASSERT_GT(bytes.size(), 3 * 4096u);

    // 1, 2, 3 and 100 end inside the last page, and 4095 leaves one byte of it. 4096 removes
    // exactly one page, so the size still looks regular and only the header's count tells. 4097
    // reaches into the page before, and the last cut leaves the first 4096 bytes alone.
    for (const size_t cut : {size_t{1}, size_t{2}, size_t{3}, size_t{100}, size_t{4095}, size_t{4096},
                             size_t{4097}, bytes.size() - 4096}) {
        SCOPED_TRACE("cut by " + std::to_string(cut) + " bytes");
        const auto path = folder / ("cut" + std::to_string(cut) + ".db");
        WriteBytes(path, bytes.substr(0, bytes.size() - cut));

        Log::Capture log;
        auto store = PrefsStore::OpenFile(path);
        ASSERT_EQ(log.Count(LogLevel::Error), 1) << testing::PrintToString(folder.Names());
        const std::string& line = log.Lines()[0].text;
        EXPECT_NE(line.find(path.string()), std::string::npos) << line;
        EXPECT_NE(line.find("not a valid store"), std::string::npos) << line;
        EXPECT_NE(line.find("cut short"), std::string::npos) << line;
        EXPECT_FALSE(store->HasKey("TotalCash"));
        // The store starts fresh instead of keeping the rows that could still be read, so no half
        // of the progress is mixed with defaults.
        EXPECT_TRUE(store->Keys().empty());
        // The prefix includes .db, so cut1.db.corrupt- does not also match the files moved aside
        // for cut100.db.
        const auto aside = path.filename().string() + ".corrupt-";
        const std::vector<std::string> names = folder.Names();
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [&](const std::string& name) { return name.starts_with(aside); }),
                  1);
    }

    // Bytes added behind the last page disagree with the header just the same.
    const auto grown = folder / "grown.db";
    // Ten bytes are no whole page, so the file is longer than the header's page count times the
    // page size.
    WriteBytes(grown, bytes + std::string(10, '\0'));
    Log::Capture log;
    auto store = PrefsStore::OpenFile(grown);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.Lines()[0].text.find("header counts"), std::string::npos) << log.Lines()[0].text;
    EXPECT_FALSE(store->HasKey("TotalCash"));

    // The whole file still reads as it was written.
    Log::Capture clean;
    EXPECT_EQ(PrefsStore::OpenFile(whole)->GetInt("TotalCash", 0), 1234);
    EXPECT_EQ(clean.Count(LogLevel::Error), 0);
}

TEST(PrefsStoreTest, AnEmptyFileIsAFreshStore) {
    TempFolder folder;
    const auto path = folder / "save.db";
    WriteBytes(path, "");
    Log::Capture log;
    {
        auto store = PrefsStore::OpenFile(path);
        EXPECT_TRUE(store->Keys().empty());
        store->SetInt("TutIndex", 2);
    }
    EXPECT_EQ(PrefsStore::OpenFile(path)->GetInt("TutIndex", 0), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Beside it only the lock that keeps a second game off it.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"save.db", "save.db.lock"}));
}

// A hand-edited row should cost that one key, not the whole progress.
TEST(PrefsStoreTest, RowsThatFitNoKindAreSkippedWithAnError) {
    struct BadRow {
        const char* key;  // as the message shows it
        const char* insert;
        const char* problem;
    };
    const std::vector<BadRow> rows = {
        {"Wide", "INSERT INTO prefs VALUES ('Wide', 'int', 4294967296)", "does not fit 32 bits"},
        {"Texty", "INSERT INTO prefs VALUES ('Texty', 'int', 'twelve')", "integer key holding a text value"},
        {"Huge", "INSERT INTO prefs VALUES ('Huge', 'float', 1e300)", "out of float range"},
        {"Blobby", "INSERT INTO prefs VALUES ('Blobby', 'float', x'00')", "float key holding a blob value"},
        {"Odd", "INSERT INTO prefs VALUES ('Odd', 'string', 1)", "unknown kind 'string'"},
        // A damaged key name is no text: its bytes are escaped, and the line stays one line.
        {"Bad\\xff\\x0a\\\"", "INSERT INTO prefs VALUES (CAST(x'426164ff0a22' AS TEXT), 'int', 'x')",
         "integer key holding a text value"},
    };
    TempFolder folder;
    const auto path = folder / "save.db";
    PrefsStore::OpenFile(path)->SetInt("TotalCash", 77);
    for (const BadRow& row : rows) RawQuery(path, row.insert);

    Log::Capture log;
    auto store = PrefsStore::OpenFile(path);
    EXPECT_EQ(store->Keys(), std::vector<std::string>{"TotalCash"});
    EXPECT_EQ(store->GetInt("TotalCash", 0), 77);
    EXPECT_EQ(log.Count(LogLevel::Error), static_cast<int>(rows.size()));
    for (const BadRow& row : rows) {
        SCOPED_TRACE(row.key);
        const std::string expected = "ignoring key \"" + std::string(row.key) + "\": ";
        bool found = false;
        for (const Log::Line& line : log.Lines()) {
            if (line.text.find(expected) == std::string::npos) continue;
            found = true;
            EXPECT_NE(line.text.find(path.string()), std::string::npos) << line.text;
            EXPECT_NE(line.text.find(row.problem), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find_first_of("\n\xff"), std::string::npos) << line.text;
        }
        EXPECT_TRUE(found);
    }
    for (const std::string& name : folder.Names()) EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
}

// A speed of NaN or inf would freeze the player for good: such floats never enter the store,
// from a write or from the file, and the reader's default is used.
TEST(PrefsStoreTest, FloatsThatAreNotFiniteAreRefusedOnWriteAndOnLoad) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TempFolder folder;
    const auto path = folder / "save.db";
    {
        auto store = PrefsStore::OpenFile(path);
        // A good value goes in first, to show that a refused write leaves the old one in place
        // instead of removing the key.
        store->SetFloat("PlayerSpeed", 6.0f);
        Log::Capture log;
        for (const float bad : {nan, inf, -inf}) store->SetFloat("PlayerSpeed", bad);
        store->SetFloat("WorkerSpeed", inf);
        EXPECT_EQ(store->GetFloat("PlayerSpeed", 5.0f), 6.0f);
        EXPECT_FALSE(store->HasKey("WorkerSpeed"));
        // Three refused writes to PlayerSpeed and one to WorkerSpeed make 4, so Lines()[3] is the
        // line for WorkerSpeed.
        ASSERT_EQ(log.Count(LogLevel::Error), 4);
        EXPECT_NE(log.Lines()[0].text.find("\"PlayerSpeed\""), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find("nan"), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[3].text.find("\"WorkerSpeed\""), std::string::npos) << log.Lines()[3].text;
    }
    // The store has been closed by now, so this also shows that none of the refused values reached
    // the file.
    EXPECT_EQ(RawQuery(path, "SELECT value FROM prefs WHERE key = 'PlayerSpeed'"),
              std::vector<std::string>{"6.0"});

    // An edited file: one error a key, naming it, and the rest of the progress kept.
    RawQuery(path,
             "INSERT INTO prefs VALUES ('WorkerSpeed', 'float', NULL);"
             "INSERT INTO prefs VALUES ('ServeTimeDineIn', 'float', 1e999);"
             "INSERT INTO prefs VALUES ('WorkingTimeFood', 'float', -1e999);");
    // Starts after the rows are inserted and before the file is opened, so it counts just the
    // errors of loading.
    Log::Capture log;
    auto store = PrefsStore::OpenFile(path);
    EXPECT_EQ(store->Keys(), std::vector<std::string>{"PlayerSpeed"});
    EXPECT_EQ(store->GetFloat("ServeTimeDineIn", 0.5f), 0.5f);
    ASSERT_EQ(log.Count(LogLevel::Error), 3);
    for (const char* key : {"WorkerSpeed", "ServeTimeDineIn", "WorkingTimeFood"})
        EXPECT_TRUE(log.Contains("ignoring key \"" + std::string(key) + "\": a float key holding")) << key;
    // SQLite turns NaN into NULL when it stores it, so a NULL float is reported as NaN. 1e999 is
    // beyond the range of a double and is read as inf.
    EXPECT_TRUE(log.Contains("holding NaN, not a finite number"));
    EXPECT_TRUE(log.Contains("holding inf, not a finite number"));
    EXPECT_TRUE(log.Contains("holding -inf, not a finite number"));

    // Memory-only stores refuse them too.
    auto memory = PrefsStore::InMemory();
    memory->SetFloat("PlayerSpeed", nan);
    EXPECT_FALSE(memory->HasKey("PlayerSpeed"));
}

// A save path that is not a file of its own (a folder, a device) is refused, never opened.
TEST(PrefsStoreTest, AFileThatCannotBeCreatedThrowsNamingPathAndReason) {
    TempFolder folder;
    WriteBytes(folder / "blocker", "a file where a folder should be");
    std::filesystem::create_directory(folder / "a-folder");
    struct Case {
        std::filesystem::path path;
        const char* reason;
    };
    const bool journalBefore = std::filesystem::exists("/dev/full-journal");
    const std::vector<Case> cases = {
        {folder / "blocker" / "save.db", "Not a directory"},
        {folder / "a-folder", "Is a directory"},
        {"/dev/full", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            PrefsStore::OpenFile(c.path);
            ADD_FAILURE() << "no StoreError";
        } catch (const StoreError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
    // Nothing was moved aside: these are no damaged saves; and nothing was written beside them.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a-folder", "blocker"}));
    if (!journalBefore) {
        EXPECT_FALSE(std::filesystem::exists("/dev/full-journal"));
    }
}

}  // namespace
}  // namespace engine
