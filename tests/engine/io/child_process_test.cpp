#include "engine/io/child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ChildProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("breadshop-child-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Every argument reaches the program as it was given: nothing splits, expands or globs it.
TEST_F(ChildProcessTest, PassesEveryArgumentAsGiven) {
    const ChildRun run = RunChild({"printf", "[%s]", "two words", "*", "$HOME", "'", "", "a;b"});
    EXPECT_EQ(run.exit.code, 0);
    EXPECT_EQ(run.output, "[two words][*][$HOME]['][][a;b]");
}

TEST_F(ChildProcessTest, ReportsHowTheChildEnded) {
    struct Case {
        std::string script;
        int code;
        int signal;
        std::string said;
    };
    for (const Case& c : {Case{"exit 0", 0, 0, "exit status 0"}, Case{"exit 3", 3, 0, "exit status 3"},
                          Case{"kill -TERM $$", -1, SIGTERM, "killed by signal 15"}}) {
        const ChildRun run = RunChild({"sh", "-c", c.script});
        EXPECT_EQ(run.exit.code, c.code) << c.script;
        EXPECT_EQ(run.exit.signal, c.signal) << c.script;
        EXPECT_FALSE(run.exit.timedOut) << c.script;
        EXPECT_THAT(run.exit.Describe(), HasSubstr(c.said)) << c.script;
    }
}

// Standard error joins standard output unless it has a file of its own; a pipe's worth and more
// comes through whole, in the order written.
TEST_F(ChildProcessTest, CapturesOutputAndErrorsTogetherOrApart) {
    ChildRun together =
        RunChild({"sh", "-c", "echo one; echo two >&2; head -c 200000 /dev/zero | tr '\\0' x; echo"});
    EXPECT_EQ(together.output.substr(0, 8), "one\ntwo\n");
    EXPECT_EQ(together.output.size(), 8u + 200000u + 1u);

    ChildOptions apart;
    apart.errors = dir / "errors.txt";
    ChildRun run = RunChild({"sh", "-c", "echo out; echo err >&2"}, apart);
    EXPECT_EQ(run.output, "out\n");
    EXPECT_EQ(ReadFile(dir / "errors.txt"), "err\n");
}

TEST_F(ChildProcessTest, ReadsInputAndWritesOutputToFiles) {
    std::ofstream(dir / "in.txt") << "flour\nwater\n";
    ChildOptions files;
    files.input = dir / "in.txt";
    files.output = dir / "out.txt";
    const ChildRun run = RunChild({"sh", "-c", "sort -r; echo done >&2"}, files);
    EXPECT_EQ(run.exit.code, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadFile(dir / "out.txt"), "water\nflour\ndone\n");
    // Without an input file the child reads nothing rather than the tests' own input.
    EXPECT_EQ(RunChild({"cat"}).output, "");
}

TEST_F(ChildProcessTest, ChangesTheChildsEnvironmentOnly) {
    setenv("BREADSHOP_CHILD_KEPT", "kept", 1);
    setenv("BREADSHOP_CHILD_GONE", "here", 1);
    setenv("BREADSHOP_CHILD_SET", "old", 1);
    ChildOptions options;
    options.environment = {{"BREADSHOP_CHILD_SET", "new value"}};
    options.unset = {"BREADSHOP_CHILD_GONE"};
    const ChildRun run = RunChild(
        {"sh", "-c", "echo \"$BREADSHOP_CHILD_KEPT|${BREADSHOP_CHILD_GONE-unset}|$BREADSHOP_CHILD_SET\""},
        options);
    EXPECT_EQ(run.output, "kept|unset|new value\n");
    EXPECT_STREQ(std::getenv("BREADSHOP_CHILD_SET"), "old");
    unsetenv("BREADSHOP_CHILD_KEPT");
    unsetenv("BREADSHOP_CHILD_GONE");
    unsetenv("BREADSHOP_CHILD_SET");
}

TEST_F(ChildProcessTest, KillsAChildThatRunsPastItsTime) {
    const auto start = std::chrono::steady_clock::now();
    const ChildRun run = RunChild({"sh", "-c", "echo started; exec sleep 30"}, {}, 200ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(run.exit.timedOut);
    EXPECT_EQ(run.exit.signal, SIGKILL);
    EXPECT_FALSE(run.exit.Succeeded());
    EXPECT_EQ(run.output, "started\n");
}

TEST_F(ChildProcessTest, WaitsWithALimitSignalsAndIsKilledWithItsOwner) {
    pid_t pid = -1;
    {
        ChildOptions own;
        own.ownProcessGroup = true;
        ChildProcess child({"sleep", "30"}, own);
        pid = child.Pid();
        EXPECT_EQ(getpgid(pid), pid);
        EXPECT_FALSE(child.Wait(0ms));
        EXPECT_FALSE(child.Wait(50ms));
        child.Signal(SIGTERM);
        const std::optional<ChildExit> ended = child.Wait(10s);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->signal, SIGTERM);
        // Ended and reaped: a signal now reaches nothing, and waiting again says the same.
        child.Signal(SIGKILL);
        EXPECT_EQ(child.Wait().signal, SIGTERM);
    }
    {
        ChildProcess child({"sleep", "30"});
        pid = child.Pid();
    }
    // Gone with its owner, and reaped: no process, not even a zombie, keeps the id.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// What only the child can set for itself, set before the program starts: here a signal it ignores.
TEST_F(ChildProcessTest, PreparesTheChildBeforeTheProgramStarts) {
    ChildOptions deaf;
    deaf.prepare = [](const void*) { return signal(SIGTERM, SIG_IGN) != SIG_ERR; };
    deaf.environment = {{"BREADSHOP_CHILD_SET", "set"}};
    const ChildRun run = RunChild({"sh", "-c", "kill -TERM $$; echo \"alive $BREADSHOP_CHILD_SET\""}, deaf);
    EXPECT_EQ(run.exit.code, 0);
    EXPECT_EQ(run.output, "alive set\n");
    // Not in this process: a child without the step still dies of it.
    EXPECT_EQ(RunChild({"sh", "-c", "kill -TERM $$; echo alive"}).exit.signal, SIGTERM);

    ChildOptions refused;
    refused.prepare = [](const void*) { return false; };
    EXPECT_EQ(RunChild({"sh", "-c", "echo started"}, refused).exit.code, 127);
    EXPECT_EQ(RunChild({"sh", "-c", "echo started"}, refused).output, "");
    EXPECT_THROW(ChildProcess({(dir / "no-such-program").string()}, deaf), std::runtime_error);
}

// A program told to write to a descriptor by number finds it open on its file, whether the child
// is spawned or prepares itself first.
TEST_F(ChildProcessTest, OpensFurtherDescriptorsOnFiles) {
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "spawned");
        std::ofstream(dir / "three.txt") << "what an earlier run left, longer";
        ChildOptions options;
        options.descriptors = {{3, dir / "three.txt"}, {7, dir / "seven.txt"}};
        if (prepared) options.prepare = [](const void*) { return true; };
        const ChildRun run = RunChild({"sh", "-c", "echo three >&3; echo seven >&7; echo out"}, options);
        EXPECT_EQ(run.exit.code, 0);
        EXPECT_EQ(run.output, "out\n");
        EXPECT_EQ(ReadFile(dir / "three.txt"), "three\n");
        EXPECT_EQ(ReadFile(dir / "seven.txt"), "seven\n");
    }
    // Descriptors over every number the start-up report could have had: a program that cannot
    // start is still named.
    ChildOptions crowded;
    for (int number = 3; number < 64; ++number) crowded.descriptors.emplace_back(number, "/dev/null");
    crowded.prepare = [](const void*) { return true; };
    EXPECT_THROW(ChildProcess({(dir / "no-such-program").string()}, crowded), std::runtime_error);

    for (const int standard : {0, 1, 2}) {
        ChildOptions clash;
        clash.descriptors = {{standard, dir / "clash.txt"}};
        EXPECT_THROW(ChildProcess({"true"}, clash), std::runtime_error) << standard;
    }
    EXPECT_FALSE(fs::exists(dir / "clash.txt"));
}

TEST_F(ChildProcessTest, NamesAProgramThatCannotStart) {
    try {
        ChildProcess child({(dir / "no-such-program").string()});
        FAIL() << "started a program that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("no-such-program"));
        EXPECT_THAT(e.what(), HasSubstr("No such file"));
    }
    EXPECT_THROW(ChildProcess({}), std::runtime_error);
}

}  // namespace
}  // namespace engine
