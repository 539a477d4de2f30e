// Tween update cost: one frame of a scene whose only work is its running tweens.
#include <benchmark/benchmark.h>

#include "engine/core/scene.h"
#include "engine/tween/tweens.h"

namespace {

using engine::Ease;
using engine::LoopType;

// A third each of hops, world moves and scale pulses, looping so they never finish; durations
// differ so the tweens are not in step.
void MakeRunningTweens(engine::Scene& scene, int count) {
    engine::Tweens& tweens = engine::Tweens::Of(scene);
    for (int i = 0; i < count; ++i) {
        engine::Transform& t = scene.CreateObject("Item" + std::to_string(i)).transform();
        const float duration = 0.2f + 0.01f * static_cast<float>(i % 50);
        switch (i % 3) {
            case 0:
                tweens.LocalJump(t, {1, 0.5f, 2}, 1.0f, 1 + i % 2, duration)
                    .SetEase(Ease::Linear)
                    .SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                tweens.Move(t, {-3, 0, 4}, duration).SetLoops(-1, LoopType::Restart);
                break;
            default:
                tweens.Scale(t, 1.2f, duration).SetEase(Ease::InBack).SetLoops(-1, LoopType::Yoyo);
                break;
        }
    }
}

void BM_TweensFrame(benchmark::State& state) {
    engine::Scene scene;
    MakeRunningTweens(scene, static_cast<int>(state.range(0)));
    scene.Frame(1.0f / 60);  // every tween takes its start value
    for (auto _ : state) scene.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["running"] = engine::Tweens::Of(scene).ActiveCount();
}
BENCHMARK(BM_TweensFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

// Steady churn of short tweens on a warmed pool: each frame lands 500 zero-length snaps and
// starts as many, the way stacks snap items into place.
void BM_TweensChurn(benchmark::State& state) {
    engine::Scene scene;
    engine::Tweens& tweens = engine::Tweens::Of(scene);
    std::vector<engine::Transform*> items;
    for (int i = 0; i < 500; ++i) items.push_back(&scene.CreateObject("Item").transform());
    int landed = 0;
    for (auto _ : state) {
        for (engine::Transform* t : items)
            tweens.LocalRotate(*t, {0, 0, 0}, 0).OnComplete([&landed] { ++landed; });
        scene.Frame(1.0f / 60);
    }
    benchmark::DoNotOptimize(landed);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_TweensChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
