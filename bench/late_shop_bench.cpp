// The shipped shop late in a player's run, drawn in a hidden window with its HUD: every zone
// paid, ten workers, both cashiers and the washer hired, the drive-thru's cars queued; at a
// desktop's 1280 x 720 and a phone's upright 540 x 960, with and without 5,000 banknotes lying
// in the counter's pile. Each iteration is one frame as the window loop runs it (the game, the
// draw list, the scene's passes, the UI, then glFinish); the counters are the median and p95
// of each part over the measured frames, in milliseconds. Under Xvfb this measures Mesa's
// llvmpipe: pin it to one core with `LP_NUM_THREADS=1 taskset -c N`, and the wall time of a
// frame is all the CPU it took. With BREADSHOP_BENCH_SHOTS set to a folder, each benchmark
// writes its last frame there as a PNG, to set the looks of two builds side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/scene_loader.h"
#include "engine/render/window_platform.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/screen.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/managers/workers_manager.h"
#include "game/registry.h"
#include "game/systems/cash_generation_system.h"
#include "paid_shop.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWorkers = 10;
constexpr int kWarmFrames = 60;
constexpr int kMeasuredFrames = 300;

// The corner button the window game draws over the HUD on a touch screen.
class PauseButton : public engine::UiOverlay {
public:
    void DrawOverlay(engine::UiPass& ui, glm::vec2 windowSize) override {
        constexpr float kSize = 52.0f, kMargin = 14.0f;
        const engine::UiRect rect{{windowSize.x - kSize - kMargin, kMargin}, {kSize, kSize}};
        ui.Button("pause", rect, "II", {0.27f, 0.17f, 0.1f, 0.9f}, 24.0f);
    }
};

// The parts of a frame, each with its milliseconds of every measured frame.
enum Part { Game, List, Staging, Solid, Shadow, Blended, Ui, Gpu, Draw, Whole, PartCount };
constexpr std::array<const char*, PartCount> kPartNames = {"game",    "list", "staging", "solid", "shadow",
                                                           "blended", "ui",   "finish",  "draw",  "frame"};

struct LateShop {
    std::unique_ptr<engine::WindowPlatform> platform;
    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Scene> scene;
    PauseButton hud;

    ~LateShop() {
        scene.reset();
        platform.reset();
    }

    bool Open(benchmark::State& state, glm::ivec2 size) {
        engine::Log::SetEcho(false);
        engine::WindowPlatformOptions options;
        options.window.size = size;
        options.window.hidden = true;
        platform = engine::WindowPlatform::Open(options);
        if (platform == nullptr) {
            engine::Log::SetEcho(true);
            state.SkipWithError("no display for the renderer (run under scripts/with-display)");
            return false;
        }
        game::RegisterGameTypes();
        prefs = engine::PrefsStore::InMemory();
        prefs->SetInt("WorkersCount", kWorkers);
        prefs->SetInt("HasHelperDineIn", 1);
        prefs->SetInt("HasHelperDriveThru", 1);
        prefs->SetInt("HasHelper0", 1);
        bench::PaidShop::Pay(*prefs, true);
        scene = std::make_unique<engine::Scene>(*prefs);
        engine::SceneLoader::LoadFile(*scene, bench::PaidShop::ScenePath());
        bench::PaidShop::MakeRoomForWorkers(*scene, kWorkers);
        engine::Screen::Of(*scene).SetSize(glm::vec2(platform->DrawableSize()));
        // Played without drawing until the drive-thru's queue is full (at most 40 s): customers
        // seated, loaves on the shelves.
        auto& road = *game::DriveThruCustomerManager::Instance(*scene);
        for (int i = 0; i < 60 * 40 && static_cast<int>(road.cars.size()) < road.maxCarsAllowed; ++i)
            scene->Frame(kFrame);
        engine::Log::SetEcho(true);
        return true;
    }

    void Frame(std::array<double, PartCount>& ms) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        scene->Frame(kFrame);
        const Clock::time_point played = Clock::now();
        platform->Draw(*scene, kFrame, &hud);
        const Clock::time_point issued = Clock::now();
        platform->Finish();
        const Clock::time_point finished = Clock::now();
        platform->Present();
        auto between = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        const engine::DrawTimes& draw = platform->LastDrawTimes();
        const engine::RenderStats& stats = platform->GetRenderer().LastFrame();
        ms = {between(start, played),
              draw.listMs,
              stats.stagingMs,
              stats.solidMs,
              stats.shadowMs,
              stats.blendedMs,
              draw.uiMs,
              between(issued, finished),
              between(played, finished),
              between(start, finished)};
    }
};

void LateShopFrame(benchmark::State& state, glm::ivec2 size, int banknotes) {
    LateShop shop;
    if (!shop.Open(state, size)) return;
    if (banknotes > 0) {
        auto* pile = shop.scene->Find("CounterCash")->GetComponent<game::CashGenerationSystem>();
        if (pile == nullptr) {
            state.SkipWithError("no cash pile at CounterCash");
            return;
        }
        pile->AddCashInStart(banknotes);
    }
    std::array<double, PartCount> ms{};
    for (int i = 0; i < kWarmFrames; ++i) shop.Frame(ms);
    std::array<std::vector<double>, PartCount> parts;
    for (auto& part : parts) part.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        shop.Frame(ms);
        for (int p = 0; p < PartCount; ++p) parts[p].push_back(ms[p]);
    }
    for (int p = 0; p < PartCount; ++p) {
        std::vector<double>& times = parts[p];
        if (times.empty()) break;
        std::sort(times.begin(), times.end());
        state.counters[std::string(kPartNames[p]) + "_med"] = times[times.size() / 2];
        state.counters[std::string(kPartNames[p]) + "_p95"] = times[times.size() * 95 / 100];
    }
    if (const char* dir = std::getenv("BREADSHOP_BENCH_SHOTS"))
        shop.platform->Screenshot(std::string(dir) + "/" + "late_shop_" + std::to_string(size.x) + "x" +
                                  std::to_string(size.y) + "_" + std::to_string(banknotes) + "_notes.png");
    const engine::RenderStats& stats = shop.platform->GetRenderer().LastFrame();
    state.counters["instances"] = stats.instances;
    // Meshes wholly outside the view: a tall pile's top rises out of the frame.
    state.counters["culled"] = stats.culled;
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["workers"] =
        static_cast<double>(game::WorkersManager::Instance(*shop.scene)->curWorkers.size());
    state.counters["cars"] =
        static_cast<double>(game::DriveThruCustomerManager::Instance(*shop.scene)->cars.size());
}

void BM_LateShopFrame720p(benchmark::State& state) {
    LateShopFrame(state, {1280, 720}, 0);
}
void BM_LateShopFrame720pWith5000Banknotes(benchmark::State& state) {
    LateShopFrame(state, {1280, 720}, 5000);
}
void BM_LateShopFramePortrait(benchmark::State& state) {
    LateShopFrame(state, {540, 960}, 0);
}
void BM_LateShopFramePortraitWith5000Banknotes(benchmark::State& state) {
    LateShopFrame(state, {540, 960}, 5000);
}

BENCHMARK(BM_LateShopFrame720p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kMeasuredFrames);
BENCHMARK(BM_LateShopFrame720pWith5000Banknotes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kMeasuredFrames);
BENCHMARK(BM_LateShopFramePortrait)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kMeasuredFrames);
BENCHMARK(BM_LateShopFramePortraitWith5000Banknotes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kMeasuredFrames);

}  // namespace
