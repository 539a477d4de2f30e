// Frame dispatch cost of the scene: the per-frame calls of many live components.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace {

class Ticker : public engine::Component {
public:
    void Update() override { ++updates; }
    void LateUpdate() override { ++lates; }
    long updates = 0;
    long lates = 0;
};

// Update + LateUpdate of 1,000 enabled components; the frame time is short enough that no fixed
// step runs, so only the dispatch is measured.
void BM_FrameDispatch1000(benchmark::State& state) {
    engine::Scene scene;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 1000; ++i) tickers.push_back(&scene.CreateObject("T").AddComponent<Ticker>());
    scene.GetTime().fixedDeltaTime = 1e9f;
    scene.Frame(0.001f);
    for (auto _ : state) scene.Frame(0.001f);
    benchmark::DoNotOptimize(tickers.front()->updates);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameDispatch1000);

}  // namespace
