// The executable's command line, run as a player or a script would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app_run.h"
#include "engine/store/prefs_store.h"

namespace {

using testing::Joined;
using testing::Outcome;
using testing::RunApp;
using testing::Words;

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AppCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("breadshop cli " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        scene = dir / "mini.json";
        std::ofstream(scene) << R"({ "objects": [ { "name": "Wallet",
            "components": [ { "type": "CashManager", "totalCash": 5, "startingCash": 20 } ] } ] })";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::filesystem::path scene;
};

TEST_F(AppCli, HelpListsEveryCommandAndFlag) {
    Outcome top = RunApp({"--help"});
    EXPECT_EQ(top.status, 0);
    for (const char* flag : {"sim", "balance", "--save", "--memory", "--scene", "--fresh", "--version",
                             "--seconds", "--report", "--screenshot", "--frames"})
        EXPECT_NE(top.output.find(flag), std::string::npos) << flag;
    Outcome sim = RunApp({"sim", "--help"});
    EXPECT_EQ(sim.status, 0);
    for (const char* flag : {"--seconds", "--seed", "--report", "--series"})
        EXPECT_NE(sim.output.find(flag), std::string::npos) << flag;
}

TEST_F(AppCli, BadFlagsAndValuesSayOneLineAndExitTwo) {
    for (const char* args : {"sim --seconds 1 --bogus", "sim --seconds -1", "sim --seconds soon", "sim",
                             "sim --seconds 1 --memory --save x.db", "--seconds 0", "--seconds soon",
                             "--screenshot x.png --frames 0", "--screenshot x.png --frames 2.5", "--frames 5",
                             "--screenshot x.png --seconds 3"}) {
        Outcome o = RunApp(Words(args));
        EXPECT_EQ(o.status, 2) << args;
        EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << args << ": " << o.output;
    }
}

// Every option that takes a value refuses an empty one, at the top and under `sim`, rather than
// falling back to a default (the default save, seed 0, a window that never quits).
TEST_F(AppCli, EmptyValuesAreBadValues) {
    const std::string mini = scene.string();
    struct Case {
        const char* option;
        std::string rest;  // what else the command line needs to be valid otherwise
    };
    const Case top[] = {{"--save", ""},    {"--scene", ""},      {"--report", ""},
                        {"--seconds", ""}, {"--screenshot", ""}, {"--frames", "--screenshot x.png"}};
    const Case sim[] = {{"--save", "--seconds 1"},
                        {"--scene", "--seconds 1"},
                        {"--report", "--seconds 1"},
                        {"--seed", "--seconds 1"},
                        {"--seconds", ""}};
    auto check = [&](const std::vector<std::string>& arguments) {
        std::string args;
        for (const std::string& a : arguments) args += "[" + a + "]";
        Outcome o = RunApp(arguments);
        EXPECT_EQ(o.status, 2) << args << ": " << o.output;
        EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << args << ": " << o.output;
        EXPECT_NE(o.output.find("empty"), std::string::npos) << args << ": " << o.output;
    };
    for (const Case& c : top) check(Joined({c.option, ""}, Words(c.rest)));
    for (const Case& c : sim) check(Joined({"sim", c.option, ""}, Words(c.rest)));
    // A seed is a whole 32-bit number.
    for (const char* seed : {"-1", "4294967296", "7x", "1.5"}) {
        Outcome o = RunApp({"sim", "--seconds", "1", "--memory", "--scene", mini, "--seed", seed});
        EXPECT_EQ(o.status, 2) << seed << ": " << o.output;
        EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << seed << ": " << o.output;
    }
    Outcome highest = RunApp({"sim", "--seconds", "1", "--memory", "--scene", mini, "--seed", "4294967295"});
    EXPECT_EQ(highest.status, 0) << highest.output;
    EXPECT_NE(highest.output.find("\"seed\": 4294967295"), std::string::npos) << highest.output;
}

// A report that cannot be written in full, to a file or to standard output, is one line naming
// where and why, and exit 1; so is help text that cannot be written.
TEST_F(AppCli, ReportThatCannotBeWrittenFailsTheRun) {
    const std::vector<std::string> sim = {"sim", "--seconds", "1", "--memory", "--scene", scene.string()};
    struct Case {
        std::vector<std::string> arguments;
        bool fullStdout;  // standard output on a full disk, standard error read apart
        std::string where;
    };
    const Case cases[] = {
        {Joined(sim, {"--report", "/dev/full"}), false, "/dev/full"},
        {sim, true, "standard output"},
        {Joined(sim, {"--report", (dir / "no-folder" / "r.json").string()}), false, "no-folder/r.json"},
        {{"--help"}, true, "standard output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back() + (c.fullStdout ? " >/dev/full" : ""));
        engine::ChildOptions full;
        if (c.fullStdout) {
            full.output = "/dev/full";
            full.errors = dir / "errors.txt";
        }
        Outcome o = RunApp(c.arguments, full);
        if (c.fullStdout) o.output = ReadText(dir / "errors.txt");
        EXPECT_EQ(o.status, 1) << o.output;
        EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
        EXPECT_NE(o.output.find(c.where), std::string::npos) << o.output;
    }
    EXPECT_NE(RunApp(Joined(sim, {"--report", "/dev/full"})).output.find("No space left on device"),
              std::string::npos);
}

// Without a display the game says so in one line and ends, instead of playing where nobody sees.
TEST_F(AppCli, NoDisplaySaysSoAndExitsOne) {
    engine::ChildOptions noDisplay;
    noDisplay.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    auto run = [&](const std::vector<std::string>& arguments) {
        return RunApp(arguments, noDisplay, std::chrono::seconds(20));
    };
    const std::string shot = (dir / "shot.png").string();
    if (run({"--memory", "--screenshot", shot}).output.find("needs a build with a window") !=
        std::string::npos)
        GTEST_SKIP() << "a build without a window plays headless";
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--memory"},
             {"--memory", "--seconds", "5", "--report", (dir / "r.json").string()},
             {"--memory", "--screenshot", shot},
             {"--memory", "--record", (dir / "run.rec").string()}}) {
        Outcome o = run(Joined(arguments, {"--scene", scene.string()}));
        EXPECT_EQ(o.status, 1) << arguments.back() << ": " << o.output;
        EXPECT_EQ(o.output, "breadshop: cannot open a window: no display; try `breadshop sim`\n")
            << arguments.back();
    }
    EXPECT_FALSE(std::filesystem::exists(shot));
    EXPECT_FALSE(std::filesystem::exists(dir / "run.rec"));
}

TEST_F(AppCli, SimWritesTheReportAndSavesProgress) {
    std::filesystem::path save = dir / "save.db";
    std::filesystem::path report = dir / "report.json";
    Outcome o = RunApp({"sim", "--seconds", "2", "--seed", "7", "--scene", scene.string(), "--save",
                        save.string(), "--report", report.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
    EXPECT_EQ(r["frames"], 120);
    EXPECT_DOUBLE_EQ(r["simulatedSeconds"].get<double>(), 2.0);
    EXPECT_EQ(r["seed"], 7);
    EXPECT_EQ(r["cash"], 25);
    EXPECT_EQ(r["loggedErrors"], 0);
    EXPECT_EQ(r["customersServed"], 0);
    EXPECT_EQ(r["carsServed"], 0);
    EXPECT_EQ(r["workers"], 0);
    EXPECT_EQ(r["jobsDone"], 0);
    EXPECT_TRUE(r.contains("wallSeconds"));
    // The grant came once: a second run loads the saved total.
    o = RunApp({"sim", "--seconds", "1", "--scene", scene.string(), "--save", save.string(), "--report",
                report.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(nlohmann::json::parse(std::ifstream(report))["cash"], 25);
    // A fresh start keeps the old save beside the new one.
    o = RunApp({"sim", "--seconds", "1", "--fresh", "--scene", scene.string(), "--save", save.string(),
                "--report", report.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    int kept = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        kept += entry.path().filename().string().rfind("save.db.old-", 0) == 0;
    EXPECT_EQ(kept, 1);
}

// A job-board entry claimed in the scene by no worker breaks the claim rule once its walk-out
// grace is over: --check lists it in the report and exits 3 after writing it; without --check the
// report has no such field and the run ends as usual.
TEST_F(AppCli, SimCheckListsTheBrokenInvariantsAndExitsThree) {
    std::filesystem::path claimed = dir / "claimed.json";
    std::ofstream(claimed) << R"({ "objects": [
        { "name": "Wallet", "components": [ { "type": "CashManager", "totalCash": 5 } ] },
        { "name": "Shelf", "components": [ { "type": "StackingHandler", "contents": "Tray", "stackPivot": "Shelf" },
            { "type": "CounterHandlerProfile", "counterType": "TrayCounter", "pivotPos": "Shelf",
              "stackingHandler": "Shelf", "isMarkedByAi": true } ] } ] })";
    std::filesystem::path report = dir / "report.json";
    Outcome o = RunApp({"sim", "--seconds", "3", "--check", "--memory", "--scene", claimed.string(),
                        "--report", report.string()});
    EXPECT_EQ(o.status, 3) << o.output;
    EXPECT_NE(o.output.find("invariant worker-claim broken at frame 61: Shelf: claimed by no worker"),
              std::string::npos)
        << o.output;
    nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
    ASSERT_EQ(r["invariants"].size(), 1u) << r.dump();
    EXPECT_EQ(r["invariants"][0]["name"], "worker-claim");
    EXPECT_EQ(r["invariants"][0]["object"], "Shelf");
    EXPECT_EQ(r["invariants"][0]["frame"], 61);

    o = RunApp({"sim", "--seconds", "2", "--check", "--memory", "--scene", scene.string(), "--report",
                report.string()});
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(nlohmann::json::parse(std::ifstream(report))["invariants"], nlohmann::json::array());

    o = RunApp(
        {"sim", "--seconds", "3", "--memory", "--scene", claimed.string(), "--report", report.string()});
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_FALSE(nlohmann::json::parse(std::ifstream(report)).contains("invariants"));
}

// The autoplay player runs the whole shop for twenty minutes: it builds, serves, collects, pays
// zones, buys every office row (more cash per note among them, while notes fly) and hires
// workers. Every note and every unit of cash is accounted for, and no other rule breaks.
TEST_F(AppCli, TheBotsTwentyMinutesKeepEveryInvariant) {
    std::filesystem::path report = dir / "report.json";
    Outcome o = RunApp(
        Joined(Words("sim --seconds 1200 --bot --check --memory --seed 3"), {"--report", report.string()}));
    EXPECT_EQ(o.status, 0) << o.output;
    nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
    EXPECT_EQ(r["invariants"], nlohmann::json::array()) << r["invariants"].dump();
    EXPECT_GT(r["customersServed"].get<int>(), 0);
    EXPECT_GT(r["workers"].get<int>(), 0);
    EXPECT_GT(r["upgrades"]["rows"]["AddProfits"].get<int>(), 0);
    EXPECT_GT(r["upgrades"]["zones"]["UpgradeDineIn"].get<int>(), 0);
}

// Headless, nobody carries bread or trays to the counter: customers come and queue, and none is
// served.
TEST_F(AppCli, SimOnTheFixtureShopQueuesCustomersAndServesNone) {
    std::filesystem::path save = dir / "save.db";
    engine::PrefsStore::OpenFile(save)->SetInt("HasCounterDineIn", 1);
    std::filesystem::path report = dir / "report.json";
    Outcome o = RunApp({"sim", "--seconds", "10", "--scene",
                        std::string(BREADSHOP_TEST_DATA) + "/scenes/fixture_shop.json", "--save",
                        save.string(), "--report", report.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
    EXPECT_EQ(r["customersServed"], 0);
    EXPECT_EQ(r["cash"], 100);
    EXPECT_EQ(r["loggedErrors"], 0) << o.output;
}

// The report tells where the onboarding stands and when each mission was reached in the run;
// a scene without the script reports null.
TEST_F(AppCli, ReportsTheOnboarding) {
    std::filesystem::path report = dir / "report.json";
    const std::string onboarding = std::string(BREADSHOP_TEST_DATA) + "/scenes/onboarding.json";
    Outcome o =
        RunApp({"sim", "--seconds", "1", "--memory", "--scene", onboarding, "--report", report.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
    EXPECT_EQ(r["onboarding"], nlohmann::json::parse(
                                   R"({"complete": false, "index": 0,
                                       "missions": [{"state": "CreateTable", "atSeconds": 0.0}]})"));

    // A store that ran past the end finishes the script in the first frame.
    std::filesystem::path save = dir / "save.db";
    engine::PrefsStore::OpenFile(save)->SetInt("TutIndex", 40);
    o = RunApp({"sim", "--seconds", "1", "--save", save.string(), "--scene", onboarding, "--report",
                report.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    r = nlohmann::json::parse(std::ifstream(report));
    EXPECT_EQ(r["onboarding"]["complete"], true);
    EXPECT_EQ(r["onboarding"]["index"], 15);
    EXPECT_EQ(engine::PrefsStore::OpenFile(save)->GetInt("TutDone", 0), 1);

    o = RunApp({"sim", "--seconds", "1", "--memory", "--scene", scene.string(), "--report", report.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(nlohmann::json::parse(std::ifstream(report))["onboarding"].is_null());
}

// The report names the built zones in the order they were paid, on this run and after a
// restart, with the upgrade levels and what the run spent.
TEST_F(AppCli, SimReportsTheZonesInTheOrderPaidAndWhatWasSpent) {
    const std::vector<std::string> args = {
        "--scene",  std::string(BREADSHOP_TEST_DATA) + "/scenes/zones_shop.json",
        "--save",   (dir / "save.db").string(),
        "--report", (dir / "report.json").string()};
    const nlohmann::json paidOrder =
        nlohmann::json::parse(R"([{"type": "Sink", "id": 9}, {"type": "Table", "id": 2}])");
    Outcome o = RunApp(Joined({"sim", "--seconds", "3"}, args));
    ASSERT_EQ(o.status, 0) << o.output;
    nlohmann::json r = nlohmann::json::parse(std::ifstream(dir / "report.json"));
    EXPECT_EQ(r["unlocked"], paidOrder);
    EXPECT_EQ(r["cashSpent"], 200);
    EXPECT_EQ(r["cash"], 300);
    EXPECT_EQ(r["upgrades"]["rows"]["AddProfits"], 0);
    EXPECT_EQ(r["loggedErrors"], 0) << o.output;

    o = RunApp(Joined({"sim", "--seconds", "1"}, args));
    ASSERT_EQ(o.status, 0) << o.output;
    r = nlohmann::json::parse(std::ifstream(dir / "report.json"));
    EXPECT_EQ(r["unlocked"], paidOrder) << "the file lists the slower zone first";
    EXPECT_EQ(r["cashSpent"], 0);
    EXPECT_EQ(r["cash"], 300);
}

// The drive-thru fixture's oven bakes onto the window's shelf and its cashier serves: the report
// counts the cars, and the window's pile holds their pay.
TEST_F(AppCli, SimCountsTheDriveThruCarsServed) {
    std::filesystem::path save = dir / "save.db";
    {
        auto store = engine::PrefsStore::OpenFile(save);
        store->SetInt("HasCounterDriveThru", 1);
        store->SetInt("HasHelperDriveThru", 1);
    }
    std::filesystem::path report = dir / "report.json";
    Outcome o = RunApp({"sim", "--seconds", "20", "--scene",
                        std::string(BREADSHOP_TEST_DATA) + "/scenes/drive_thru.json", "--save", save.string(),
                        "--report", report.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
    EXPECT_GE(r["carsServed"].get<int>(), 5);
    EXPECT_EQ(r["customersServed"], 0);
    EXPECT_EQ(r["loggedErrors"], 0) << o.output;
}

TEST_F(AppCli, SaveFileThatCannotBeCreatedNamesThePath) {
    std::filesystem::path blocker = dir / "file";
    std::ofstream(blocker) << "x";
    Outcome o = RunApp(
        {"sim", "--seconds", "1", "--scene", scene.string(), "--save", (blocker / "save.db").string()});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.output.find((blocker / "save.db").string()), std::string::npos) << o.output;
}

// Every file the run wrote under `folder`, as paths relative to it.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.push_back(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

// With --memory the shop (its start-up reports to the publisher SDK) leaves nothing on disk,
// whichever folder it would use; a run without it logs the SDK's events in the data folder.
TEST_F(AppCli, AMemoryRunWritesNoFile) {
    engine::ChildOptions home;
    for (const char* name : {"home", "data", "config", "cache", "state"})
        std::filesystem::create_directories(dir / "user" / name);
    for (const auto& [variable, name] : {std::pair{"HOME", "home"},
                                         {"XDG_DATA_HOME", "data"},
                                         {"XDG_CONFIG_HOME", "config"},
                                         {"XDG_CACHE_HOME", "cache"},
                                         {"XDG_STATE_HOME", "state"}})
        home.environment.emplace_back(variable, (dir / "user" / name).string());
    Outcome o = RunApp(Words("sim --memory --seconds 2 --report /dev/null"), home);
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(FilesUnder(dir / "user"), std::vector<std::string>{});

    o = RunApp(Words("sim --seconds 2 --report /dev/null"), home);
    ASSERT_EQ(o.status, 0) << o.output;
    const std::vector<std::string> written = FilesUnder(dir / "user");
    EXPECT_NE(std::find(written.begin(), written.end(), "data/breadshop/sdk-events.log"), written.end());
}

TEST_F(AppCli, BrokenSceneNamesTheFileAndField) {
    std::ofstream(scene)
        << R"({ "objects": [ { "name": "Wallet", "components": [ { "type": "CashManager", "totalCash": "lots" } ] } ] })";
    Outcome o = RunApp({"sim", "--seconds", "1", "--memory", "--scene", scene.string()});
    EXPECT_EQ(o.status, 2) << "a scene is input, like a flag";
    EXPECT_NE(o.output.find("mini.json"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("totalCash"), std::string::npos) << o.output;
}

}  // namespace
