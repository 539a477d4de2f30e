// Whole frames of the little shop at 1280 x 720 in a hidden window, CPU and GPU: the time runs
// until glFinish returns. Under Xvfb this measures Mesa's llvmpipe.
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window.h"
#include "tests/window/little_shop.h"
#include "tests/window/little_shop_ui.h"

namespace {

void ShopFrame(benchmark::State& state, int extraBanknotes, int msaaSamples) {
    engine::Log::SetEcho(false);
    engine::WindowOptions options;
    options.size = {1280, 720};
    options.hidden = true;
    options.msaaSamples = msaaSamples;
    std::unique_ptr<engine::Window> window = engine::Window::Open(options);
    engine::Log::SetEcho(true);
    if (window == nullptr) {
        state.SkipWithError("no display for the renderer (run under scripts/with-display)");
        return;
    }
    engine::Renderer renderer(*window);
    engine::UiPass ui(*window);
    engine::DrawList list;
    const glm::ivec2 pixels = window->DrawableSize();

    auto frame = [&] {
        fixtures::BuildLittleShop(list, pixels);
        fixtures::AddBanknoteField(list, extraBanknotes);
        renderer.Draw(list);
        ui.BeginFrame(1.0f / 60.0f);
        fixtures::DrawLittleShopUi(ui, list, window->Size());
        ui.EndFrame();
        renderer.Finish();
        window->Swap();
    };
    for (int i = 0; i < 5; ++i) frame();
    for (auto _ : state) frame();

    state.counters["instances"] = renderer.LastFrame().instances;
    state.counters["drawCalls"] = renderer.LastFrame().drawCalls;
    state.counters["msaa"] = window->MsaaSamples();
}

void BM_RenderShopFrame(benchmark::State& state) { ShopFrame(state, 0, 0); }
void BM_RenderShopFrameWith5000Banknotes(benchmark::State& state) { ShopFrame(state, 5000, 0); }

BENCHMARK(BM_RenderShopFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderShopFrameWith5000Banknotes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
