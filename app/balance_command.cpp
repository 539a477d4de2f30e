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
                     "The autoplay profile that plays every run: expert (the default) or monkey")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (text == "expert" || text == "monkey") return {};
                if (text == "casual" || text == "both")
                    return "the casual player is not built yet; use expert or monkey";
                return "expected expert or monkey, got \"" + text + "\"";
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
    options.profile = profile;

    std::vector<BalanceRun> runs = BalanceRunner(options).Run();

    BalanceSetup setup;
    setup.seeds = seeds;
    setup.minutes = minutes;
    setup.bot = true;
    setup.profile = profile;
    setup.check = check;
    setup.zonesToUnlock = BalanceReport::CountUnlockZones(sceneFile);
    setup.scene = options.scene.string();
    BalanceReport report(setup, runs);
    bool written = WriteFile(out / "balance.json", report.Json().dump(1) + "\n") &&
                   WriteFile(out / "index.html", BalancePage::Render(report.Json()));
    std::cout << report.HeadlineText();
    if (written) std::cout << "report: " << (out / "index.html").string() << "\n";
    size_t failed = report.Json()["failedRuns"].size();
    if (failed) std::fprintf(stderr, "breadshop balance: %zu of %d runs failed\n", failed, seeds);
    if (!written || failed) return 1;
    if (check) {
        const nlohmann::json& found = report.Json()["invariants"];
        std::printf("invariants: %ld broken in %zu of %d runs\n", found["count"].get<long>(),
                    found["seeds"].size(), seeds);
        if (!found["seeds"].empty()) return 3;
    }
    return 0;
}

}  // namespace app
