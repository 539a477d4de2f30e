// The shipped shop (assets/scenes/shop.json) in a hidden 1280 x 720 window: whole frames, game
// and drawing, CPU and GPU (the time runs until glFinish returns; under Xvfb that is Mesa's
// llvmpipe), with and without 5,000 banknotes lying in the piles; the time from starting the
// executable to its first drawn frame; and the memory the game holds while it plays.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/child_process.h"
#include "engine/io/scene_loader.h"
#include "engine/render/window_platform.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/screen.h"
#include "game/registry.h"
#include "game/systems/cash_generation_system.h"
#include "paid_shop.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Kilobytes of a "VmRSS:"-style line of /proc/self/status.
double StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::char_traits<char>::length(key));
    return 0;
}

struct ShopWindow {
    std::unique_ptr<engine::WindowPlatform> platform;
    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Scene> scene;

    ~ShopWindow() {
        scene.reset();
        platform.reset();
    }

    bool Open(benchmark::State& state) {
        engine::Log::SetEcho(false);
        engine::WindowPlatformOptions options;
        options.window.size = {1280, 720};
        options.window.hidden = true;
        platform = engine::WindowPlatform::Open(options);
        if (platform == nullptr) {
            engine::Log::SetEcho(true);
            state.SkipWithError("no display for the renderer (run under scripts/with-display)");
            return false;
        }
        game::RegisterGameTypes();
        prefs = engine::PrefsStore::InMemory();
        bench::PaidShop::Pay(*prefs);
        scene = std::make_unique<engine::Scene>(*prefs);
        engine::SceneLoader::LoadFile(*scene, bench::PaidShop::ScenePath());
        engine::Screen::Of(*scene).SetSize(glm::vec2(platform->DrawableSize()));
        engine::Log::SetEcho(true);
        return true;
    }

    // One frame of play as the window loop runs it: the game, the scene, its UI, then the GPU.
    void Frame() {
        scene->Frame(kFrame);
        platform->Draw(*scene, kFrame, nullptr);
        platform->Finish();
        platform->Present();
    }

    // Customers queue up and the first loaves come out before the measured frames.
    void Warm() {
        for (int i = 0; i < 240; ++i) Frame();
    }

    void Report(benchmark::State& state) {
        const engine::RenderStats& stats = platform->GetRenderer().LastFrame();
        state.counters["instances"] = stats.instances;
        state.counters["drawCalls"] = stats.drawCalls;
        state.counters["triangles"] = static_cast<double>(stats.triangles);
        state.counters["rssMB"] = StatusKb("VmRSS:") / 1024.0;
        state.counters["peakRssMB"] = StatusKb("VmHWM:") / 1024.0;
    }
};

void BM_ShopFrame(benchmark::State& state) {
    ShopWindow shop;
    if (!shop.Open(state)) return;
    shop.Warm();
    for (auto _ : state) shop.Frame();
    shop.Report(state);
}

// The notes lie in the shop's three piles, as a long unvisited run would leave them.
void BM_ShopFrameWith5000Banknotes(benchmark::State& state) {
    ShopWindow shop;
    if (!shop.Open(state)) return;
    shop.Warm();
    const char* piles[] = {"CounterCash", "TableA/Cash", "TableB/Cash"};
    const int perPile[] = {2000, 1500, 1500};
    for (int i = 0; i < 3; ++i) {
        auto* pile = shop.scene->Find(piles[i])->GetComponent<game::CashGenerationSystem>();
        if (pile == nullptr) {
            state.SkipWithError((std::string("no cash pile at ") + piles[i]).c_str());
            return;
        }
        pile->AddCashInStart(perPile[i]);
    }
    for (int i = 0; i < 10; ++i) shop.Frame();
    for (auto _ : state) shop.Frame();
    shop.Report(state);
}

// Runs the executable to its end; false if it could not start or failed. `peakKb` gets the
// most resident memory it held, read from its /proc status while it runs (its own high-water
// mark: the spawning process's memory is not counted).
bool RunApp(const std::vector<std::string>& arguments, long& peakKb) {
    std::vector<std::string> args = {BREADSHOP_APP};
    args.insert(args.end(), arguments.begin(), arguments.end());
    engine::ChildOptions quiet;
    quiet.output = "/dev/null";
    std::optional<engine::ChildProcess> app;
    try {
        app.emplace(args, quiet);
    } catch (const std::runtime_error&) {
        return false;
    }
    const std::string status = "/proc/" + std::to_string(app->Pid()) + "/status";
    for (;;) {
        std::ifstream in(status);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmHWM:", 0) == 0) peakKb = std::max(peakKb, std::atol(line.c_str() + 6));
        if (std::optional<engine::ChildExit> exit = app->Wait(std::chrono::milliseconds(2)))
            return exit->Succeeded();
    }
}

// From starting the executable to its first frame on screen: `--screenshot FILE --frames 1`
// draws one frame of the shop in a hidden window and writes it out. The first run, untimed,
// fills the file caches as a player's second start would find them.
void BM_StartToFirstFrame(benchmark::State& state) {
    const std::filesystem::path shot =
        std::filesystem::temp_directory_path() / ("breadshop-bench-" + std::to_string(::getpid()) + ".png");
    const std::vector<std::string> args = {"--memory", "--screenshot", shot.string(), "--frames", "1"};
    long peakKb = 0;
    if (!RunApp(args, peakKb)) {
        state.SkipWithError("breadshop --screenshot failed (no display? run under scripts/with-display)");
        return;
    }
    for (auto _ : state)
        if (!RunApp(args, peakKb)) {
            state.SkipWithError("breadshop --screenshot failed");
            break;
        }
    std::filesystem::remove(shot);
    state.counters["peakRssMB"] = static_cast<double>(peakKb) / 1024.0;
}

// The resident memory of the game playing the shop in its window for ten seconds: customers
// come in and queue, the machine fills its shelf.
void BM_PlayingResidentMemory(benchmark::State& state) {
    long peakKb = 0;
    for (auto _ : state)
        if (!RunApp({"--memory", "--seconds", "10", "--report", "/dev/null"}, peakKb)) {
            state.SkipWithError("breadshop did not play (no display? run under scripts/with-display)");
            return;
        }
    state.counters["peakRssMB"] = static_cast<double>(peakKb) / 1024.0;
}

BENCHMARK(BM_ShopFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ShopFrameWith5000Banknotes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PlayingResidentMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
