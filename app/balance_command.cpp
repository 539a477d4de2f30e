#include "app/balance_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/balance_page.h"
#include "app/balance_report.h"
#include "app/balance_runner.h"
#include "app/session.h"
#include "engine/io/json_reader.h"

namespace app {

namespace {
// Tests the stream once, after close, because the last buffered bytes are written there. A failed
// open or write leaves the stream in a failed state too, so the one test covers all three.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    if (file) return true;
    std::fprintf(stderr, "breadshop balance: cannot write %s\n", path.c_str());
    return false;
}
}  // namespace

BalanceCommand::BalanceCommand(CLI::App& cli) {
    command = cli.add_subcommand("balance",
                                 "Seeded headless runs of the shop: DIR/balance.json and DIR/index.html");
    command->add_option("--seeds", seeds, "Runs to make, with seeds 1 to N")
        ->required()
        ->check(CLI::Range(1, 10000));
    command->add_option("--minutes", minutes, "Simulated minutes a run")
        ->required()
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                try {
                    size_t used = 0;
                    double v = std::stod(text, &used);
                    if (used == text.size() && v > 0 && v <= 10000) return {};
                } catch (const std::exception&) {
                }
                return "expected a number of minutes above 0 (at most 10000), got \"" + text + "\"";
            },
            "MINUTES"));
    unsigned cores = std::thread::hardware_concurrency();
    jobs = cores > 0 ? static_cast<int>(cores) : 1;
    command->add_option("--jobs", jobs, "Runs at once (default: the number of cores)")
        ->check(CLI::Range(1, 1024));
    command
        ->add_option("--profile", profile,
                     "The autoplay profile that plays every run: expert (the default), casual, monkey, or "
                     "both (expert and casual, side by side)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (text == "expert" || text == "casual" || text == "monkey" || text == "both") return {};
                return "expected expert, casual, monkey or both, got \"" + text + "\"";
            },
            "PROFILE"));
    scene = Session::DefaultScenePath();
    command->add_option("--scene", scene, "Scene file to play")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                const std::string problem = engine::TextFileProblem(text);
                return problem.empty() ? problem : "cannot read the scene \"" + text + "\": " + problem;
            },
            "FILE"));
    command->add_flag("--check", check,
                      "Check the shop's invariants in every run; name the seeds that broke one and the "
                      "command that plays each again");
    // An empty folder would be wherever the command was started.
    command->add_option("--out", out, "Folder for balance.json, index.html and the runs' files")
        ->required()
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                return text.empty() ? "expected a folder, got an empty one" : "";
            },
            "DIR"));
}

bool BalanceCommand::Parsed() const {
    return command->parsed();
}

int BalanceCommand::Run() {
    std::error_code ec;
    std::filesystem::path runsDir = out / "runs";
    std::filesystem::create_directories(runsDir, ec);
    if (ec) {
        std::fprintf(stderr, "breadshop balance: cannot make the folder %s: %s\n", runsDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    nlohmann::json sceneFile;
    try {
        // Scene files carry comments.
        sceneFile = nlohmann::json::parse(std::ifstream(scene), nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "breadshop balance: %s is not a scene: %s\n", scene.c_str(), e.what());
        return 1;
    }

    BalanceRunOptions options;
    options.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "breadshop balance: cannot find this executable: %s\n", ec.message().c_str());
        return 1;
    }
    options.scene = std::filesystem::absolute(scene);
    options.runsDir = runsDir;
    options.seeds = seeds;
    options.minutes = minutes;
    options.jobs = jobs;
    options.check = check;

    // Both: the expert's runs and the casual player's, each in a folder of its own, one report
    // that shows them side by side.
    const bool both = profile == "both";
    const std::vector<std::string> profiles =
        both ? std::vector<std::string>{"expert", "casual"} : std::vector<std::string>{profile};
    std::vector<nlohmann::json> docs;
    std::string text;
    size_t failed = 0;
    size_t brokenSeeds = 0;
    long brokenCount = 0;
    for (const std::string& name : profiles) {
        options.profile = name;
        options.runsDir = both ? runsDir / name : runsDir;
        std::filesystem::create_directories(options.runsDir, ec);
        std::vector<BalanceRun> runs = BalanceRunner(options).Run();
        BalanceSetup setup;
        setup.seeds = seeds;
        setup.minutes = minutes;
        setup.bot = true;
        setup.profile = name;
        setup.check = check;
        setup.zonesToUnlock = BalanceReport::CountUnlockZones(sceneFile);
        setup.scene = options.scene.string();
        BalanceReport report(setup, runs);
        if (both) text += "profile " + name + "\n";
        text += report.HeadlineText();
        failed += report.Json()["failedRuns"].size();
        if (check) {
            brokenSeeds += report.Json()["invariants"]["seeds"].size();
            brokenCount += report.Json()["invariants"]["count"].get<long>();
        }
        docs.push_back(report.Json());
    }
    nlohmann::json written;
    if (both) {
        written = {{"seeds", seeds},
                   {"minutes", minutes},
                   {"scene", options.scene.string()},
                   {"profiles", profiles},
                   {"byProfile", nlohmann::json::object()}};
        for (size_t i = 0; i < profiles.size(); ++i) written["byProfile"][profiles[i]] = std::move(docs[i]);
    } else {
        written = std::move(docs.front());
    }
    const bool wrote = WriteFile(out / "balance.json", written.dump(1) + "\n") &&
                       WriteFile(out / "index.html",
                                 both ? BalancePage::RenderProfiles(written) : BalancePage::Render(written));
    std::cout << text;
    if (wrote) std::cout << "report: " << (out / "index.html").string() << "\n";
    const int runsMade = seeds * static_cast<int>(profiles.size());
    if (failed) std::fprintf(stderr, "breadshop balance: %zu of %d runs failed\n", failed, runsMade);
    if (!wrote || failed) return 1;
    if (check) {
        std::printf("invariants: %ld broken in %zu of %d runs\n", brokenCount, brokenSeeds, runsMade);
        if (brokenSeeds) return 3;
    }
    return 0;
}

}  // namespace app
