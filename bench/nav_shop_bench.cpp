// The navmesh of the shipped shop (assets/scenes/shop.json), headless: a full bake, and a station
// shown or hidden during play. A station's obstacle switched on or off must cost at most 1 ms of
// the frame that sees it; the frame with the change is measured against a frame without one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/scene_loader.h"
#include "engine/nav/nav.h"
#include "engine/store/prefs_store.h"
#include "game/registry.h"
#include "paid_shop.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct HeadlessShop {
    std::unique_ptr<engine::PrefsStore> prefs = engine::PrefsStore::InMemory();
    std::unique_ptr<engine::Scene> scene;

    HeadlessShop() {
        engine::Log::SetEcho(false);
        game::RegisterGameTypes();
        bench::PaidShop::Pay(*prefs);
        scene = std::make_unique<engine::Scene>(*prefs);
        engine::SceneLoader::LoadFile(*scene, bench::PaidShop::ScenePath());
        // Customers walk in and the first loaves come out before the measured frames.
        for (int i = 0; i < 240; ++i) scene->Frame(kFrame);
    }
    ~HeadlessShop() { engine::Log::SetEcho(true); }

    engine::NavSystem& Nav() { return scene->System<engine::NavSystem>(); }

    // Re-bakes with tiles of the given size, in cells.
    void UseTiles(int tileCells) {
        engine::NavBuildSettings settings = Nav().BuildSettings();
        settings.tileCells = tileCells;
        Nav().SetBuildSettings(settings);
        Nav().Rebuild();
    }
};

void BM_ShopNavmeshFullBake(benchmark::State& state) {
    HeadlessShop shop;
    shop.UseTiles(static_cast<int>(state.range(0)));
    engine::NavSystem& nav = shop.Nav();
    for (auto _ : state) {
        // New settings make the next bake start from nothing.
        nav.SetBuildSettings(nav.BuildSettings());
        nav.Rebuild();
    }
    state.counters["tiles"] = nav.World().MeshStats().tiles;
}
BENCHMARK(BM_ShopNavmeshFullBake)
    ->ArgName("tileCells")
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);

// A headless frame of the shop with nothing shown or hidden: the baseline of the next one.
void BM_ShopHeadlessFrame(benchmark::State& state) {
    HeadlessShop shop;
    for (auto _ : state) shop.scene->Frame(kFrame);
}
BENCHMARK(BM_ShopHeadlessFrame)->Unit(benchmark::kMicrosecond);

// Every frame the sink's block (its collider and navmesh obstacle) is hidden or shown again, as
// an unlock shows a station; the frame carries the navmesh change and the agents' re-planning.
void BM_ShopFrameShowingOrHidingAStation(benchmark::State& state) {
    HeadlessShop shop;
    shop.UseTiles(static_cast<int>(state.range(0)));
    engine::GameObject* block = shop.scene->Find("Sink/Block");
    if (block == nullptr) {
        state.SkipWithError("shop.json has no Sink/Block");
        return;
    }
    const int buildsBefore = shop.Nav().World().MeshStats().tileBuilds;
    for (auto _ : state) {
        block->SetActive(!block->ActiveSelf());
        shop.scene->Frame(kFrame);
    }
    state.SetLabel("goal: at most 1 ms over BM_ShopHeadlessFrame");
    state.counters["tileBuilds/frame"] =
        static_cast<double>(shop.Nav().World().MeshStats().tileBuilds - buildsBefore) /
        static_cast<double>(state.iterations());
    block->SetActive(true);
}
BENCHMARK(BM_ShopFrameShowingOrHidingAStation)
    ->ArgName("tileCells")
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
