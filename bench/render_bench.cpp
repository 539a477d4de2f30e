// Whole frames of the little shop at 1280 x 720 in a hidden window, CPU and GPU: the time runs
// until glFinish returns. Under Xvfb this measures Mesa's llvmpipe.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/window_platform.h"
#include "tests/window/little_shop.h"
#include "tests/window/little_shop_scene.h"
#include "tests/window/little_shop_ui.h"

namespace {

// The little shop's UI, drawn over the scene as the game draws its menus.
class LittleShopUi : public engine::UiOverlay {
public:
    explicit LittleShopUi(const engine::DrawList& frame) : frame(frame) {}
    void DrawOverlay(engine::UiPass& ui, glm::vec2 windowSize) override {
        fixtures::DrawLittleShopUi(ui, frame, glm::ivec2(windowSize));
    }

private:
    const engine::DrawList& frame;
};

// The shop as a scene, walked into the draw list every frame as the game does, then drawn
// with its UI; the timer stops when the GPU is done.
void ShopFrame(benchmark::State& state, int extraBanknotes, engine::MeshKind note = engine::MeshKind::Box) {
    engine::Log::SetEcho(false);
    engine::WindowPlatformOptions options;
    options.window.size = {1280, 720};
    options.window.hidden = true;
    options.drawUiModel = false;
    std::unique_ptr<engine::WindowPlatform> platform = engine::WindowPlatform::Open(options);
    engine::Log::SetEcho(true);
    if (platform == nullptr) {
        state.SkipWithError("no display for the renderer (run under scripts/with-display)");
        return;
    }
    engine::Scene scene;
    engine::DrawList& frame = platform->GetSceneRenderer().Frame();
    fixtures::BuildLittleShop(frame, platform->DrawableSize());
    fixtures::AddBanknoteField(frame, extraBanknotes, note);
    fixtures::BuildSceneFromList(scene, frame);
    LittleShopUi ui(frame);

    auto draw = [&] {
        platform->Draw(scene, 1.0f / 60.0f, &ui);
        platform->Finish();
        platform->Present();
    };
    for (int i = 0; i < 5; ++i) draw();
    for (auto _ : state) draw();

    const engine::RenderStats& stats = platform->GetRenderer().LastFrame();
    state.counters["instances"] = stats.instances;
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["msaa"] = platform->GetWindow().MsaaSamples();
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
