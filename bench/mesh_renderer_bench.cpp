// The scene walk alone: live mesh renderers into the draw list, no drawing.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/mesh_renderer_system.h"

namespace {

void BM_CollectMeshRenderers(benchmark::State& state) {
    engine::Scene scene;
    const auto count = static_cast<int>(state.range(0));
    {
        auto build = scene.Build();
        engine::GameObject& pile = scene.CreateObject("Pile");
        for (int i = 0; i < count; ++i) {
            engine::GameObject& note = scene.CreateObject("Note", &pile.transform());
            note.transform().SetLocalPosition({(i % 2) * 0.4f, (i / 8) * 0.05f, ((i / 2) % 4) * 0.24f});
            engine::MeshRenderer& r = note.AddComponent<engine::MeshRenderer>();
            r.size = {0.36f, 0.04f, 0.2f};
            r.colour = {0.36f, 0.74f, 0.33f, 1.0f};
        }
    }
    engine::DrawList list;
    for (auto _ : state) {
        // Moving the pile makes every world matrix stale, as a carried stack does.
        scene.Find("Pile")->transform().SetLocalPosition(
            {0.0f, 0.0f, static_cast<float>(state.iterations() % 7)});
        engine::MeshRendererSystem::Of(scene).Collect(list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_CollectMeshRenderers)->Arg(300)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
