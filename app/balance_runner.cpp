#include "app/balance_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", seconds);
    return text;
}

// Spawns `args` (no shell) reading nothing, with standard output and error going to `output`;
// throws naming the executable when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& output) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
    return pid;
}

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

bool BalanceRunner::SimHasBot(const std::filesystem::path& executable) {
    std::filesystem::path help =
        std::filesystem::temp_directory_path() / ("breadshop-sim-help-" + std::to_string(getpid()) + ".txt");
    bool has = false;
    try {
        pid_t pid = Spawn({executable.string(), "sim", "--help"}, help);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::ifstream in(help);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        has = WIFEXITED(status) && WEXITSTATUS(status) == 0 && text.find("--bot") != std::string::npos;
    } catch (const std::exception&) {
    }
    std::error_code ec;
    std::filesystem::remove(help, ec);
    return has;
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
    if (options.bot) {
        args.push_back("--bot");
        // The expert's runs are called as they always were.
        if (options.profile != "expert") args.push_back(options.profile);
    }
    if (options.check) args.push_back("--check");
    std::error_code ec;
    std::filesystem::remove(RunFile(child.seed, ".json"), ec);
    std::filesystem::remove(RunFile(child.seed, ".series.jsonl"), ec);
    try {
        child.pid = Spawn(args, RunFile(child.seed, ".log"));
    } catch (const std::exception& e) {
        child.result.error = e.what();
        child.done = true;
        ++finished;
    }
}

void BalanceRunner::Finish(Child& child, int status) {
    child.done = true;
    ++finished;
    BalanceRun& run = child.result;
    std::filesystem::path log = RunFile(child.seed, ".log");
    if (WIFSIGNALED(status)) {
        run.error = std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                    strsignal(WTERMSIG(status)) + ")";
    } else if (WEXITSTATUS(status) != 0 && !(options.check && WEXITSTATUS(status) == 3)) {
        std::string last = LastLine(log);
        run.error = "exit status " + std::to_string(WEXITSTATUS(status)) + (last.empty() ? "" : ": " + last);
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
        if (child.pid < 0) continue;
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
    children.assign(static_cast<size_t>(options.seeds), Child{});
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
            if (child.done || child.pid < 0) continue;
            int status = 0;
            pid_t got = waitpid(child.pid, &status, WNOHANG);
            if (got == child.pid) {
                --running;
                Finish(child, status);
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
