/*
 * Checks how a damaged save is renamed: its own name plus .corrupt-, the time passed in and, when
 * that name is taken, a counter. The tests pin the time zone, write files into a temporary folder,
 * and then compare names and contents. They show that a -wal companion moves along with its file,
 * and that a name counts as taken even when just a companion holds it.
 */
#include "engine/store/damaged_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "engine/store/store_test_files.h"

namespace engine {
namespace {
using store_test::ReadBytes;
using store_test::TempFolder;
using store_test::WriteBytes;

// The stamp is local time; pin the zone so the expected names hold on any machine.
class UtcZone {
public:
    UtcZone() {
        if (const char* zone = std::getenv("TZ")) saved = zone;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ at once; localtime_r need not read it by itself.
        tzset();
    }
    ~UtcZone() {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved;
};

TEST(MoveDamagedFileAsideTest, StampsTheNameAndNeverReusesOne) {
    UtcZone utc;
    const std::time_t when = 1700000000;  // 2023-11-14 22:13:20 UTC
    TempFolder folder;
    const auto path = folder / "save.db";
    const std::vector<std::string> expected = {
        "save.db.corrupt-20231114-221320",
        "save.db.corrupt-20231114-221320-1",
        "save.db.corrupt-20231114-221320-2",
    };

    // Each round passes the same time, so the names differ only by the counter: none, then 1, then
    // 2.
    for (size_t i = 0; i < expected.size(); ++i) {
        WriteBytes(path, "damaged " + std::to_string(i));
        if (i == 0) WriteBytes(folder / "save.db-wal", "log of the damaged file");
        const auto aside = MoveDamagedFileAside(path, when);
        EXPECT_EQ(aside, folder / expected[i]);
    }

    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(folder / "save.db-wal"));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ReadBytes(folder / expected[i]), "damaged " + std::to_string(i)) << expected[i];
    // The log travels with its file, where SQLite looks for it when someone opens the copy.
    EXPECT_EQ(ReadBytes(folder / (expected[0] + "-wal")), "log of the damaged file");
}

TEST(MoveDamagedFileAsideTest, ANameTakenOnlyByACompanionIsSkipped) {
    UtcZone utc;
    TempFolder folder;
    const auto path = folder / "save.db";
    WriteBytes(path, "damaged");
    WriteBytes(folder / "save.db.corrupt-20231114-221320-shm", "someone else's");

    // No file has the plain stamped name, but moving there would pair the save with a foreign
    // -shm, so the counter goes to 1.
    EXPECT_EQ(MoveDamagedFileAside(path, 1700000000), folder / "save.db.corrupt-20231114-221320-1");
    EXPECT_EQ(ReadBytes(folder / "save.db.corrupt-20231114-221320-shm"), "someone else's");
}

}  // namespace
}  // namespace engine
