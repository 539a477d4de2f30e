// The balance report's figures and page, from made-up series where the answer is known.
#include "app/balance_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "app/balance_page.h"
#include "xml_document.h"

namespace {

using nlohmann::json;

// `seconds` lines, t = 1..seconds, each made by `at(t)`.
std::vector<json> Lines(long seconds, const std::function<json(long)>& at) {
    std::vector<json> lines;
    for (long t = 1; t <= seconds; ++t) {
        json line = at(t);
        // Stamped after the maker has run, so a maker that set its own `t` would be overwritten.
        // The seconds therefore count up from 1 without a gap, which the expected times below rely
        // on.
        line["t"] = t;
        lines.push_back(line);
    }
    return lines;
}

// Builds a run as if a simulation had just ended. `error` is left alone, so a test that wants a
// failed run sets it afterwards.
app::BalanceRun MakeRun(unsigned seed, std::vector<json> lines, int errors = 0) {
    app::BalanceRun run;
    run.seed = seed;
    run.lines = std::move(lines);
    // Counted from `run.lines`, because the parameter has just been moved from. One line stands
    // for one second: 200 lines give 200.0, no lines give 0.0.
    run.report = {{"loggedErrors", errors}, {"simulatedSeconds", static_cast<double>(run.lines.size())}};
    return run;
}

// Takes the lines through both steps, Gather and then RunFigures. The length in minutes comes from
// the number of lines, so 1900 lines make a run of about 31.7 minutes.
json FiguresOf(const std::vector<json>& lines, int zones = 0) {
    json run = app::BalanceReport::Gather(lines);
    // Gather is given the lines alone, so the error count is put in by hand before the figures are
    // worked out.
    run["report"] = {{"loggedErrors", 0}};
    return app::BalanceReport::RunFigures(run, zones, static_cast<double>(lines.size()) / 60);
}

// Finds a headline row by its key and returns a copy. An unknown key records a failure and yields
// a null json; indexing that gives null again, so the caller's own comparison fails instead of
// crashing.
json Headline(const app::BalanceReport& report, const std::string& key) {
    for (const json& row : report.Json()["headline"])
        if (row["key"] == key) return row;
    ADD_FAILURE() << "no headline row " << key;
    return {};
}

TEST(BalanceReport, GatherTurnsNumbersIntoColumnsAndTheRestIntoMoments) {
    std::vector<json> lines = Lines(4, [](long t) {
        json line = {{"cash", 10 * t}, {"mission", t < 3 ? "CreateTable" : "CreateCounterDineIn"}};
        // The list is empty at t = 1, holds the table from t = 2 and gains the sink at t = 4. It
        // grows and keeps its earlier entries, so a moment has to come from what is new in it.
        line["unlocked"] = t < 2 ? json::array() : json::array({{{"type", "Table"}, {"id", 0}}});
        if (t >= 4) line["unlocked"].push_back({{"type", "Sink"}, {"id", 3}});
        line["upgrades"] = {{"rows", {{"Speed", t < 4 ? 0 : 1}}}};
        if (t >= 3) line["workers"] = 2;  // a field that arrives later lines up with t
        return line;
    });
    json g = app::BalanceReport::Gather(lines);
    EXPECT_EQ(g["series"]["t"], json({1, 2, 3, 4}));
    EXPECT_EQ(g["series"]["cash"], json({10, 20, 30, 40}));
    // Columns share the index of `t`. The two seconds before the field first appears are filled
    // with null; without them the values would slide to t = 1 and 2.
    EXPECT_EQ(g["series"]["workers"], json({nullptr, nullptr, 2, 2}));
    // A text value makes a moment when it differs from the second before, and its first value
    // counts as a change. Seconds 2 and 4 repeat the mission and add nothing.
    EXPECT_EQ(g["moments"]["mission"],
              json({{{"t", 1}, {"value", "CreateTable"}}, {{"t", 3}, {"value", "CreateCounterDineIn"}}}));
    // A list gives one moment for each entry that joins it, labelled with id and then type. The
    // table is still listed at t = 3 and 4 but is reported once, at t = 2.
    EXPECT_EQ(g["moments"]["unlocked"],
              json({{{"t", 2}, {"value", "0 Table"}}, {{"t", 4}, {"value", "3 Sink"}}}));
    // Nested objects are flattened to a dotted name. Their numbers are kept as moments, not as a
    // column, and the starting level 0 is recorded at t = 1 too.
    EXPECT_EQ(g["moments"]["upgrades"], json({{{"t", 1}, {"name", "rows.Speed"}, {"value", 0}},
                                              {{"t", 4}, {"name", "rows.Speed"}, {"value", 1}}}));
    EXPECT_FALSE(g["series"].contains("mission"));
}

TEST(BalanceReport, RunFiguresFromTheSeries) {
    struct Case {
        const char* name;
        long seconds;
        std::function<json(long)> at;
        int zones;
        // The expected figures, where null means that the run gives no answer: the event did not
        // happen, the field is missing or the run is too short.
        json firstSale, onboarding, wholeShop, stalled;
    };
    // Integer division makes a staircase: with `every` = 100 the total is 0 up to t = 99 and 1 at
    // t = 100. With 1000 it stays 0 throughout the short runs below. `every` is captured by value
    // because the returned function outlives this call.
    auto earnEvery = [](long every) { return [every](long t) { return json{{"cashEarned", t / every}}; }; };
    const Case cases[] = {
        {"a customer at 42 s", 100,
         [](long t) {
             // The first sale is the first second at which a served counter is above zero, here t
             // = 42. There is no `cashEarned` field, so whether the run stalled stays null.
             return json{{"customersServed", t >= 42 ? 1 : 0}, {"carsServed", 0}};
         },
         0, 42, nullptr, nullptr, nullptr},
        {"a car at 10 s, no customers field", 100,
         [](long t) {
             // Either counter is enough: the car sale at t = 10 counts although `customersServed`
             // is missing from the lines.
             return json{{"carsServed", t >= 10 ? 1 : 0}};
         },
         0, 10, nullptr, nullptr, nullptr},
        {"no sale", 100,
         [](long) {
             return json{{"customersServed", 0}};
         },
         0, nullptr, nullptr, nullptr, nullptr},
        {"onboarding done at 7 min", 600,
         [](long t) {
             // The flag turns true at t = 420, and 420 / 60 = 7.0 minutes.
             return json{{"mission", "X"}, {"onboardingComplete", t >= 420}};
         },
         0, nullptr, 7.0, nullptr, nullptr},
        {"third of three zones at 30 min", 1900,
         [](long t) {
             // The shop is whole when the list is as long as the number of zones. The second entry
             // at t = 200 is not enough; the third at t = 1800 gives 1800 / 60 = 30.0.
             json u = json::array({"a"});
             if (t >= 200) u.push_back("b");
             if (t >= 1800) u.push_back("c");
             return json{{"unlocked", u}};
         },
         3, nullptr, nullptr, 30.0, nullptr},
        {"four zones, three unlocked", 1900,
         [](long) {
             return json{{"unlocked", {"a", "b", "c"}}};
         },
         4, nullptr, nullptr, nullptr, nullptr},
        {"earning every 100 s", 600, earnEvery(100), 0, nullptr, nullptr, nullptr, false},
        {"earning stops at 100 s", 400,
         [](long t) {
             // The total climbs to 100 and then stays flat for the remaining 300 seconds, which is
             // a stall. In the case before it the total rises again after 100 seconds, which is
             // not. The literal is a long so that both arguments of std::min have the same type.
             return json{{"cashEarned", std::min(t, 100L)}};
         },
         0, nullptr, nullptr, nullptr, true},
        {"nothing earned in 200 s", 200, earnEvery(1000), 0, nullptr, nullptr, nullptr, true},
        {"nothing earned in 120 s: too short to tell", 120, earnEvery(1000), 0, nullptr, nullptr, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        json f = FiguresOf(Lines(c.seconds, c.at), c.zones);
        // The library compares integers and floating numbers by value, so an expected 42 also
        // matches 42.0. A key that is absent reads as null here, the same as a figure set to null.
        EXPECT_EQ(f["firstSaleSeconds"], c.firstSale) << c.name;
        EXPECT_EQ(f["onboardingMinutes"], c.onboarding) << c.name;
        EXPECT_EQ(f["wholeShopMinutes"], c.wholeShop) << c.name;
        EXPECT_EQ(f["stalled"], c.stalled) << c.name;
    }
    // The stall is dated from the last second that earned something. The total goes from 99 to 100
    // at t = 100 and does not move again, so the answer is 100 and not 101.
    EXPECT_EQ(FiguresOf(Lines(400,
                              [](long t) {
                                  return json{{"cashEarned", std::min(t, 100L)}};
                              }))["stallFromSeconds"],
              100);
}

// Purchases at the given seconds: zones built, then office rows, one level each, with a pay
// step (cash spent, nothing completed) half way between each two.
std::vector<json> PurchaseLines(long seconds, const std::vector<long>& zonesAt,
                                const std::vector<long>& rowsAt) {
    return Lines(seconds, [&](long t) {
        json line = {
            {"cashSpent", 0}, {"unlocked", json::array()}, {"upgrades", {{"rows", {{"AddWorker", 0}}}}}};
        for (size_t i = 0; i < zonesAt.size(); ++i)
            if (t >= zonesAt[i]) line["unlocked"].push_back({{"id", i}, {"type", "Table"}});
        int level = 0;
        for (long at : rowsAt) level += t >= at;
        line["upgrades"]["rows"]["AddWorker"] = level;
        line["cashSpent"] = t / 7;  // paid bit by bit, which is no purchase
        return line;
    });
}

TEST(BalanceReport, PriceWallIsTheLongestWaitBetweenPurchasesInTheFirstHour) {
    struct Case {
        const char* name;
        long seconds;
        std::vector<long> zonesAt, rowsAt;
        json minutes, waitedFor;
    };
    const Case cases[] = {
        // Zones and rows mixed: the longest gap (400 s to 1300 s) names what ended it.
        {"middle", 1400, {10, 400}, {100, 1300}, 15.0, "rows.AddWorker 2"},
        // The time before the first purchase is no wait between two.
        {"from the start", 2200, {2000, 2100}, {}, 1.67, "1 Table"},
        // A wait that runs past the hour counts up to it only (1000 s to 3600 s), and a longer one
        // that starts after the hour (5000 s to 8900 s) does not count.
        {"clipped", 9000, {10, 1000, 5000}, {8900}, 43.33, "2 Table"},
        {"one purchase", 600, {10}, {}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json f = FiguresOf(PurchaseLines(c.seconds, c.zonesAt, c.rowsAt), 3);
        if (c.minutes.is_null())
            EXPECT_TRUE(f["priceWallMinutes"].is_null());
        else
            EXPECT_NEAR(f["priceWallMinutes"].get<double>(), c.minutes.get<double>(), 1e-9);
        EXPECT_EQ(f["priceWallFor"], c.waitedFor);
    }
}

TEST(BalanceReport, PriceWallHasATargetForTheCasualPlayerOnly) {
    std::vector<app::BalanceRun> runs = {MakeRun(1, PurchaseLines(1400, {10, 400}, {100, 1300})),
                                         MakeRun(2, PurchaseLines(1400, {10, 200}, {100, 300}))};
    app::BalanceSetup setup{2, 1400.0 / 60, true, 3, "shop.json", "", false};
    setup.profile = "casual";
    const json casual = Headline(app::BalanceReport(setup, runs), "priceWallMinutes");
    EXPECT_EQ(casual["status"], "fail");
    EXPECT_NEAR(casual["max"].get<double>(), 15.0, 1e-9);
    EXPECT_EQ(casual["note"], "longest: rows.AddWorker 2 (seed 1, from minute 6.7)");
    setup.profile = "expert";
    const json expert = Headline(app::BalanceReport(setup, runs), "priceWallMinutes");
    EXPECT_EQ(expert["status"], "info");
    EXPECT_NEAR(expert["max"].get<double>(), 15.0, 1e-9);
}

TEST(BalanceReport, CountsTheUnlockZonesOfASceneAtAnyDepthButNotItsTemplates) {
    // Three profiles appear in the text, but the one under `templates` is not placed in the scene.
    // That leaves A and the nested C, hence 2; the Collider next to C's profile adds nothing.
    json scene = json::parse(R"({
        "templates": { "Zone": { "components": [{ "type": "UnlockProfile" }] } },
        "objects": [
            { "name": "A", "components": [{ "type": "UnlockProfile" }] },
            { "name": "B", "children": [{ "name": "C",
                "components": [{ "type": "UnlockProfile" }, { "type": "Collider" }] }] }
        ] })");
    EXPECT_EQ(app::BalanceReport::CountUnlockZones(scene), 2);
    // A scene without an `objects` list, or one that is not an object at all, counts as zero zones
    // instead of throwing.
    EXPECT_EQ(app::BalanceReport::CountUnlockZones(json::object()), 0);
    EXPECT_EQ(app::BalanceReport::CountUnlockZones(json::array()), 0);
}

// Two played runs with every figure on target but one: the second seed's first sale.
std::vector<app::BalanceRun> PlayedRuns(long secondSale) {
    std::vector<app::BalanceRun> runs;
    for (unsigned seed : {1u, 2u}) {
        // Seed 1 sells at 30 s in each variant, so the median and the verdict move with
        // `secondSale` alone.
        long sale = seed == 1 ? 30 : secondSale;
        runs.push_back(MakeRun(seed, Lines(2400, [&](long t) {
                                   // The zone opens at 1900 s, about 31.7 minutes into a run of
                                   // 40, and onboarding ends at 400 s, about 6.7 minutes. Cash
                                   // rises once a minute, so no gap is long enough to look like a
                                   // stall.
                                   json u = json::array();
                                   if (t >= 1900) u.push_back("a");
                                   return json{{"customersServed", t >= sale ? 1 : 0},
                                               {"cashEarned", t / 60},
                                               {"onboardingComplete", t >= 400},
                                               {"unlocked", u}};
                               })));
    }
    return runs;
}

TEST(BalanceReport, HeadlineJudgesEveryRunAgainstItsTarget) {
    app::BalanceSetup setup{2, 40, true, 1, "shop.json", "", false};
    app::BalanceReport good(setup, PlayedRuns(50));
    for (const char* key : {"firstSaleSeconds", "onboardingMinutes", "wholeShopMinutes", "stalled",
                            "loggedErrors", "failedRuns"})
        EXPECT_EQ(Headline(good, key)["status"], "pass") << key;
    EXPECT_EQ(Headline(good, "firstSaleSeconds")["median"], 40);
    EXPECT_EQ(Headline(good, "firstSaleSeconds")["max"], 50);

    // One seed over the line fails the figure, though the median is on target.
    app::BalanceReport late(setup, PlayedRuns(70));
    EXPECT_EQ(Headline(late, "firstSaleSeconds")["status"], "fail");
    EXPECT_EQ(Headline(late, "firstSaleSeconds")["median"], 50);

    // A seed that never sells fails it too, and says so.
    app::BalanceReport never(setup, PlayedRuns(100000));
    EXPECT_EQ(Headline(never, "firstSaleSeconds")["status"], "fail");
    EXPECT_EQ(Headline(never, "firstSaleSeconds")["note"], "1 of 2 runs did not reach it in 40 min");
    EXPECT_NE(never.HeadlineText().find("first sale (s)"), std::string::npos);
}

TEST(BalanceReport, WhatCannotBeMeasuredIsNotAPass) {
    // The same good runs, unplayed: only the errors and the failures can be judged.
    app::BalanceReport unplayed({2, 40, false, 1, "shop.json", "", false}, PlayedRuns(50));
    for (const char* key : {"firstSaleSeconds", "onboardingMinutes", "wholeShopMinutes", "stalled"}) {
        EXPECT_EQ(Headline(unplayed, key)["status"], "n/a") << key;
        EXPECT_EQ(Headline(unplayed, key)["note"], "the runs had no autoplay player") << key;
    }
    EXPECT_EQ(Headline(unplayed, "loggedErrors")["status"], "pass");

    // Played, but the scene has neither onboarding nor zones, and the runs are short.
    std::vector<app::BalanceRun> bare = {MakeRun(1, Lines(120, [](long) { return json{{"cash", 1}}; }))};
    app::BalanceReport report({1, 2, true, 0, "bare.json", "", false}, bare);
    EXPECT_EQ(Headline(report, "onboardingMinutes")["note"], "the scene has no onboarding");
    EXPECT_EQ(Headline(report, "wholeShopMinutes")["note"], "the scene has no unlock zones");
    EXPECT_EQ(Headline(report, "stalled")["note"], "the runs are shorter than 3 minutes");
    EXPECT_NE(report.HeadlineText().find("n/a (the scene has no onboarding)"), std::string::npos);
}

TEST(BalanceReport, FailedRunsAndErrorsAreCountedNeverHidden) {
    std::vector<app::BalanceRun> runs = {MakeRun(1,
                                                 Lines(200,
                                                       [](long) {
                                                           return json{{"cash", 1}};
                                                       }),
                                                 2),
                                         MakeRun(2, {}),
                                         MakeRun(3,
                                                 Lines(200,
                                                       [](long) {
                                                           return json{{"cash", 1}};
                                                       }),
                                                 1)};
    runs[1].error = "exit status 1: broken scene";
    app::BalanceReport report({3, 200.0 / 60, true, 0, "shop.json", "", false}, runs);
    EXPECT_EQ(report.Json()["failedRuns"], json({{{"seed", 2}, {"error", "exit status 1: broken scene"}}}));
    EXPECT_EQ(report.Json()["runs"].size(), 2u);
    EXPECT_EQ(Headline(report, "failedRuns")["value"], 1);
    EXPECT_EQ(Headline(report, "failedRuns")["status"], "fail");
    EXPECT_EQ(Headline(report, "loggedErrors")["value"], 3);
    EXPECT_EQ(Headline(report, "loggedErrors")["status"], "fail");
}

// The page's SVG against the numbers it was drawn from.
class BalancePageTest : public ::testing::Test {
protected:
    // Flattens "x,y x,y" into one list, so x sits at the even indexes and y at the odd ones. A
    // line of n points gives 2n numbers. Text that is not a number makes std::stod throw, which
    // fails the test.
    static std::vector<double> Points(const std::string& attribute) {
        std::vector<double> values;
        std::stringstream in(attribute);
        std::string pair;
        while (in >> pair) {
            auto comma = pair.find(',');
            values.push_back(std::stod(pair.substr(0, comma)));
            values.push_back(std::stod(pair.substr(comma + 1)));
        }
        return values;
    }
    // Reads numbers separated by spaces and stops at the first thing that is not one. Callers
    // check the size to notice a list cut short.
    static std::vector<double> Numbers(const std::string& attribute) {
        std::vector<double> values;
        std::stringstream in(attribute);
        double v;
        while (in >> v) values.push_back(v);
        return values;
    }
};

TEST_F(BalancePageTest, ChartsHoldTheSeries) {
    // Three seeds over 20 minutes: cash rises 1, 2 and 3 a second; seed s serves s customers a
    // minute, unlocks "Table" at s minutes and stands idle half the time.
    std::vector<app::BalanceRun> runs;
    for (unsigned s : {1u, 2u, 3u})
        runs.push_back(MakeRun(s, Lines(1200, [s](long t) {
                                   json u = t >= 60 * static_cast<long>(s) ? json::array({"Table"})
                                                                           : json::array();
                                   return json{{"cash", s * t},
                                               {"customersServed", s * (t / 60)},
                                               {"carsServed", 0},
                                               {"idleSeconds", t / 2.0},
                                               {"unlocked", u},
                                               {"upgrades", {{"rows", {{"Speed", t / 300}}}}},
                                               {"bot", {{"taps", t / 60}}}};
                               })));
    app::BalanceReport report({3, 20, true, 1, "a & b <shop>.json", "", false}, runs);
    std::string html = app::BalancePage::Render(report.Json());
    fixtures::XmlDocument doc(html);
    ASSERT_EQ(doc.Error(), "") << html.substr(0, 400);
    const fixtures::XmlElement& root = *doc.Root();
    EXPECT_EQ(root.name, "html");
    EXPECT_TRUE(root.FindAllNamed("script").empty());
    EXPECT_TRUE(root.FindAllNamed("link").empty());

    auto charts = [&](const char* name) { return root.FindAll("data-chart", name); };
    ASSERT_EQ(charts("cash").size(), 1u);
    const fixtures::XmlElement& cash = *charts("cash")[0];
    std::vector<double> plot = Numbers(cash.Attribute("data-plot"));
    ASSERT_EQ(plot.size(), 4u);
    double yMax = std::stod(cash.Attribute("data-y-max"));
    EXPECT_GE(yMax, 3600);
    auto median = cash.FindAll("data-series", "cash-median");
    ASSERT_EQ(median.size(), 1u);
    std::vector<double> line = Points(median[0]->Attribute("points"));
    // 1200 seconds sampled down to every second one.
    ASSERT_EQ(line.size(), 2 * 600u);
    for (size_t i = 2; i < line.size(); i += 2) ASSERT_GT(line[i], line[i - 2]) << "x runs forward";
    // The median seed's cash, 2 a second: t = 1199 at the last point.
    EXPECT_NEAR(line.back(), plot[1] + plot[3] - 2 * 1199 / yMax * plot[3], 0.11);
    EXPECT_NEAR(line[line.size() - 2], plot[0] + 1199.0 / 60 / 20 * plot[2], 0.11);
    auto band = cash.FindAll("data-series", "cash-band");
    ASSERT_EQ(band.size(), 1u);
    std::vector<double> outline = Points(band[0]->Attribute("points"));
    ASSERT_EQ(outline.size(), 4 * 600u);
    EXPECT_NEAR(outline[1], plot[1] + plot[3] - 3 * 1 / yMax * plot[3], 0.11)
        << "the band's top is the richest seed";

    auto moments = charts("moments")[0]->FindAll("data-label", "unlocked Table");
    ASSERT_EQ(moments.size(), 1u);
    auto dots = moments[0]->FindAllNamed("circle");
    ASSERT_EQ(dots.size(), 3u);
    for (const fixtures::XmlElement* dot : dots)
        EXPECT_DOUBLE_EQ(std::stod(dot->Attribute("data-minute")), std::stod(dot->Attribute("data-seed")));

    // Upgrades show level by level; the player's own counters are not moments of the shop.
    EXPECT_EQ(charts("moments")[0]->FindAll("data-label", "upgrade rows.Speed 3").size(), 1u);
    for (const fixtures::XmlElement* row : charts("moments")[0]->FindAll("data-series", "moment"))
        EXPECT_EQ(row->Attribute("data-label").rfind("bot", 0), std::string::npos)
            << row->Attribute("data-label");

    auto served = charts("served")[0]->FindAll("data-series", "served-customers");
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served[0]->FindAllNamed("rect").size(), 20u);

    auto idle = charts("idle")[0]->FindAll("data-series", "idle");
    ASSERT_EQ(idle.size(), 3u);
    for (const fixtures::XmlElement* bar : idle)
        EXPECT_NEAR(std::stod(bar->Attribute("data-share")), 50, 0.01);

    auto rows = root.FindAll("data-table", "headline")[0]->FindAllNamed("td");
    int passes = 0;
    for (const fixtures::XmlElement* td : rows) passes += td->Attribute("class") == "pass";
    EXPECT_GE(passes, 3);
    EXPECT_NE(html.find("a &amp; b &lt;shop&gt;.json"), std::string::npos);
}

TEST_F(BalancePageTest, EmptyAndFailedRunsStillMakeAWellFormedPage) {
    std::vector<app::BalanceRun> runs = {MakeRun(1, {})};
    runs[0].error = "killed by signal 9 <Killed> & gone";
    app::BalanceReport report({1, 1, false, 0, "shop.json", "", false}, runs);
    fixtures::XmlDocument doc(app::BalancePage::Render(report.Json()));
    ASSERT_EQ(doc.Error(), "");
    auto failed = doc.Root()->FindAll("data-list", "failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]->children.at(0)->text, "seed 1 failed: killed by signal 9 <Killed> & gone");
}

TEST(XmlDocument, RefusesWhatABrowserWouldRefuse) {
    // In order: crossed tags, an unquoted value, a repeated attribute, a bare ampersand, an entity
    // XML does not define, an unclosed element, a second root and a raw less-than sign. The page
    // tests lean on Error(), so a parser that let these through would make them prove nothing.
    for (const char* bad : {"<a><b></a></b>", "<a x=1></a>", "<a x=\"1\" x=\"2\"></a>", "<a>&</a>",
                            "<a>&nbsp;</a>", "<a>", "<a></a><b></b>", "<a>1 < 2</a>"})
        EXPECT_NE(fixtures::XmlDocument(bad).Error(), "") << bad;
    EXPECT_EQ(
        fixtures::XmlDocument("<!DOCTYPE html>\n<a x='1'><b/>t &amp; &#39;u&#39;<!-- c --></a>").Error(), "");
}

}  // namespace
