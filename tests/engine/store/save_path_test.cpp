/*
 * Checks how DefaultSavePath picks the place of save.db: an absolute XDG_DATA_HOME wins, an unset,
 * empty or relative one gives way to .local/share under HOME, and without HOME the account's own
 * home folder is used.
 */
#include "engine/store/save_path.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "engine/store/store_test_files.h"

namespace engine {
namespace {

using store_test::ScopedEnv;

TEST(DefaultSavePathTest, PrefersAnAbsoluteXdgDataHomeElseHome) {
    struct Case {
        const char* name;
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::filesystem::path expected;
    };
    const std::vector<Case> cases = {
        {"data home set", "/data/ann", "/home/ann", "/data/ann/breadshop/save.db"},
        {"data home unset", std::nullopt, "/home/ann", "/home/ann/.local/share/breadshop/save.db"},
        {"data home empty", "", "/home/ann", "/home/ann/.local/share/breadshop/save.db"},
        {"data home relative", "data", "/home/ann", "/home/ann/.local/share/breadshop/save.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set anew for each row and put back at its end, so no row sees
        // another's values. A nullopt unsets the variable, which is a different case from setting
        // it to "".
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultSavePath(), c.expected);
    }
}

TEST(DefaultSavePathTest, WithoutHomeUsesTheAccountsHomeFolder) {
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(DefaultSavePath(), std::filesystem::path(account->pw_dir) / ".local/share/breadshop/save.db");
}

}  // namespace
}  // namespace engine
