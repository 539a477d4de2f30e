// `breadshop balance` run as a designer runs it, and its page opened in a real browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/io/child_process.h"
#include "xml_document.h"

namespace {

using nlohmann::json;

// A status of -1 means there is no exit code: the program could not be started, or a signal ended
// it.
struct Outcome {
    int status = -1;
    std::string output;  // standard output and error together
};

// A file that cannot be opened reads as an empty string, so its absence shows in the caller's
// checks and not here.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `args` (the first found on PATH when it has no slash), no shell between; what it printed
// is kept in `outputFile` too.
Outcome Spawn(const std::vector<std::string>& args, const std::filesystem::path& outputFile) {
    engine::ChildOptions options;
    options.output = outputFile;
    Outcome out;
    try {
        out.status = engine::RunChild(args, options, std::chrono::minutes(10)).exit.code;
    } catch (const std::runtime_error&) {
        return out;
    }
    out.output = ReadFile(outputFile);
    return out;
}

// Walks the PATH entries and stops at the first one holding an executable of that name. An unset
// PATH counts as empty, and empty entries are skipped.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// The process id and the test name together form the directory name, so tests running side by side
// do not share files.
class BalanceCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("breadshop-balance-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // A failed test leaves its directory behind, so the outputs can be looked at.
        if (!HasFailure()) std::filesystem::remove_all(dir);
    }

    // Takes the arguments by value because the executable's path is inserted in front of them. The
    // counter gives each call its own output file, so a later run in the same test does not
    // overwrite an earlier one's text.
    Outcome App(std::vector<std::string> args) {
        args.insert(args.begin(), BREADSHOP_APP);
        return Spawn(args, dir / ("output-" + std::to_string(runs++) + ".txt"));
    }

    std::filesystem::path dir;
    int runs = 0;
};

TEST_F(BalanceCli, BadFlagsAndValuesSayOneLineAndExitTwo) {
    const std::string out = (dir / "out").string();
    const std::vector<std::vector<std::string>> cases = {
        {"balance"},
        {"balance", "--seeds", "2", "--minutes", "1"},
        {"balance", "--seeds", "0", "--minutes", "1", "--out", out},
        {"balance", "--seeds", "two", "--minutes", "1", "--out", out},
        {"balance", "--seeds", "2", "--minutes", "0", "--out", out},
        {"balance", "--seeds", "2", "--minutes", "-3", "--out", out},
        {"balance", "--seeds", "2", "--minutes", "soon", "--out", out},
        {"balance", "--seeds", "2", "--minutes", "1", "--jobs", "0", "--out", out},
        {"balance", "--seeds", "2", "--minutes", "1", "--scene", (dir / "missing.json").string(), "--out",
         out},
        {"balance", "--seeds", "2", "--minutes", "1", "--out", out, "--bogus"},
        {"balance", "--seeds", "2", "--minutes", "1", "--out", out, "--profile", "jester"},
        // An empty folder would write into wherever the command was started.
        {"balance", "--seeds", "2", "--minutes", "1", "--out", ""},
        // A scene is a file: a device would never end.
        {"balance", "--seeds", "2", "--minutes", "1", "--scene", "/dev/zero", "--out", out},
    };
    for (const auto& args : cases) {
        Outcome o = App(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(o.status, 2) << shown << o.output;
        EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << shown << o.output;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Both profiles: each plays its own seeds into a folder of its own, and the report and the page
// show them side by side, the wallets on one chart.
TEST_F(BalanceCli, BothProfilesPlayTheirOwnRunsAndShowSideBySide) {
    const std::filesystem::path out = dir / "both";
    Outcome o = App({"balance", "--profile", "both", "--seeds", "2", "--minutes", "2", "--jobs", "2", "--out",
                     out.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("profile expert"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("profile casual"), std::string::npos) << o.output;
    json balance = json::parse(std::ifstream(out / "balance.json"));
    EXPECT_EQ(balance["profiles"], json({"expert", "casual"}));
    for (const char* profile : {"expert", "casual"}) {
        SCOPED_TRACE(profile);
        const json& doc = balance["byProfile"][profile];
        EXPECT_EQ(doc["profile"], profile);
        ASSERT_EQ(doc["runs"].size(), 2u);
        json run = json::parse(std::ifstream(out / "runs" / profile / "seed-1.json"));
        EXPECT_EQ(run["bot"]["profile"], profile);
        bool priceWall = false;
        for (const json& row : doc["headline"]) priceWall = priceWall || row["key"] == "priceWallMinutes";
        EXPECT_TRUE(priceWall);
    }
    // The casual player's own targets.
    for (const json& row : balance["byProfile"]["casual"]["headline"])
        if (row["key"] == "firstSaleSeconds") {
            EXPECT_EQ(row["target"], "<= 90");
        }
    fixtures::XmlDocument page(ReadFile(out / "index.html"));
    ASSERT_EQ(page.Error(), "");
    for (const char* profile : {"expert", "casual"}) {
        EXPECT_EQ(page.Root()->FindAll("data-profile", profile).size(), 1u) << profile;
        EXPECT_EQ(page.Root()->FindAll("data-series", std::string("cash-median-") + profile).size(), 1u)
            << profile;
    }
    EXPECT_EQ(page.Root()->FindAll("data-chart", "cash").size(), 1u);
    EXPECT_EQ(page.Root()->FindAll("data-chart", "moments").size(), 2u);
}

TEST_F(BalanceCli, TheMonkeyProfilePlaysEveryRunAndIsNamed) {
    const std::filesystem::path out = dir / "monkey";
    Outcome o = App({"balance", "--profile", "monkey", "--seeds", "2", "--minutes", "2", "--jobs", "2",
                     "--out", out.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    json balance = json::parse(std::ifstream(out / "balance.json"));
    EXPECT_EQ(balance["profile"], "monkey");
    ASSERT_EQ(balance["runs"].size(), 2u);
    for (unsigned seed : {1u, 2u}) {
        json run = json::parse(std::ifstream(out / "runs" / ("seed-" + std::to_string(seed) + ".json")));
        EXPECT_EQ(run["bot"]["profile"], "monkey") << seed;
    }
    std::ifstream page(out / "index.html");
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("profile monkey"), std::string::npos);
}

// Two seeds of three minutes on the shipped shop: balance.json holds what each run reported,
// line by line, and the page draws it.
TEST_F(BalanceCli, SmallRunGathersTheRunsReportsIntoTheJsonAndThePage) {
    const std::filesystem::path out = dir / "report";
    Outcome o = App({"balance", "--seeds", "2", "--minutes", "3", "--jobs", "2", "--out", out.string()});
    ASSERT_EQ(o.status, 0) << o.output;
    for (const char* line : {"first sale (s)", "onboarding complete (min)", "whole shop unlocked (min)",
                             "stalls (runs)", "errors logged (lines)", "seed 1 done", "seed 2 done"})
        EXPECT_NE(o.output.find(line), std::string::npos) << line << "\n" << o.output;

    // The autoplay player is used exactly when this build's sim offers it, and its absence is said.
    bool simHasBot = App({"sim", "--help"}).output.find("--bot") != std::string::npos;
    json balance = json::parse(std::ifstream(out / "balance.json"));
    EXPECT_EQ(balance["bot"], simHasBot);
    EXPECT_EQ(balance["profile"], simHasBot ? json("expert") : json());
    EXPECT_EQ(o.output.find("no --bot") != std::string::npos, !simHasBot) << o.output;
    EXPECT_EQ(balance["seeds"], 2);
    EXPECT_EQ(balance["failedRuns"], json::array());
    ASSERT_EQ(balance["runs"].size(), 2u);

    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const json& run = balance["runs"][seed - 1];
        EXPECT_EQ(run["seed"], seed);
        json report = json::parse(std::ifstream(out / "runs" / ("seed-" + std::to_string(seed) + ".json")));
        EXPECT_EQ(run["report"], report);
        EXPECT_EQ(report["seed"], seed);
        EXPECT_NEAR(report["simulatedSeconds"].get<double>(), 180.0, 1e-3);
        const json& series = run["series"];
        ASSERT_EQ(series["t"].size(), 180u);
        EXPECT_EQ(series["t"].front(), 1);
        EXPECT_EQ(series["t"].back(), 180);
        // The series ends where the report does, field by field.
        for (const char* field : {"cash", "customersServed", "carsServed", "loggedErrors"})
            EXPECT_EQ(series[field].back(), report[field]) << field;
        for (const char* field : {"cashEarned", "cashSpent", "idleSeconds"})
            EXPECT_TRUE(series.contains(field)) << field;
        EXPECT_EQ(run["figures"]["loggedErrors"], report["loggedErrors"]);
        // A run made by hand with the same seed is the run balance made.
        std::vector<std::string> alongside = {"sim",
                                              "--seconds",
                                              "180",
                                              "--seed",
                                              std::to_string(seed),
                                              "--memory",
                                              "--report",
                                              (dir / "alone.json").string()};
        if (simHasBot) alongside.push_back("--bot");
        Outcome alone = App(alongside);
        ASSERT_EQ(alone.status, 0) << alone.output;
        json same = json::parse(std::ifstream(dir / "alone.json"));
        for (const char* field : {"cash", "customersServed", "carsServed", "frames", "loggedErrors"})
            EXPECT_EQ(same[field], report[field]) << field;
    }
    long errors = 0;
    for (const json& run : balance["runs"]) errors += run["report"]["loggedErrors"].get<long>();
    auto errorsRow = std::find_if(balance["headline"].begin(), balance["headline"].end(),
                                  [](const json& row) { return row["key"] == "loggedErrors"; });
    ASSERT_NE(errorsRow, balance["headline"].end());
    EXPECT_EQ((*errorsRow)["value"], errors);

    // The page: well-formed, nothing fetched, and its cash line has a point a second.
    std::string html = ReadFile(out / "index.html");
    fixtures::XmlDocument page(html);
    ASSERT_EQ(page.Error(), "");
    EXPECT_TRUE(page.Root()->FindAllNamed("script").empty());
    for (const char* fetch : {"src=", "href=", "url(", "@import"})
        EXPECT_EQ(html.find(fetch), std::string::npos) << fetch << ": nothing is fetched";
    auto median = page.Root()->FindAll("data-series", "cash-median");
    ASSERT_EQ(median.size(), 1u);
    std::string points = median[0]->Attribute("points");
    EXPECT_EQ(std::count(points.begin(), points.end(), ','), 180);
    EXPECT_EQ(page.Root()->FindAll("data-series", "idle").size(), 2u);
    EXPECT_EQ(page.Root()->FindAll("data-series", "served-customers").at(0)->FindAllNamed("rect").size(), 3u);

    // In a real browser, from disk: the screenshot shows the charts and the coloured table.
    ASSERT_TRUE(OnPath("chromium"))
        << "chromium is not installed: run scripts/install-deps (it installs Debian's "
           "chromium for this test)";
    const std::filesystem::path shot = dir / "page.png";
    Outcome browser =
        Spawn({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
               "--user-data-dir=" + (dir / "chromium").string(), "--screenshot=" + shot.string(),
               "--window-size=1200,1600", "file://" + std::filesystem::absolute(out / "index.html").string()},
              dir / "chromium.txt");
    ASSERT_EQ(browser.status, 0) << browser.output;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no PNG at " << shot;
    EXPECT_EQ(width, 1200);
    EXPECT_EQ(height, 1600);
    std::set<uint32_t> colours;
    long passGreen = 0, medianBlue = 0;
    for (long i = 0; i < static_cast<long>(width) * height; ++i) {
        const stbi_uc* p = pixels + 3 * i;
        colours.insert(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        passGreen += p[0] == 0xc8 && p[1] == 0xec && p[2] == 0xc9;
        medianBlue += std::abs(p[0] - 0x1f) < 12 && std::abs(p[1] - 0x5f) < 12 && std::abs(p[2] - 0xae) < 12;
    }
    stbi_image_free(pixels);
    EXPECT_GT(colours.size(), 50u) << "a blank or flat page";
    EXPECT_GT(passGreen, 1000) << "the headline table's pass cells";
    EXPECT_GT(medianBlue, 500) << "the cash chart's median line";
}

// Runs that cannot load their scene fail; each is named with its seed and counted, and the
// report is still written.
TEST_F(BalanceCli, FailedRunsAreNamedWithTheirSeed) {
    const std::filesystem::path scene = dir / "broken.json";
    std::ofstream(scene) << R"({ "objects": [ { "name": "Wallet",
        "components": [ { "type": "CashManager", "totalCash": "lots" } ] } ] })";
    const std::filesystem::path out = dir / "report";
    Outcome o =
        App({"balance", "--seeds", "2", "--minutes", "1", "--scene", scene.string(), "--out", out.string()});
    EXPECT_EQ(o.status, 1) << o.output;
    for (const char* line : {"seed 1 failed", "seed 2 failed", "totalCash", "2 of 2 runs failed"})
        EXPECT_NE(o.output.find(line), std::string::npos) << line << "\n" << o.output;
    json balance = json::parse(std::ifstream(out / "balance.json"));
    ASSERT_EQ(balance["failedRuns"].size(), 2u);
    EXPECT_EQ(balance["failedRuns"][0]["seed"], 1);
    EXPECT_NE(balance["failedRuns"][0]["error"].get<std::string>().find("exit status 2"), std::string::npos);
    EXPECT_TRUE(balance["runs"].empty());
    fixtures::XmlDocument page(ReadFile(out / "index.html"));
    ASSERT_EQ(page.Error(), "");
    EXPECT_EQ(page.Root()->FindAll("data-list", "failed").at(0)->children.size(), 2u);
}

// With --check every run checks the shop's invariants: the seeds that broke one are named in the
// summary, the JSON and the page, each with the one command that plays it again.
TEST_F(BalanceCli, CheckNamesTheSeedsThatBrokeAnInvariantAndHowToPlayThemAgain) {
    const std::filesystem::path scene = dir / "claimed.json";
    std::ofstream(scene) << R"({ "objects": [
        { "name": "Wallet", "components": [ { "type": "CashManager", "totalCash": 5 } ] },
        { "name": "Shelf", "components": [ { "type": "StackingHandler", "contents": "Tray", "stackPivot": "Shelf" },
            { "type": "CounterHandlerProfile", "counterType": "TrayCounter", "pivotPos": "Shelf",
              "stackingHandler": "Shelf", "isMarkedByAi": true } ] } ] })";
    const std::filesystem::path out = dir / "report";
    Outcome o = App({"balance", "--seeds", "2", "--minutes", "0.05", "--check", "--scene", scene.string(),
                     "--out", out.string()});
    EXPECT_EQ(o.status, 3) << o.output;
    json balance = json::parse(std::ifstream(out / "balance.json"));
    EXPECT_TRUE(balance["failedRuns"].empty()) << balance["failedRuns"].dump();
    ASSERT_EQ(balance["invariants"]["seeds"].size(), 2u) << balance["invariants"].dump();
    EXPECT_EQ(balance["invariants"]["count"], 2);
    const json& first = balance["invariants"]["seeds"][0];
    EXPECT_EQ(first["seed"], 1);
    EXPECT_EQ(first["broken"][0]["name"], "worker-claim");
    const std::string command = first["command"].get<std::string>();
    for (const std::string& line : {"seed 1 broke worker-claim (Shelf); again: " + command,
                                    std::string("invariants: 2 broken in 2 of 2 runs")})
        EXPECT_NE(o.output.find(line), std::string::npos) << line << "\n" << o.output;
    // The command plays the run again and breaks the same rule.
    ASSERT_EQ(command.rfind("breadshop sim ", 0), 0u) << command;
    std::vector<std::string> again = {"sim"};
    std::istringstream words(command.substr(std::string("breadshop sim ").size()));
    for (std::string w; words >> w;) again.push_back(w);
    Outcome replay = App(again);
    EXPECT_EQ(replay.status, 3) << replay.output;
    EXPECT_NE(replay.output.find("invariant worker-claim broken at frame 61: Shelf"), std::string::npos)
        << replay.output;
    fixtures::XmlDocument page(ReadFile(out / "index.html"));
    ASSERT_EQ(page.Error(), "");
    EXPECT_EQ(page.Root()->FindAll("data-list", "invariants").at(0)->children.size(), 2u);
}

}  // namespace
