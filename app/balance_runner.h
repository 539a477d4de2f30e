#pragma once
// Runs the seeded headless runs of a balance report as child processes of this executable,
// `jobs` at a time, each from a fresh in-memory store, and shows how far they are: a bar on a
// terminal, a line a finished run otherwise.
//
// Each run leaves three files in `runsDir`: seed-N.json (its report), seed-N.series.jsonl (its
// time series) and seed-N.log (what it printed). A run that exits badly, dies of a signal or
// stops short of its time is failed with the reason in one line; its seed is never dropped.
#include <chrono>
#include <filesystem>
#include <ios>
#include <optional>
#include <string>
#include <vector>

#include "app/balance_report.h"
#include "engine/io/child_process.h"

namespace app {

struct BalanceRunOptions {
    std::filesystem::path executable;  // the breadshop to run
    std::filesystem::path scene;
    std::filesystem::path runsDir;
    int seeds = 1;  // seeds 1..seeds
    double minutes = 1;
    int jobs = 1;
    std::string profile = "expert";  // the autoplay profile that plays the runs
    bool check = false;  // pass --check to the runs; a run that broke an invariant (exit 3) is read as usual
};

class BalanceRunner {
public:
    explicit BalanceRunner(BalanceRunOptions options);

    // Every run, in seed order.
    std::vector<BalanceRun> Run();

private:
    struct Child {
        unsigned seed = 0;
        std::optional<engine::ChildProcess> process;  // once started
        bool done = false;
        BalanceRun result;
        // How far its series file has been read, for the progress bar.
        std::streamoff seriesRead = 0;
        long seconds = 0;
    };

    void Start(Child& child);
    void Finish(Child& child, const engine::ChildExit& exit);
    void ShowProgress(bool force);
    std::filesystem::path RunFile(unsigned seed, const char* suffix) const;

    BalanceRunOptions options;
    std::vector<Child> children;
    bool terminal = false;
    int finished = 0;
    double lastDrawn = -1;
    std::chrono::steady_clock::time_point started;
};

}  // namespace app
