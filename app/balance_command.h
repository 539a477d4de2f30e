#pragma once
// `breadshop balance`: seeded headless runs of the shop, gathered into DIR/balance.json and a
// page to read them, DIR/index.html, with the headline figures printed on standard output.
//
// The runs are played by the autoplay player (`sim --bot`, the profile --profile names). Exits 1
// when a run failed or the report cannot be written (after writing what it can); with --check,
// 3 when a run broke one of the shop's invariants (after writing the report); 0 otherwise,
// whether or not the figures meet their targets.
#include <filesystem>
#include <string>

namespace CLI {
class App;
}

namespace app {

class BalanceCommand {
public:
    // Registers the subcommand and its flags.
    explicit BalanceCommand(CLI::App& cli);

    bool Parsed() const;
    int Run();

private:
    CLI::App* command = nullptr;
    int seeds = 0;
    double minutes = 0;
    std::string profile = "expert";
    int jobs = 0;
    bool check = false;
    std::filesystem::path scene;
    std::filesystem::path out;
};

}  // namespace app
