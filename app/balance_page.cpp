#include "app/balance_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace app {

namespace {

const char* const kStyle = R"(
body { font-family: sans-serif; margin: 24px; color: #222; background: #fff; max-width: 1120px; }
h1 { font-size: 24px; margin: 0 0 4px 0; }
h2 { font-size: 18px; margin: 28px 0 6px 0; }
p.sub { color: #555; margin: 0 0 16px 0; }
table { border-collapse: collapse; margin: 8px 0; }
th, td { border: 1px solid #ccc; padding: 4px 10px; text-align: left; font-size: 14px; }
th { background: #f0f0f0; }
td.pass { background: #c8ecc9; color: #14561b; font-weight: bold; }
td.fail { background: #f6c4c0; color: #7a1410; font-weight: bold; }
td.na { background: #e6e6e6; color: #555; }
svg text { font-family: sans-serif; font-size: 12px; fill: #333; }
.failed { color: #a01c14; }
)";

// Replaces the characters that mean something in markup, both kinds of quote included, so the
// result fits element text and attribute values alike. The input is walked once, so the ampersand
// of a replacement is not escaped again.
std::string Esc(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Fixed notation with few decimals keeps coordinates short: 12.34 becomes 12.3 by default. Output
// longer than the buffer is cut by snprintf.
std::string Num(double value, int decimals = 1) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// dump would put quotation marks around a string, so strings are taken as they are; a number 3
// becomes 3 and a boolean becomes true or false.
std::string Text(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// 1, 2 or 5 times a power of ten, at least `value`.
double NiceMax(double value) {
    // log10 has no finite result at 0, and the axis needs a maximum above 0 because Plot divides
    // by it.
    if (value <= 0) return 1;
    // For 340 the power is 100: 1 and 2 times that fall short, so 5 times gives 500.
    double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= value) return step * power;
    return 10 * power;
}

// Sorts its own copy, leaving the caller's order alone. An even count averages the two middle
// values, so 2, 4, 8 and 10 give 6. The list must not be empty, as there is then no middle to
// index.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The plot area in pixels and the ends of two axes that start at 0. Y subtracts because SVG's y
// grows downward: with the defaults Y(0) is 260 and Y(yMax) is 20. Neither method clamps, so a
// value past its maximum lands outside the box.
struct Plot {
    double x = 70, y = 20, w = 980, h = 240;
    double xMax = 1, yMax = 1;
    double X(double v) const { return x + v / xMax * w; }
    double Y(double v) const { return y + h - v / yMax * h; }
};

// Writes the plot's box and axis ends as attributes, which lets a reader turn pixels back into
// values, so p must hold its final numbers by now. The width is fixed at 1100, and a chart's p.x +
// p.w has to stay inside it. The caller closes the svg element.
std::string SvgOpen(const char* chart, const Plot& p, double height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1100\" height=\"" + Num(height, 0) +
           "\" viewBox=\"0 0 1100 " + Num(height, 0) + "\" data-chart=\"" + chart + "\" data-plot=\"" +
           Num(p.x) + " " + Num(p.y) + " " + Num(p.w) + " " + Num(p.h) + "\" data-x-max=\"" + Num(p.xMax, 3) +
           "\" data-y-max=\"" + Num(p.yMax, 3) + "\">\n";
}

// The frame, five ticks on each axis and their labels.
std::string Axes(const Plot& p, const std::string& xLabel, const std::string& yLabel, bool yTicks = true) {
    // SVG paints in document order, so the background goes first and what is added later lies on
    // top.
    std::string s = "<rect x=\"" + Num(p.x) + "\" y=\"" + Num(p.y) + "\" width=\"" + Num(p.w) +
                    "\" height=\"" + Num(p.h) + "\" fill=\"#fafafa\" stroke=\"#999\"/>\n";
    // Both ends are marked: i goes from 0 to 5, so an xMax of 30 is labelled 0, 6, 12, 18, 24 and
    // 30.
    for (int i = 0; i <= 5; ++i) {
        double xv = p.xMax * i / 5, yv = p.yMax * i / 5;
        s += "<line x1=\"" + Num(p.X(xv)) + "\" y1=\"" + Num(p.y + p.h) + "\" x2=\"" + Num(p.X(xv)) +
             "\" y2=\"" + Num(p.y + p.h + 5) + "\" stroke=\"#999\"/>";
        // Whole values drop their decimals, while an xMax of 7 starts with 0 and then 1.4.
        s += "<text x=\"" + Num(p.X(xv)) + "\" y=\"" + Num(p.y + p.h + 18) + "\" text-anchor=\"middle\">" +
             Num(xv, xv == std::floor(xv) ? 0 : 1) + "</text>\n";
        // Charts with one row per item turn this off and label their rows themselves, since a
        // numbered y axis would mean nothing there.
        if (!yTicks) continue;
        s += "<line x1=\"" + Num(p.x) + "\" y1=\"" + Num(p.Y(yv)) + "\" x2=\"" + Num(p.x + p.w) + "\" y2=\"" +
             Num(p.Y(yv)) + "\" stroke=\"#e4e4e4\"/>";
        s += "<text x=\"" + Num(p.x - 6) + "\" y=\"" + Num(p.Y(yv) + 4) + "\" text-anchor=\"end\">" +
             Num(yv, yv == std::floor(yv) ? 0 : 1) + "</text>\n";
    }
    s += "<text x=\"" + Num(p.x + p.w / 2) + "\" y=\"" + Num(p.y + p.h + 36) + "\" text-anchor=\"middle\">" +
         Esc(xLabel) + "</text>\n";
    if (!yLabel.empty())
        s += "<text x=\"14\" y=\"" + Num(p.y + p.h / 2) +
             "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " + Num(p.y + p.h / 2) + ")\">" +
             Esc(yLabel) + "</text>\n";
    return s;
}

std::string Note(double x, double y, const std::string& text) {
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-style=\"italic\">" + Esc(text) + "</text>\n";
}

// The value of a run's column at row i, or nothing when the column or the row is missing.
bool At(const nlohmann::json& run, const char* column, size_t i, double& value) {
    // Indexing a const document requires the key to exist, hence contains before the column is
    // read. The nulls that Gather pads with fail the number test. On false, value keeps what the
    // caller put there, and ServedChart relies on that by presetting 0.
    const nlohmann::json& series = run["series"];
    if (!series.contains(column) || i >= series[column].size() || !series[column][i].is_number())
        return false;
    value = series[column][i].get<double>();
    return true;
}

// Gives the length of the shortest run, so one row index is valid in the t column of each run:
// 600, 600 and 480 rows give 480. Starting from SIZE_MAX lets the first run set the minimum, and
// the last line keeps that start value from being returned when there are no runs.
size_t Rows(const nlohmann::json& runs) {
    size_t n = SIZE_MAX;
    for (const nlohmann::json& r : runs) n = std::min(n, r["series"]["t"].size());
    return runs.empty() ? 0 : n;
}

// Draws the spread over the seeds as a band with the median on top. Each sampled row pools the
// cash of the runs that have a number there; a row where none has one adds no point, and the line
// runs straight across it.
std::string CashChart(const nlohmann::json& runs, double minutes) {
    Plot p;
    size_t n = Rows(runs);
    // Rounds the division up so that no more than kMaxPoints rows are taken: 1800 rows give a step
    // of 3 and 600 points, 1801 rows a step of 4 and 451 points.
    size_t step = std::max<size_t>(1, (n + BalancePage::kMaxPoints - 1) / BalancePage::kMaxPoints);
    std::vector<double> ts, low, mid, high;
    for (size_t i = 0; i < n; i += step) {
        std::vector<double> values;
        for (const nlohmann::json& r : runs) {
            double v;
            if (At(r, "cash", i, v)) values.push_back(v);
        }
        if (values.empty()) continue;
        // The first run's clock stands for them all, turned from seconds into minutes. i stays
        // below the shortest run's length, so the entry exists.
        ts.push_back(runs[0]["series"]["t"][i].get<double>() / 60);
        low.push_back(*std::min_element(values.begin(), values.end()));
        high.push_back(*std::max_element(values.begin(), values.end()));
        mid.push_back(Median(values));
    }
    p.xMax = minutes;
    // The highest seed sets the scale, so the whole band fits below the top. If the wallet stayed
    // at 0, NiceMax still gives 1.
    p.yMax = NiceMax(high.empty() ? 1 : *std::max_element(high.begin(), high.end()));
    std::string s = SvgOpen("cash", p, 300) + Axes(p, "minutes", "cash");
    // Leaves before any shape is drawn but still closes the svg element, since the page has to
    // stay well-formed.
    if (ts.empty()) return s + Note(p.x + 20, p.y + 30, "No run recorded the wallet.") + "</svg>\n";
    std::string band, line;
    // The outline goes left to right along the highs and then back along the lows, so the polygon
    // closes around the band without crossing itself.
    for (size_t i = 0; i < ts.size(); ++i) band += Num(p.X(ts[i])) + "," + Num(p.Y(high[i])) + " ";
    // The test reads i before lowering it, which lets an unsigned index visit 0 and then stop.
    for (size_t i = ts.size(); i-- > 0;) band += Num(p.X(ts[i])) + "," + Num(p.Y(low[i])) + " ";
    for (size_t i = 0; i < ts.size(); ++i) line += (i ? " " : "") + Num(p.X(ts[i])) + "," + Num(p.Y(mid[i]));
    s += "<polygon data-series=\"cash-band\" points=\"" + band +
         "\" fill=\"#9cc3ef\" fill-opacity=\"0.6\" stroke=\"none\"/>\n";
    s += "<polyline data-series=\"cash-median\" points=\"" + line +
         "\" fill=\"none\" stroke=\"#1f5fae\" stroke-width=\"2\"/>\n";
    s += "<rect x=\"" + Num(p.x + 12) + "\" y=\"" + Num(p.y + 10) +
         "\" width=\"14\" height=\"10\" fill=\"#9cc3ef\"/>";
    s += "<text x=\"" + Num(p.x + 32) + "\" y=\"" + Num(p.y + 19) + "\">lowest to highest seed</text>";
    s += "<line x1=\"" + Num(p.x + 190) + "\" y1=\"" + Num(p.y + 15) + "\" x2=\"" + Num(p.x + 210) +
         "\" y2=\"" + Num(p.y + 15) + "\" stroke=\"#1f5fae\" stroke-width=\"2\"/>";
    s += "<text x=\"" + Num(p.x + 216) + "\" y=\"" + Num(p.y + 19) + "\">median</text>\n";
    return s + "</svg>\n";
}

// Moments a designer looks for: missions started, onboarding finished, zones unlocked, upgrades
// bought; the starting state is left out, and so are the autoplay player's own counters and the
// onboarding's raw fields, which would bury them.
std::string MomentLabel(const std::string& key, const nlohmann::json& m) {
    const nlohmann::json& value = m["value"];
    // An empty label tells MomentsChart to skip the moment. The library treats a boolean false and
    // a number 0 as different values, so both are tested.
    if (value.is_null() || value == false || value == 0) return {};
    if (key == "mission") return "mission " + Text(value);
    if (key == "onboardingComplete") return "onboarding complete";
    if (key == "unlocked") return "unlocked " + Text(value);
    // Moments taken from an object field carry the leaf's path as name, so path speed with value 2
    // reads "upgrade speed 2". The value is part of the label, which gives each level a row of its
    // own.
    if (key == "upgrades" && m.contains("name")) return "upgrade " + Text(m["name"]) + " " + Text(value);
    return {};
}

// Groups the moments of all runs by label, one row per label and one dot per seed, then sorts the
// rows by median minute so the chart reads downward in the order things tend to happen.
std::string MomentsChart(const nlohmann::json& runs, double minutes) {
    struct Row {
        std::string label;
        std::vector<std::pair<unsigned, double>> moments;  // seed, minute
    };
    std::map<std::string, Row> rows;
    for (const nlohmann::json& r : runs) {
        const nlohmann::json& t = r["series"]["t"];
        // The run's earliest sample time. What already holds at that time is starting state rather
        // than something the run achieved.
        double first = t.empty() ? 0 : t[0].get<double>();
        std::set<std::string> seen;
        for (const auto& [key, list] : r["moments"].items())
            for (const nlohmann::json& m : list) {
                // Missions pass even at the first sample, because the one a run opens with gets no
                // later moment to show it.
                if (m["t"].get<double>() <= first && key != "mission") continue;
                std::string label = MomentLabel(key, m);
                // seen belongs to a single run and lets a label in once, with its first moment in
                // the list. That makes a row's size the number of seeds that got there, which the
                // "3/5 seeds" text below depends on.
                if (label.empty() || !seen.insert(label).second) continue;
                // A mission already present in the first sample is placed at minute 0 whatever
                // that sample's time; one that starts at t 90 lands on 1.5.
                double at = key == "mission" && m["t"].get<double>() <= first ? 0 : m["t"].get<double>() / 60;
                rows[label].label = label;
                rows[label].moments.emplace_back(r["seed"].get<unsigned>(), at);
            }
    }
    std::vector<Row> ordered;
    for (auto& [label, row] : rows) ordered.push_back(row);
    auto medianOf = [](const Row& row) {
        std::vector<double> v;
        for (auto& m : row.moments) v.push_back(m.second);
        return Median(v);
    };
    // Rows come out of the map in alphabetical order, and the stable sort keeps that order between
    // equal medians, so the same runs give the same page.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const Row& a, const Row& b) { return medianOf(a) < medianOf(b); });
    Plot p;
    p.x = 300;
    p.w = 760;
    p.xMax = minutes;
    constexpr double kRow = 22;
    // The plot grows with its rows: 10 rows take 220 pixels. Counting at least one row leaves
    // space for the note when there are none.
    p.h = std::max<double>(1, static_cast<double>(ordered.size())) * kRow;
    p.yMax = static_cast<double>(std::max<size_t>(1, ordered.size()));
    std::string s = SvgOpen("moments", p, p.h + 60) + Axes(p, "minutes", "", false);
    if (ordered.empty())
        return s + Note(p.x + 10, p.y + 15, "No mission, unlock or upgrade was reached in these runs.") +
               "</svg>\n";
    size_t seeds = runs.size();
    for (size_t i = 0; i < ordered.size(); ++i) {
        const Row& row = ordered[i];
        // The half row centres text, line and dots, so row 0 lies 11 pixels below the top of the
        // plot.
        double y = p.y + kRow * (static_cast<double>(i) + 0.5);
        std::vector<double> at;
        for (auto& m : row.moments) at.push_back(m.second);
        std::string label = row.label;
        if (row.moments.size() < seeds)
            label += " (" + std::to_string(row.moments.size()) + "/" + std::to_string(seeds) + " seeds)";
        // data-label holds the bare label; the seed count appears in the visible text alone, so a
        // lookup by label does not depend on how many seeds got there.
        s += "<g data-series=\"moment\" data-label=\"" + Esc(row.label) + "\">";
        s += "<text x=\"" + Num(p.x - 8) + "\" y=\"" + Num(y + 4) + "\" text-anchor=\"end\">" + Esc(label) +
             "</text>";
        double lo = *std::min_element(at.begin(), at.end()), hi = *std::max_element(at.begin(), at.end());
        s += "<line x1=\"" + Num(p.X(lo)) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(p.X(hi)) + "\" y2=\"" +
             Num(y) + "\" stroke=\"#888\" stroke-width=\"2\"/>";
        s += "<line x1=\"" + Num(p.X(Median(at))) + "\" y1=\"" + Num(y - 8) + "\" x2=\"" +
             Num(p.X(Median(at))) + "\" y2=\"" + Num(y + 8) + "\" stroke=\"#1f5fae\" stroke-width=\"3\"/>";
        for (auto& [seed, minute] : row.moments)
            s += "<circle data-seed=\"" + std::to_string(seed) + "\" data-minute=\"" + Num(minute, 3) +
                 "\" cx=\"" + Num(p.X(minute)) + "\" cy=\"" + Num(y) +
                 "\" r=\"4\" fill=\"#e08a1e\" fill-opacity=\"0.8\"/>";
        s += "</g>\n";
    }
    return s + "</svg>\n";
}

// Stacks the median customers and median cars of each whole minute, with a thin line up to the
// best seed. The columns are read as running totals, so a minute's count is the difference of two
// samples.
std::string ServedChart(const nlohmann::json& runs, double minutes) {
    size_t n = Rows(runs);
    // Takes a row as one second. The integer division drops an unfinished last minute, so 150 rows
    // make 2 bars.
    size_t wholeMinutes = n / 60;
    Plot p;
    // Kept at 1 or more because a bar's slot is p.w / p.xMax wide; a smaller maximum would make
    // the slot wider than the plot.
    p.xMax = std::max(1.0, minutes);
    std::vector<double> customers(wholeMinutes), cars(wholeMinutes), top(wholeMinutes);
    // Minute k covers rows 60k to 60k + 59. Its count is the total at its last row less the total
    // just before its first: for k = 1, row 119 minus row 59. Minute 0 has no row before it and
    // starts from 0. A total that At cannot read stays 0.
    auto perMinute = [&](const nlohmann::json& r, const char* column, size_t k) {
        double end = 0, start = 0;
        At(r, column, 60 * k + 59, end);
        if (k > 0) At(r, column, 60 * k - 1, start);
        return end - start;
    };
    for (size_t k = 0; k < wholeMinutes; ++k) {
        std::vector<double> a, b, total;
        for (const nlohmann::json& r : runs) {
            a.push_back(perMinute(r, "customersServed", k));
            b.push_back(perMinute(r, "carsServed", k));
            // Added up within a run before the maximum is taken, so the line shows what one seed
            // did, not the most customers of one seed on top of the most cars of another.
            total.push_back(a.back() + b.back());
        }
        customers[k] = Median(a);
        cars[k] = Median(b);
        top[k] = *std::max_element(total.begin(), total.end());
    }
    // The best seed's total is at least the two medians added together, so an axis that fits the
    // line fits the stacked bars too.
    p.yMax = NiceMax(top.empty() ? 1 : std::max(1.0, *std::max_element(top.begin(), top.end())));
    std::string s = SvgOpen("served", p, 300) + Axes(p, "minute", "served per minute");
    double width = p.w / p.xMax;
    std::string dine, drive, whisker;
    for (size_t k = 0; k < wholeMinutes; ++k) {
        // A bar fills the middle 70% of its minute, leaving 15% free on each side.
        double x = p.X(static_cast<double>(k)) + width * 0.15, w = width * 0.7;
        // An SVG rectangle is placed by its top edge, hence the y of the value and a height down
        // to the one below it. Customers stand on 0 and cars on the customers: medians of 3 and 2
        // put the second bar between 3 and 5.
        dine += "<rect x=\"" + Num(x) + "\" y=\"" + Num(p.Y(customers[k])) + "\" width=\"" + Num(w) +
                "\" height=\"" + Num(p.Y(0) - p.Y(customers[k])) + "\" fill=\"#3c9d5d\"/>";
        drive += "<rect x=\"" + Num(x) + "\" y=\"" + Num(p.Y(customers[k] + cars[k])) + "\" width=\"" +
                 Num(w) + "\" height=\"" + Num(p.Y(customers[k]) - p.Y(customers[k] + cars[k])) +
                 "\" fill=\"#c9a227\"/>";
        whisker += "<line x1=\"" + Num(x + w / 2) + "\" y1=\"" + Num(p.Y(customers[k] + cars[k])) +
                   "\" x2=\"" + Num(x + w / 2) + "\" y2=\"" + Num(p.Y(top[k])) + "\" stroke=\"#555\"/>";
    }
    s += "<g data-series=\"served-customers\" data-count=\"" + std::to_string(wholeMinutes) + "\">" + dine +
         "</g>\n";
    s += "<g data-series=\"served-cars\" data-count=\"" + std::to_string(wholeMinutes) + "\">" + drive +
         "</g>\n";
    s += "<g data-series=\"served-max\">" + whisker + "</g>\n";
    s += "<rect x=\"" + Num(p.x + 12) + "\" y=\"" + Num(p.y + 10) +
         "\" width=\"14\" height=\"10\" fill=\"#3c9d5d\"/>";
    s += "<text x=\"" + Num(p.x + 32) + "\" y=\"" + Num(p.y + 19) + "\">customers (median)</text>";
    s += "<rect x=\"" + Num(p.x + 172) + "\" y=\"" + Num(p.y + 10) +
         "\" width=\"14\" height=\"10\" fill=\"#c9a227\"/>";
    s += "<text x=\"" + Num(p.x + 192) + "\" y=\"" + Num(p.y + 19) +
         "\">cars (median); line: best seed</text>\n";
    // The empty case has to be tested first, as max_element on an empty top gives no element to
    // read.
    if (wholeMinutes == 0)
        s += Note(p.x + 20, p.y + 50, "The runs are shorter than a minute.");
    else if (*std::max_element(top.begin(), top.end()) == 0)
        s += Note(p.x + 20, p.y + 50, "Nobody was served.");
    return s + "</svg>\n";
}

// Draws one bar per run, the idle time at its end as a percentage of the run's length, on an axis
// fixed at 100.
std::string IdleChart(const nlohmann::json& runs) {
    Plot p;
    p.x = 120;
    p.w = 900;
    p.xMax = 100;
    constexpr double kRow = 20;
    p.h = std::max<double>(1, static_cast<double>(runs.size())) * kRow;
    std::string s =
        SvgOpen("idle", p, p.h + 60) + Axes(p, "% of the run the player stood idle or waiting", "", false);
    bool any = false;
    for (size_t i = 0; i < runs.size(); ++i) {
        const nlohmann::json& r = runs[i];
        size_t n = r["series"]["t"].size();
        double idle = 0;
        // idleSeconds is read as a running total, so the last row is enough. A run without it
        // leaves its row blank instead of closing the gap, because y follows the run's index.
        if (n == 0 || !At(r, "idleSeconds", n - 1, idle)) continue;
        any = true;
        // An idle total of 45 at a final t of 180 makes 25%.
        double share = 100 * idle / r["series"]["t"][n - 1].get<double>();
        double y = p.y + kRow * static_cast<double>(i);
        s += "<g data-series=\"idle\" data-seed=\"" + std::to_string(r["seed"].get<unsigned>()) +
             "\" data-share=\"" + Num(share, 2) + "\">";
        s += "<text x=\"" + Num(p.x - 8) + "\" y=\"" + Num(y + 14) + "\" text-anchor=\"end\">seed " +
             std::to_string(r["seed"].get<unsigned>()) + "</text>";
        s += "<rect x=\"" + Num(p.x) + "\" y=\"" + Num(y + 3) + "\" width=\"" + Num(p.X(share) - p.x) +
             "\" height=\"14\" fill=\"#b0567a\"/>";
        s += "<text x=\"" + Num(p.X(share) + 4) + "\" y=\"" + Num(y + 14) + "\">" + Num(share, 0) +
             "%</text></g>\n";
    }
    if (!any) s += Note(p.x + 10, p.y + 15, "No player in the scene: idle time was not measured.");
    return s + "</svg>\n";
}

// Fills the middle cells according to which keys a row holds, so it depends on AddHeadline leaving
// out median when no run reached the figure. HeadlineText makes the same choice, and the two must
// change together for page and console to agree.
std::string HeadlineTable(const nlohmann::json& headline) {
    std::string s =
        "<table data-table=\"headline\">\n<tr><th>figure</th><th>target</th><th>median</th><th>range over "
        "seeds</th><th>result</th></tr>\n";
    for (const nlohmann::json& h : headline) {
        std::string status = h["status"].get<std::string>();
        int decimals = h["unit"] == "min" ? 1 : 0;
        std::string median = "n/a", range;
        if (h.contains("median")) {
            median = Num(h["median"].get<double>(), decimals);
            range = Num(h["min"].get<double>(), decimals) + " to " + Num(h["max"].get<double>(), decimals);
        } else if (h.contains("value")) {
            // Counted figures such as stalls have one number over all the runs, so their range
            // stays empty.
            median = std::to_string(h["value"].get<long>());
        } else if (status == "fail") {
            // A fail with neither number means that no run reached the figure; an n/a row keeps
            // n/a here.
            median = "never";
        }
        std::string result = status;
        if (h.contains("note")) result += ": " + h["note"].get<std::string>();
        // median and range go in unescaped because they are built above from numbers and fixed
        // words. The status doubles as the CSS class, except that n/a is styled as na.
        s += "<tr data-key=\"" + Esc(h["key"].get<std::string>()) + "\"><td>" +
             Esc(h["figure"].get<std::string>()) + " (" + Esc(h["unit"].get<std::string>()) + ")</td><td>" +
             Esc(h["target"].get<std::string>()) + "</td><td>" + median + "</td><td>" + range +
             "</td><td class=\"" + (status == "n/a" ? "na" : status) + "\">" + Esc(result) + "</td></tr>\n";
    }
    return s + "</table>\n";
}

std::string RunsTable(const nlohmann::json& runs) {
    std::string s =
        "<table data-table=\"runs\">\n<tr><th>seed</th><th>cash at end</th><th>earned</th><th>spent</th>"
        "<th>customers</th><th>cars</th><th>errors</th><th>first sale (s)</th></tr>\n";
    for (const nlohmann::json& r : runs) {
        size_t n = r["series"]["t"].size();
        // Reads a column's final row. Testing n first keeps n - 1 from wrapping round when a run
        // has no rows, and a null in that row shows as n/a rather than falling back to an earlier
        // number.
        auto last = [&](const char* column) {
            double v = 0;
            return n && At(r, column, n - 1, v) ? Num(v, 0) : std::string("n/a");
        };
        // A null here means the run ended without a sale, shown as "none" to keep it apart from a
        // column that was not reported.
        const nlohmann::json& sale = r["figures"]["firstSaleSeconds"];
        s += "<tr><td>" + std::to_string(r["seed"].get<unsigned>()) + "</td><td>" + last("cash") +
             "</td><td>" + last("cashEarned") + "</td><td>" + last("cashSpent") + "</td><td>" +
             last("customersServed") + "</td><td>" + last("carsServed") + "</td><td>" + last("loggedErrors") +
             "</td><td>" + (sale.is_null() ? "none" : Num(sale.get<double>(), 0)) + "</td></tr>\n";
    }
    return s + "</table>\n";
}

// The wallet's median and its spread over seeds for each profile, drawn over one another on
// one pair of axes, so the paces compare at a glance.
std::string CashOverlayChart(const std::vector<std::pair<std::string, const nlohmann::json*>>& sets,
                             double minutes) {
    struct Drawn {
        std::vector<double> ts, low, mid, high;
    };
    std::vector<Drawn> drawn(sets.size());
    double top = 1;
    for (size_t k = 0; k < sets.size(); ++k) {
        const nlohmann::json& runs = *sets[k].second;
        const size_t n = Rows(runs);
        const size_t step = std::max<size_t>(1, (n + BalancePage::kMaxPoints - 1) / BalancePage::kMaxPoints);
        for (size_t i = 0; i < n; i += step) {
            std::vector<double> values;
            for (const nlohmann::json& r : runs) {
                double v;
                if (At(r, "cash", i, v)) values.push_back(v);
            }
            if (values.empty()) continue;
            drawn[k].ts.push_back(runs[0]["series"]["t"][i].get<double>() / 60);
            drawn[k].low.push_back(*std::min_element(values.begin(), values.end()));
            drawn[k].high.push_back(*std::max_element(values.begin(), values.end()));
            drawn[k].mid.push_back(Median(values));
            top = std::max(top, drawn[k].high.back());
        }
    }
    Plot p;
    p.xMax = minutes;
    p.yMax = NiceMax(top);
    std::string s = SvgOpen("cash", p, 300) + Axes(p, "minutes of play", "cash");
    const char* const bands[] = {"#9cc3ef", "#f3c08b", "#b5dfb0"};
    const char* const lines[] = {"#1f5fae", "#c05a00", "#2e7d32"};
    for (size_t k = 0; k < drawn.size(); ++k) {
        const Drawn& d = drawn[k];
        const std::string& name = sets[k].first;
        const char* band = bands[k % 3];
        const char* line = lines[k % 3];
        std::string area, median;
        for (size_t i = 0; i < d.ts.size(); ++i) area += Num(p.X(d.ts[i])) + "," + Num(p.Y(d.high[i])) + " ";
        for (size_t i = d.ts.size(); i-- > 0;) area += Num(p.X(d.ts[i])) + "," + Num(p.Y(d.low[i])) + " ";
        for (size_t i = 0; i < d.ts.size(); ++i)
            median += (i ? " " : "") + Num(p.X(d.ts[i])) + "," + Num(p.Y(d.mid[i]));
        if (!d.ts.empty()) {
            s += "<polygon data-series=\"cash-band-" + Esc(name) + "\" points=\"" + area + "\" fill=\"" +
                 band + "\" fill-opacity=\"0.45\" stroke=\"none\"/>\n";
            s += "<polyline data-series=\"cash-median-" + Esc(name) + "\" points=\"" + median +
                 "\" fill=\"none\" stroke=\"" + line + "\" stroke-width=\"2\"/>\n";
        }
        const double y = p.y + 15 + 16 * static_cast<double>(k);
        s += "<line x1=\"" + Num(p.x + 12) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(p.x + 32) + "\" y2=\"" +
             Num(y) + "\" stroke=\"" + line + "\" stroke-width=\"2\"/>";
        s += "<text x=\"" + Num(p.x + 38) + "\" y=\"" + Num(y + 4) + "\">" + Esc(name) +
             ": median, band lowest to highest seed</text>\n";
    }
    return s + "</svg>\n";
}

}  // namespace

std::string BalancePage::Render(const nlohmann::json& balance) {
    const nlohmann::json& runs = balance["runs"];
    double minutes = balance.value("minutes", 1.0);
    std::string title = "Bread Shop balance: " + std::to_string(balance.value("seeds", 0)) + " seeds of " +
                        Num(minutes, minutes == std::floor(minutes) ? 0 : 1) + " minutes";
    std::string s =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta "
        "charset=\"utf-8\"/>\n<title>" +
        Esc(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    s += "<h1>" + Esc(title) + "</h1>\n<p class=\"sub\">scene " + Esc(balance.value("scene", std::string())) +
         "; " +
         (balance.value("bot", false) ? "played by the autoplay player" +
                                            (balance.contains("profile") && balance["profile"].is_string()
                                                 ? " (profile " + balance["profile"].get<std::string>() + ")"
                                                 : std::string())
                                      : std::string("no autoplay player: nobody plays the shop")) +
         "; " + std::to_string(runs.size()) + " runs finished</p>\n";
    s += "<h2>Headline figures</h2>\n" + HeadlineTable(balance["headline"]);
    if (!balance["failedRuns"].empty()) {
        s += "<ul class=\"failed\" data-list=\"failed\">\n";
        for (const nlohmann::json& f : balance["failedRuns"])
            s += "<li>seed " + std::to_string(f["seed"].get<unsigned>()) +
                 " failed: " + Esc(f["error"].get<std::string>()) + "</li>\n";
        s += "</ul>\n";
    }
    if (balance.contains("invariants") && !balance["invariants"]["seeds"].empty()) {
        s += "<h2>Invariants broken</h2>\n<ul class=\"failed\" data-list=\"invariants\">\n";
        for (const nlohmann::json& f : balance["invariants"]["seeds"]) {
            std::string names;
            for (const nlohmann::json& b : f["broken"])
                names += (names.empty() ? "" : ", ") + b["name"].get<std::string>() + " (" +
                         b["object"].get<std::string>() + ", frame " +
                         std::to_string(b["frame"].get<long>()) + ")";
            s += "<li>seed " + std::to_string(f["seed"].get<unsigned>()) + ": " + Esc(names) +
                 "; again: <code>" + Esc(f["command"].get<std::string>()) + "</code></li>\n";
        }
        s += "</ul>\n";
    }
    s += "<h2>Cash over time</h2>\n" + CashChart(runs, minutes);
    s += "<h2>When each mission and unlock was reached</h2>\n" + MomentsChart(runs, minutes);
    s += "<h2>Served per minute</h2>\n" + ServedChart(runs, minutes);
    s += "<h2>Time the player stood idle or waiting</h2>\n" + IdleChart(runs);
    s += "<h2>Runs</h2>\n" + RunsTable(runs);
    return s + "</body>\n</html>\n";
}

}  // namespace app

namespace app {

std::string BalancePage::RenderProfiles(const nlohmann::json& both) {
    const double minutes = both.value("minutes", 1.0);
    std::string names;
    for (const nlohmann::json& name : both["profiles"])
        names += (names.empty() ? "" : " and ") + name.get<std::string>();
    const std::string title = "Bread Shop balance: " + std::to_string(both.value("seeds", 0)) + " seeds of " +
                              Num(minutes, minutes == std::floor(minutes) ? 0 : 1) + " minutes, " + names;
    std::string s =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta "
        "charset=\"utf-8\"/>\n<title>" +
        Esc(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    s += "<h1>" + Esc(title) + "</h1>\n<p class=\"sub\">scene " + Esc(both.value("scene", std::string())) +
         "; times are of play: the casual player's hours away are left out</p>\n";
    s += "<h2>Headline figures</h2>\n<div style=\"display:flex;gap:2em;flex-wrap:wrap\">\n";
    std::vector<std::pair<std::string, const nlohmann::json*>> sets;
    for (const nlohmann::json& name : both["profiles"]) {
        const std::string profile = name.get<std::string>();
        const nlohmann::json& doc = both["byProfile"][profile];
        sets.emplace_back(profile, &doc["runs"]);
        s += "<div data-profile=\"" + Esc(profile) + "\"><h3>" + Esc(profile) + "</h3>\n" +
             HeadlineTable(doc["headline"]);
        if (!doc["failedRuns"].empty()) {
            s += "<ul class=\"failed\" data-list=\"failed\">\n";
            for (const nlohmann::json& f : doc["failedRuns"])
                s += "<li>seed " + std::to_string(f["seed"].get<unsigned>()) +
                     " failed: " + Esc(f["error"].get<std::string>()) + "</li>\n";
            s += "</ul>\n";
        }
        s += "</div>\n";
    }
    s += "</div>\n<h2>Cash over time</h2>\n" + CashOverlayChart(sets, minutes);
    for (const auto& [profile, runs] : sets) {
        s += "<h2>" + Esc(profile) + ": when each mission and unlock was reached</h2>\n" +
             MomentsChart(*runs, minutes);
        s += "<h2>" + Esc(profile) + ": served per minute</h2>\n" + ServedChart(*runs, minutes);
        s += "<h2>" + Esc(profile) + ": runs</h2>\n" + RunsTable(*runs);
    }
    return s + "</body>\n</html>\n";
}

}  // namespace app
