#include "app/balance_runner.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// Ten significant digits without trailing zeros: 90 minutes come out as "5400" and half a minute
// as "30".
std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", seconds);
    return text;
}

// Empty when the file cannot be opened or holds nothing but empty lines.
std::string LastLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

}  // namespace

BalanceRunner::BalanceRunner(BalanceRunOptions options) : options(std::move(options)) {
    terminal = isatty(STDERR_FILENO) == 1;
}

std::filesystem::path BalanceRunner::RunFile(unsigned seed, const char* suffix) const {
    return options.runsDir / ("seed-" + std::to_string(seed) + suffix);
}

void BalanceRunner::Start(Child& child) {
    std::vector<std::string> args = {options.executable.string(),
                                     "sim",
                                     "--seconds",
                                     FormatSeconds(options.minutes * 60),
                                     "--seed",
                                     std::to_string(child.seed),
                                     "--memory",
                                     "--scene",
                                     options.scene.string(),
                                     "--report",
                                     RunFile(child.seed, ".json").string(),
                                     "--series",
                                     RunFile(child.seed, ".series.jsonl").string()};
    args.push_back("--bot");
    // The expert's runs are called as they always were.
    if (options.profile != "expert") args.push_back(options.profile);
    if (options.check) args.push_back("--check");
    std::error_code ec;
    std::filesystem::remove(RunFile(child.seed, ".json"), ec);
    std::filesystem::remove(RunFile(child.seed, ".series.jsonl"), ec);
    try {
        engine::ChildOptions output;
        output.output = RunFile(child.seed, ".log");
        child.process.emplace(args, output);
    } catch (const std::exception& e) {
        child.result.error = e.what();
        child.done = true;
        ++finished;
    }
}

void BalanceRunner::Finish(Child& child, const engine::ChildExit& exit) {
    child.done = true;
    ++finished;
    BalanceRun& run = child.result;
    std::filesystem::path log = RunFile(child.seed, ".log");
    if (exit.signal != 0) {
        run.error = exit.Describe();
    } else if (exit.code != 0 && !(options.check && exit.code == 3)) {
        std::string last = LastLine(log);
        run.error = exit.Describe() + (last.empty() ? "" : ": " + last);
    }
    if (run.error.empty()) {
        try {
            std::ifstream report(RunFile(child.seed, ".json"));
            run.report = nlohmann::json::parse(report);
            std::ifstream series(RunFile(child.seed, ".series.jsonl"));
            std::string line;
            while (std::getline(series, line))
                if (!line.empty()) run.lines.push_back(nlohmann::json::parse(line));
            double simulated = run.report.value("simulatedSeconds", 0.0);
            if (std::abs(simulated - options.minutes * 60) > 0.01)
                run.error = "stopped after " + FormatSeconds(simulated) + " of " +
                            FormatSeconds(options.minutes * 60) + " simulated seconds";
        } catch (const nlohmann::json::exception& e) {
            run.error = std::string("unreadable report or series: ") + e.what();
        }
    }
    if (!run.error.empty()) run.error += " (log: " + log.string() + ")";
    if (!terminal) {
        if (run.error.empty())
            std::fprintf(stderr, "breadshop balance: seed %u done (%d/%d)\n", child.seed, finished,
                         options.seeds);
        else
            std::fprintf(stderr, "breadshop balance: seed %u failed (%d/%d): %s\n", child.seed, finished,
                         options.seeds, run.error.c_str());
    }
}

void BalanceRunner::ShowProgress(bool force) {
    if (!terminal) return;
    double total = options.seeds * options.minutes * 60, done = 0;
    for (Child& child : children) {
        if (child.done) {
            done += options.minutes * 60;
            continue;
        }
        if (!child.process) continue;
        // Each series line is a simulated second done.
        std::ifstream in(RunFile(child.seed, ".series.jsonl"), std::ios::binary);
        if (in) {
            in.seekg(child.seriesRead);
            char buffer[8192];
            while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
                for (std::streamsize i = 0; i < in.gcount(); ++i) child.seconds += buffer[i] == '\n';
                child.seriesRead += in.gcount();
            }
        }
        done += static_cast<double>(child.seconds);
    }
    double share = total > 0 ? std::min(1.0, done / total) : 1.0;
    if (!force && share - lastDrawn < 0.005) return;
    lastDrawn = share;
    constexpr int kWidth = 30;
    int filled = static_cast<int>(share * kWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    int failedCount = 0;
    for (const Child& child : children) failedCount += child.done && !child.result.error.empty();
    std::string failures = failedCount ? ", " + std::to_string(failedCount) + " failed" : "";
    long elapsed = static_cast<long>(std::chrono::duration<double>(Clock::now() - started).count());
    std::fprintf(stderr, "\rbalance [%s] %3d%%  %d/%d runs%s  %ld:%02ld ", bar.c_str(),
                 static_cast<int>(share * 100), finished, options.seeds, failures.c_str(), elapsed / 60,
                 elapsed % 60);
    std::fflush(stderr);
}

std::vector<BalanceRun> BalanceRunner::Run() {
    children.clear();
    children.resize(static_cast<size_t>(options.seeds));
    for (size_t i = 0; i < children.size(); ++i) {
        children[i].seed = static_cast<unsigned>(i + 1);
        children[i].result.seed = children[i].seed;
    }
    started = Clock::now();
    size_t next = 0;
    int running = 0;
    while (finished < options.seeds) {
        while (running < options.jobs && next < children.size()) {
            Start(children[next]);
            if (!children[next].done) ++running;
            ++next;
        }
        bool reaped = false;
        for (Child& child : children) {
            if (child.done || !child.process) continue;
            if (std::optional<engine::ChildExit> exit = child.process->Wait(std::chrono::milliseconds(0))) {
                --running;
                Finish(child, *exit);
                reaped = true;
            }
        }
        ShowProgress(reaped);
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (terminal) {
        ShowProgress(true);
        std::fprintf(stderr, "\n");
        for (const Child& child : children)
            if (!child.result.error.empty())
                std::fprintf(stderr, "breadshop balance: seed %u failed: %s\n", child.seed,
                             child.result.error.c_str());
    }
    std::vector<BalanceRun> runs;
    for (Child& child : children) runs.push_back(std::move(child.result));
    return runs;
}

}  // namespace app
