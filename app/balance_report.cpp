#include "app/balance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

namespace app {

namespace {

// Gives a list element a name that can be compared: {"id": "oven", "level": 2} becomes "oven 2".
// The keys are dropped, and the values follow the library's sorted key order, so equal objects get
// equal labels.
std::string Label(const nlohmann::json& element) {
    if (element.is_string()) return element.get<std::string>();
    if (!element.is_object()) return element.dump();
    std::string label;
    for (const auto& [key, value] : element.items()) {
        if (!label.empty()) label += ' ';
        label += value.is_string() ? value.get<std::string>() : value.dump();
    }
    return label;
}

// Walks nested objects and records each leaf under a dotted path: {"oven": {"level": 2}} gives
// oven.level with 2. An array is not entered and counts as one leaf; an empty object adds nothing.
void FlattenLeaves(const nlohmann::json& value, const std::string& path,
                   std::vector<std::pair<std::string, nlohmann::json>>& leaves) {
    if (value.is_object()) {
        for (const auto& [key, child] : value.items())
            FlattenLeaves(child, path.empty() ? key : path + "." + key, leaves);
        return;
    }
    leaves.emplace_back(path, value);
}

// Rows past the end and null gaps count as 0, so callers can add columns up without checking them
// first.
double Number(const nlohmann::json& column, size_t i) {
    return i < column.size() && column[i].is_number() ? column[i].get<double>() : 0.0;
}

// Needs at least one value, which AddHeadline checks before calling.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Rounds to the nearest multiple of step: 7.456 with a step of 0.01 gives about 7.46.
double Round(double value, double step) {
    return std::round(value / step) * step;
}

std::string Format(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A headline figure that is judged against a range. key finds it both in a run's figures and in
// the map of missing ones. target is only the text shown; nothing ties it to low and high, so a
// change to one needs the same change to the other.
struct Figure {
    const char* key;  // in a run's figures
    const char* name;
    const char* unit;
    const char* target;
    double low, high;  // the target range, inclusive
    int decimals;
};

}  // namespace

namespace {
// Counts matching objects at any depth. The children of a match are searched as well, so one
// nested in another adds to the count.
int CountUnlockProfiles(const nlohmann::json& node) {
    int count = 0;
    if (node.is_object()) {
        auto type = node.find("type");
        if (type != node.end() && *type == "UnlockProfile") ++count;
    }
    if (node.is_structured())
        for (const auto& child : node) count += CountUnlockProfiles(child);
    return count;
}
}  // namespace

// A document that is not an object, or has no objects entry, counts as 0, which AddHeadline
// reports as a scene without unlock zones.
int BalanceReport::CountUnlockZones(const nlohmann::json& sceneFile) {
    // Templates are copied at run time, not built on the floor: only the scene's objects count.
    auto objects = sceneFile.is_object() ? sceneFile.find("objects") : sceneFile.end();
    return sceneFile.is_object() && objects != sceneFile.end() ? CountUnlockProfiles(*objects) : 0;
}

// Splits each line by value type. Numbers become columns with one entry per line; lists, objects
// and the rest become moments, recorded with their time when something new shows up.
nlohmann::json BalanceReport::Gather(const std::vector<nlohmann::json>& lines) {
    nlohmann::json series = nlohmann::json::object();
    nlohmann::json moments = nlohmann::json::object();
    std::map<std::string, std::set<std::string>> seenElements;
    std::map<std::string, nlohmann::json> last;
    series["t"] = nlohmann::json::array();
    for (size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json& line = lines[i];
        // A line without t takes its position, counted from 1, as its time.
        long t = line.value("t", static_cast<long>(i + 1));
        series["t"].push_back(t);
        for (const auto& [key, value] : line.items()) {
            if (key == "t") continue;
            if (value.is_number()) {
                // A field first seen late is filled with nulls for the rows before it: one that
                // begins on the third line holds two nulls and then its value.
                nlohmann::json& column = series[key];
                if (column.is_null()) column = nlohmann::json::array();
                while (column.size() < i) column.push_back(nullptr);
                column.push_back(value);
            } else if (value.is_array()) {
                // Lists are treated as sets that grow: an element makes a moment the first time
                // its label appears, and neither its leaving nor its return makes another.
                for (const nlohmann::json& element : value) {
                    std::string label = Label(element);
                    if (seenElements[key].insert(label).second)
                        moments[key].push_back({{"t", t}, {"value", label}});
                }
            } else if (value.is_object()) {
                std::vector<std::pair<std::string, nlohmann::json>> leaves;
                FlattenLeaves(value, "", leaves);
                for (const auto& [path, leaf] : leaves) {
                    // try_emplace stores the leaf only if the key is new, so fresh marks a first
                    // value. That one is recorded although nothing changed, which is why moments
                    // also contain the starting state.
                    auto [it, fresh] = last.try_emplace(key + "." + path, leaf);
                    if (!fresh && it->second == leaf) continue;
                    it->second = leaf;
                    moments[key].push_back({{"t", t}, {"name", path}, {"value", leaf}});
                }
            } else {
                auto [it, fresh] = last.try_emplace(key, value);
                if (!fresh && it->second == value) continue;
                it->second = value;
                moments[key].push_back({{"t", t}, {"value", value}});
            }
        }
        // Pads the columns this line did not mention, so each ends the pass with i + 1 entries and
        // a row number means the same time in all of them.
        for (auto& [key, column] : series.items())
            while (column.size() < i + 1) column.push_back(nullptr);
    }
    return {{"series", series}, {"moments", moments}};
}

nlohmann::json BalanceReport::RunFigures(const nlohmann::json& run, int zonesToUnlock, double minutes) {
    nlohmann::json figures;
    const nlohmann::json& series = run["series"];
    const nlohmann::json& moments = run["moments"];
    const nlohmann::json& t = series["t"];
    const nlohmann::json none = nlohmann::json::array();
    const nlohmann::json& customers = series.contains("customersServed") ? series["customersServed"] : none;
    const nlohmann::json& cars = series.contains("carsServed") ? series["carsServed"] : none;

    figures["firstSaleSeconds"] = nullptr;
    for (size_t i = 0; i < t.size(); ++i)
        if (Number(customers, i) + Number(cars, i) > 0) {
            figures["firstSaleSeconds"] = t[i];
            break;
        }

    figures["onboardingMinutes"] = nullptr;
    if (moments.contains("onboardingComplete"))
        for (const nlohmann::json& m : moments["onboardingComplete"])
            if (m["value"] == true) {
                figures["onboardingMinutes"] = Round(m["t"].get<double>() / 60, 0.01);
                break;
            }

    figures["wholeShopMinutes"] = nullptr;
    if (zonesToUnlock > 0 && moments.contains("unlocked") &&
        moments["unlocked"].size() >= static_cast<size_t>(zonesToUnlock))
        figures["wholeShopMinutes"] =
            Round(moments["unlocked"][zonesToUnlock - 1]["t"].get<double>() / 60, 0.01);

    // A stall: kStallSeconds in a row without a coin coming in, counted from the start too.
    figures["stalled"] = nullptr;
    if (series.contains("cashEarned")) {
        const nlohmann::json& earned = series["cashEarned"];
        double lastEarn = 0, before = 0;
        bool stalled = false;
        for (size_t i = 0; i < t.size() && !stalled; ++i) {
            double now = Number(earned, i);
            if (now > before) lastEarn = t[i].get<double>();
            before = now;
            if (t[i].get<double>() - lastEarn >= kStallSeconds) {
                stalled = true;
                figures["stallFromSeconds"] = lastEarn;
            }
        }
        if (stalled || minutes * 60 >= kStallSeconds) figures["stalled"] = stalled;
    }
    figures["loggedErrors"] = run["report"].value("loggedErrors", 0);

    figures["priceWallMinutes"] = nullptr;
    figures["priceWallFor"] = nullptr;
    const std::vector<Purchase> bought = Purchases(moments);
    double longest = -1;
    for (size_t i = 1; i < bought.size(); ++i) {
        // In the first hour of play: a wait that starts in it counts up to its end.
        const double from = bought[i - 1].seconds;
        if (from >= kPriceWallSeconds) break;
        const double wait = std::min(bought[i].seconds, kPriceWallSeconds) - from;
        if (wait > longest) {
            longest = wait;
            figures["priceWallMinutes"] = Round(wait / 60, 0.01);
            figures["priceWallFor"] = bought[i].name;
            figures["priceWallFromMinutes"] = Round(from / 60, 0.01);
        }
    }
    return figures;
}

std::vector<BalanceReport::Purchase> BalanceReport::Purchases(const nlohmann::json& moments) {
    std::vector<Purchase> bought;
    // A zone built: each new element of `unlocked`.
    if (moments.contains("unlocked"))
        for (const nlohmann::json& m : moments["unlocked"])
            bought.push_back({m["t"].get<double>(), m["value"].get<std::string>()});
    // A level bought: a station upgrade, an office row (hires among them) going up. The first line
    // names every level as it starts, which was not bought then unless above zero.
    if (moments.contains("upgrades")) {
        std::map<std::string, double> level;
        for (const nlohmann::json& m : moments["upgrades"]) {
            if (!m["value"].is_number() || !m.contains("name")) continue;
            const std::string name = m["name"].get<std::string>();
            const double now = m["value"].get<double>();
            auto [it, fresh] = level.try_emplace(name, 0.0);
            if (now > it->second) bought.push_back({m["t"].get<double>(), name + " " + Format(now, 0)});
            it->second = now;
            (void)fresh;
        }
    }
    std::stable_sort(bought.begin(), bought.end(),
                     [](const Purchase& a, const Purchase& b) { return a.seconds < b.seconds; });
    return bought;
}

BalanceReport::BalanceReport(const BalanceSetup& setup, const std::vector<BalanceRun>& runs) : setup(setup) {
    doc["seeds"] = setup.seeds;
    doc["minutes"] = setup.minutes;
    doc["bot"] = setup.bot;
    doc["profile"] = setup.profile.empty() ? nlohmann::json() : nlohmann::json(setup.profile);
    doc["scene"] = setup.scene;
    doc["zonesToUnlock"] = setup.zonesToUnlock;
    doc["runs"] = nlohmann::json::array();
    doc["failedRuns"] = nlohmann::json::array();
    std::set<std::string> fields;
    for (const BalanceRun& run : runs) {
        if (!run.error.empty()) {
            doc["failedRuns"].push_back({{"seed", run.seed}, {"error", run.error}});
            continue;
        }
        nlohmann::json entry = Gather(run.lines);
        entry["seed"] = run.seed;
        entry["report"] = run.report;
        entry["figures"] = RunFigures(entry, setup.zonesToUnlock, setup.minutes);
        for (const auto& line : run.lines)
            for (const auto& [key, value] : line.items()) fields.insert(key);
        doc["runs"].push_back(std::move(entry));
    }
    doc["fields"] = fields;
    if (setup.check) AddInvariants();
    AddHeadline();
}

std::string BalanceReport::ReplayCommand(unsigned seed) const {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.10g", setup.minutes * 60);
    return std::string("breadshop sim --seconds ") + seconds + " --seed " + std::to_string(seed) +
           " --memory --scene " + setup.scene + (setup.bot ? " --bot" : "") +
           (setup.bot && !setup.profile.empty() && setup.profile != "expert" ? " " + setup.profile : "") +
           " --check";
}

// {count, seeds: [{seed, count, broken: [{name, object, frame}], command}]}: the invariants the
// runs broke, by seed.
void BalanceReport::AddInvariants() {
    nlohmann::json& found = doc["invariants"];
    found = {{"count", 0}, {"seeds", nlohmann::json::array()}};
    long total = 0;
    for (const nlohmann::json& run : doc["runs"]) {
        const nlohmann::json& broken =
            run["report"].contains("invariants") ? run["report"]["invariants"] : nlohmann::json::array();
        if (broken.empty()) continue;
        total += static_cast<long>(broken.size());
        const unsigned seed = run["seed"].get<unsigned>();
        found["seeds"].push_back(
            {{"seed", seed}, {"count", broken.size()}, {"broken", broken}, {"command", ReplayCommand(seed)}});
    }
    found["count"] = total;
}

void BalanceReport::AddHeadline() {
    const nlohmann::json& runs = doc["runs"];
    const std::set<std::string> fields = doc["fields"].get<std::set<std::string>>();
    auto anyMoment = [&](const char* key) {
        return std::any_of(runs.begin(), runs.end(),
                           [&](const nlohmann::json& r) { return r["moments"].contains(key); });
    };
    const std::string noBot = "the runs had no autoplay player";
    // Why a figure cannot be measured, or empty when it can.
    std::map<std::string, std::string> missing;
    if (!setup.bot)
        missing["firstSaleSeconds"] = missing["onboardingMinutes"] = missing["wholeShopMinutes"] =
            missing["stalled"] = noBot;
    else {
        if (!fields.count("onboardingComplete") && !anyMoment("onboardingComplete"))
            missing["onboardingMinutes"] = "the scene has no onboarding";
        if (setup.zonesToUnlock == 0)
            missing["wholeShopMinutes"] = "the scene has no unlock zones";
        else if (!fields.count("unlocked"))
            missing["wholeShopMinutes"] = "the report lists no unlocked zones";
        if (setup.minutes * 60 < kStallSeconds) missing["stalled"] = "the runs are shorter than 3 minutes";
    }
    if (runs.empty())
        for (const char* key :
             {"firstSaleSeconds", "onboardingMinutes", "wholeShopMinutes", "stalled", "loggedErrors"})
            missing[key] = "no run finished";

    if (!setup.bot) missing["priceWallMinutes"] = noBot;
    if (runs.empty()) missing["priceWallMinutes"] = "no run finished";
    // A person at a casual pace is given more time for each step than the tireless expert; the
    // expert's price wall is shown beside the casual one, with no target of its own.
    const bool casual = setup.profile == "casual";
    const double noLimit = std::numeric_limits<double>::infinity();
    const std::vector<Figure> ranged =
        casual
            ? std::vector<Figure>{{"firstSaleSeconds", "first sale", "s", "<= 90", 0, 90, 0},
                                  {"onboardingMinutes", "onboarding complete", "min", "8 - 15", 8, 15, 1},
                                  {"wholeShopMinutes", "whole shop unlocked", "min", "90 - 240", 90, 240, 1},
                                  {"priceWallMinutes", "price wall, first hour", "min", "<= 4", 0, 4, 1}}
            : std::vector<Figure>{
                  {"firstSaleSeconds", "first sale", "s", "<= 60", 0, 60, 0},
                  {"onboardingMinutes", "onboarding complete", "min", "5 - 10", 5, 10, 1},
                  {"wholeShopMinutes", "whole shop unlocked", "min", "30 - 60", 30, 60, 1},
                  {"priceWallMinutes", "price wall, first hour", "min", "none", 0, noLimit, 1}};
    nlohmann::json& headline = doc["headline"];
    headline = nlohmann::json::array();
    for (const Figure& f : ranged) {
        nlohmann::json row = {{"key", f.key}, {"figure", f.name}, {"unit", f.unit}, {"target", f.target}};
        if (auto why = missing.find(f.key); why != missing.end()) {
            row["status"] = "n/a";
            row["note"] = why->second;
            headline.push_back(row);
            continue;
        }
        std::vector<double> values;
        int neverReached = 0;
        bool pass = true;
        for (const nlohmann::json& r : runs) {
            const nlohmann::json& v = r["figures"][f.key];
            if (v.is_null()) {
                ++neverReached;
                pass = false;
                continue;
            }
            double x = v.get<double>();
            values.push_back(x);
            pass = pass && x >= f.low && x <= f.high;
        }
        if (!values.empty()) {
            row["median"] = Round(Median(values), f.decimals ? 0.1 : 1);
            row["min"] = *std::min_element(values.begin(), values.end());
            row["max"] = *std::max_element(values.begin(), values.end());
        }
        if (neverReached)
            row["note"] = std::to_string(neverReached) + " of " + std::to_string(runs.size()) +
                          " runs did not reach it in " +
                          Format(setup.minutes, setup.minutes == std::floor(setup.minutes) ? 0 : 1) + " min";
        row["status"] = pass ? "pass" : "fail";
        if (std::string(f.key) == "priceWallMinutes") {
            // The purchase waited for longest, of the seed that waited longest.
            const nlohmann::json* worst = nullptr;
            for (const nlohmann::json& r : runs)
                if (r["figures"]["priceWallMinutes"].is_number() &&
                    (!worst || r["figures"]["priceWallMinutes"] > (*worst)["figures"]["priceWallMinutes"]))
                    worst = &r;
            if (worst)
                row["note"] = "longest: " + (*worst)["figures"]["priceWallFor"].get<std::string>() +
                              " (seed " + std::to_string((*worst)["seed"].get<unsigned>()) +
                              ", from minute " +
                              Format((*worst)["figures"]["priceWallFromMinutes"].get<double>(), 1) + ")";
            if (f.high == noLimit) row["status"] = "info";
        }
        headline.push_back(row);
    }

    nlohmann::json stalls = {{"key", "stalled"}, {"figure", "stalls"}, {"unit", "runs"}, {"target", "0"}};
    if (auto why = missing.find("stalled"); why != missing.end()) {
        stalls["status"] = "n/a";
        stalls["note"] = why->second;
    } else {
        int count = 0;
        for (const nlohmann::json& r : runs) count += r["figures"]["stalled"] == true;
        stalls["value"] = count;
        stalls["status"] = count == 0 ? "pass" : "fail";
        if (count) stalls["note"] = "no cash earned for 3 minutes";
    }
    headline.push_back(stalls);

    nlohmann::json errors = {
        {"key", "loggedErrors"}, {"figure", "errors logged"}, {"unit", "lines"}, {"target", "0"}};
    if (auto why = missing.find("loggedErrors"); why != missing.end()) {
        errors["status"] = "n/a";
        errors["note"] = why->second;
    } else {
        long total = 0;
        for (const nlohmann::json& r : runs) total += r["figures"]["loggedErrors"].get<long>();
        errors["value"] = total;
        errors["status"] = total == 0 ? "pass" : "fail";
    }
    headline.push_back(errors);

    if (doc.contains("invariants")) {
        const size_t seeds = doc["invariants"]["seeds"].size();
        nlohmann::json broken = {{"key", "invariantsBroken"},
                                 {"figure", "broken invariants"},
                                 {"unit", "runs"},
                                 {"target", "0"},
                                 {"value", seeds},
                                 {"status", seeds ? "fail" : "pass"}};
        if (seeds) broken["note"] = std::to_string(doc["invariants"]["count"].get<long>()) + " broken in all";
        headline.push_back(broken);
    }

    size_t failed = doc["failedRuns"].size();
    nlohmann::json failures = {{"key", "failedRuns"}, {"figure", "failed runs"},
                               {"unit", "runs"},      {"target", "0"},
                               {"value", failed},     {"status", failed ? "fail" : "pass"}};
    headline.push_back(failures);
}

std::string BalanceReport::HeadlineText() const {
    std::string text;
    char row[256];
    std::snprintf(row, sizeof row, "%-26s %-9s %-9s %-15s %s\n", "figure", "target", "median", "range",
                  "result");
    text += row;
    for (const nlohmann::json& h : doc["headline"]) {
        std::string name = h["figure"].get<std::string>() + " (" + h["unit"].get<std::string>() + ")";
        std::string median = "n/a", range = "";
        int decimals = h["unit"] == "min" ? 1 : 0;
        if (h.contains("median")) {
            median = Format(h["median"].get<double>(), decimals);
            range =
                Format(h["min"].get<double>(), decimals) + " - " + Format(h["max"].get<double>(), decimals);
        } else if (h.contains("value")) {
            median = std::to_string(h["value"].get<long>());
        } else if (h["status"] == "fail") {
            median = "never";
        }
        std::string result = h["status"].get<std::string>();
        if (h.contains("note")) result += " (" + h["note"].get<std::string>() + ")";
        std::snprintf(row, sizeof row, "%-26s %-9s %-9s %-15s %s\n", name.c_str(),
                      h["target"].get<std::string>().c_str(), median.c_str(), range.c_str(), result.c_str());
        text += row;
    }
    if (doc.contains("invariants"))
        for (const nlohmann::json& s : doc["invariants"]["seeds"]) {
            std::string names;
            for (const nlohmann::json& b : s["broken"])
                names += (names.empty() ? "" : ", ") + b["name"].get<std::string>() + " (" +
                         b["object"].get<std::string>() + ")";
            text += "seed " + std::to_string(s["seed"].get<unsigned>()) + " broke " + names +
                    "; again: " + s["command"].get<std::string>() + "\n";
        }
    return text;
}

}  // namespace app
