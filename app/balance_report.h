#pragma once
// What a set of balance runs shows: every run's time series gathered into one document, the
// figures of each run and the headline figures over all of them, judged against their targets.
//
// From the lines of a run's series (see series_recorder.h), a top-level number becomes a
// column under "series"; every other field becomes moments under "moments": an array's new
// element, or a change of a string, a flag or a number inside an object, with the second it
// happened. So fields a later report gains show up here without a change.
//
// A figure that needs what the runs did not have (no autoplay player, no onboarding in the
// scene, no zones to unlock) is "n/a", never a pass.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct BalanceRun {
    unsigned seed = 0;
    // Empty when the run ended well; otherwise why it failed, in one line.
    std::string error;
    nlohmann::json report;              // the run's own report
    std::vector<nlohmann::json> lines;  // its series, a line a second
};

struct BalanceSetup {
    int seeds = 0;
    double minutes = 0;
    bool bot = false;       // the runs were played by the autoplay player
    int zonesToUnlock = 0;  // unlock zones in the scene
    std::string scene;
    std::string profile;  // the autoplay profile (expert, monkey); empty without a player
    bool check = false;   // the runs checked the shop's invariants
};

class BalanceReport {
public:
    static constexpr double kStallSeconds = 180;
    // The price wall is the longest wait between two purchases in this much play.
    static constexpr double kPriceWallSeconds = 3600;

    // A completed purchase as the moments show it: a zone built, or a level of a station upgrade
    // or an office row bought (a hire among them). Paying part of a price is no purchase.
    struct Purchase {
        double seconds = 0;
        std::string name;  // "3 Table", "rows.AddWorker 2"
    };
    static std::vector<Purchase> Purchases(const nlohmann::json& moments);

    BalanceReport(const BalanceSetup& setup, const std::vector<BalanceRun>& runs);

    const nlohmann::json& Json() const { return doc; }
    // The headline figures as a plain table, for the terminal.
    std::string HeadlineText() const;

    // The unlock zones a scene file holds: the components of type UnlockProfile among its
    // objects (templates aside).
    static int CountUnlockZones(const nlohmann::json& sceneFile);
    // The figures of one run from its series: firstSaleSeconds, onboardingMinutes,
    // wholeShopMinutes, stalled (null when the run is too short to tell), loggedErrors, and the
    // price wall: priceWallMinutes, the longest wait between two purchases in the first hour of
    // play (a wait that runs past the hour counts up to it), priceWallFor, the purchase waited
    // for, and priceWallFromMinutes, when the wait began.
    static nlohmann::json RunFigures(const nlohmann::json& run, int zonesToUnlock, double minutes);
    // Columns and moments of a series, as described above.
    static nlohmann::json Gather(const std::vector<nlohmann::json>& lines);
    // The one command that plays the run of `seed` again, checking the invariants.
    std::string ReplayCommand(unsigned seed) const;

private:
    void AddHeadline();
    void AddInvariants();

    BalanceSetup setup;
    nlohmann::json doc;
};

}  // namespace app
