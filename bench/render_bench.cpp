// Whole frames of the little shop at 1280 x 720 in a hidden window, CPU and GPU: the time runs
// until glFinish returns. Under Xvfb this measures Mesa's llvmpipe.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window.h"
#include "tests/window/little_shop.h"
#include "tests/window/little_shop_scene.h"
#include "tests/window/little_shop_ui.h"

namespace {

// The shop as a scene, walked into the draw list every frame as the game does, then drawn
// with its UI; the timer stops when the GPU is done.
void ShopFrame(benchmark::State& state, int extraBanknotes, engine::MeshKind note = engine::MeshKind::Box) {
    engine::Log::SetEcho(false);
    engine::WindowOptions options;
    options.size = {1280, 720};
    options.hidden = true;
    std::unique_ptr<engine::Window> window = engine::Window::Open(options);
    engine::Log::SetEcho(true);
    if (window == nullptr) {
        state.SkipWithError("no display for the renderer (run under scripts/with-display)");
        return;
    }
    engine::Renderer renderer(*window);
    engine::UiPass ui(*window);
    engine::SceneRenderer sceneRenderer(renderer);
    engine::Scene scene;
    engine::DrawList& frame = sceneRenderer.Frame();
    fixtures::BuildLittleShop(frame, window->DrawableSize());
    fixtures::AddBanknoteField(frame, extraBanknotes, note);
    fixtures::BuildSceneFromList(scene, frame);

    auto draw = [&] {
        sceneRenderer.Draw(scene);
        ui.BeginFrame(1.0f / 60.0f);
        fixtures::DrawLittleShopUi(ui, frame, window->Size());
        ui.EndFrame();
        renderer.Finish();
        window->Swap();
    };
    for (int i = 0; i < 5; ++i) draw();
    for (auto _ : state) draw();

    state.counters["instances"] = renderer.LastFrame().instances;
    state.counters["drawCalls"] = renderer.LastFrame().drawCalls;
    state.counters["triangles"] = static_cast<double>(renderer.LastFrame().triangles);
    state.counters["msaa"] = window->MsaaSamples();
}

void BM_RenderShopFrame(benchmark::State& state) {
    ShopFrame(state, 0);
}
void BM_RenderShopFrameWith5000Banknotes(benchmark::State& state) {
    ShopFrame(state, 5000);
}
void BM_RenderShopFrameWith5000FlatBanknotes(benchmark::State& state) {
    ShopFrame(state, 5000, engine::MeshKind::Quad);
}

BENCHMARK(BM_RenderShopFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderShopFrameWith5000Banknotes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderShopFrameWith5000FlatBanknotes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
