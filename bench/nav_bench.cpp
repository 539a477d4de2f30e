// The crowd in a full shop: 40 people crossing a 30 x 30 m floor between shelves, tables and
// counters, turning back whenever they reach the far side. Goal: one update within 0.3 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"
#include "engine/nav/nav.h"

namespace {

using engine::NavAgentId;
using engine::NavBox;
using engine::NavWorld;

constexpr float Frame = 1.0f / 60.0f;
constexpr int AgentCount = 40;

struct Shop {
    std::vector<NavBox> floors;
    std::vector<NavBox> obstacles;
};

Shop CrowdedShop() {
    Shop shop;
    shop.floors.push_back({{0.0f, -0.05f, 0.0f}, {15.0f, 0.05f, 15.0f}, 0.0f, "floor"});
    // Four shelf rows across the middle, leaving aisles between and around them.
    for (int row = 0; row < 4; ++row) {
        const float z = -7.5f + 5.0f * static_cast<float>(row);
        shop.obstacles.push_back({{-4.0f, 1.0f, z}, {4.0f, 1.0f, 0.4f}, 0.0f, "shelf"});
        shop.obstacles.push_back({{6.0f, 1.0f, z}, {3.0f, 1.0f, 0.4f}, 0.0f, "shelf"});
    }
    // A counter, and tables turned every which way.
    shop.obstacles.push_back({{0.0f, 0.5f, 12.0f}, {5.0f, 0.5f, 0.5f}, 0.0f, "counter"});
    for (int i = 0; i < 6; ++i) {
        const float x = -10.0f + 4.0f * static_cast<float>(i);
        shop.obstacles.push_back(
            {{x, 0.4f, -12.0f}, {0.6f, 0.4f, 0.6f}, 0.3f * static_cast<float>(i), "table"});
    }
    return shop;
}

struct Walker {
    NavAgentId id;
    std::array<glm::vec3, 2> ends;
    int heading = 1;
};

// Half the crowd starts on the west wall and half on the east, each heading for the other side,
// so the two streams meet in the aisles.
std::vector<Walker> FillWithWalkers(NavWorld& world) {
    std::vector<Walker> walkers;
    for (int i = 0; i < AgentCount; ++i) {
        const float z = -13.0f + 26.0f * static_cast<float>(i / 2) / (AgentCount / 2 - 1);
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        Walker w;
        w.ends = {glm::vec3(13.0f * side, 0.0f, z), glm::vec3(-13.0f * side, 0.0f, -z)};
        w.id = world.AddAgent(w.ends[0]);
        world.SetDestination(w.id, w.ends[1]);
        walkers.push_back(w);
    }
    return walkers;
}

void TurnBackOnArrival(NavWorld& world, std::vector<Walker>& walkers) {
    for (Walker& w : walkers) {
        if (glm::distance(world.Position(w.id), w.ends[w.heading]) > 0.5f) continue;
        w.heading = 1 - w.heading;
        world.SetDestination(w.id, w.ends[w.heading]);
    }
}

void BuildCrowd(NavWorld& world, std::vector<Walker>& walkers) {
    engine::Log::SetEcho(false);
    const Shop shop = CrowdedShop();
    world.Build(shop.floors, shop.obstacles);
    walkers = FillWithWalkers(world);
    // Two seconds in, every path is planned and the streams are in the aisles.
    for (int i = 0; i < 120; ++i) world.Update(Frame);
}

void BM_CrowdUpdate(benchmark::State& state) {
    NavWorld world;
    std::vector<Walker> walkers;
    BuildCrowd(world, walkers);
    for (auto _ : state) {
        world.Update(Frame);
        TurnBackOnArrival(world, walkers);
    }
    state.SetLabel("40 agents, 30 x 30 m shop, goal 0.3 ms");
}
BENCHMARK(BM_CrowdUpdate)->Unit(benchmark::kMicrosecond);

// Workers give their destination again every frame; an unchanged one must cost next to nothing.
void BM_CrowdUpdateReissuingDestinations(benchmark::State& state) {
    NavWorld world;
    std::vector<Walker> walkers;
    BuildCrowd(world, walkers);
    for (auto _ : state) {
        for (const Walker& w : walkers) world.SetDestination(w.id, w.ends[w.heading]);
        world.Update(Frame);
        TurnBackOnArrival(world, walkers);
    }
}
BENCHMARK(BM_CrowdUpdateReissuingDestinations)->Unit(benchmark::kMicrosecond);

// The same crowd as scene objects: the crowd step plus every object following its agent.
void BM_SceneFrameWithCrowd(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::Scene scene;
    std::vector<engine::NavAgent*> agents;
    std::vector<std::array<glm::vec3, 2>> ends;
    {
        auto build = scene.Build();
        const Shop shop = CrowdedShop();
        for (const auto& [boxes, kind] : {std::pair{&shop.floors, engine::NavSurfaceKind::Floor},
                                          std::pair{&shop.obstacles, engine::NavSurfaceKind::Obstacle}}) {
            for (const NavBox& box : *boxes) {
                engine::GameObject& o = scene.CreateObject(box.name);
                o.transform().SetPosition(box.centre);
                o.transform().SetRotation(glm::angleAxis(box.yaw, engine::kUp));
                o.transform().SetLocalScale(box.halfExtents * 2.0f);
                o.AddComponent<engine::NavSurface>().kind = kind;
            }
        }
        NavWorld layout;
        for (const Walker& w : FillWithWalkers(layout)) {
            engine::GameObject& o = scene.CreateObject("Customer");
            o.transform().SetPosition(w.ends[0]);
            agents.push_back(&o.AddComponent<engine::NavAgent>());
            ends.push_back(w.ends);
        }
    }
    scene.NotifyLoaded();
    std::vector<int> heading(agents.size(), 1);
    auto turnBack = [&] {
        for (size_t i = 0; i < agents.size(); ++i) {
            if (glm::distance(agents[i]->transform().Position(), ends[i][heading[i]]) > 0.5f) continue;
            heading[i] = 1 - heading[i];
            agents[i]->SetDestination(ends[i][heading[i]]);
        }
    };
    for (size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination(ends[i][1]);
    engine::EngineLoop::RunFrames(scene, 120, Frame);
    for (auto _ : state) {
        scene.Frame(Frame);
        turnBack();
    }
}
BENCHMARK(BM_SceneFrameWithCrowd)->Unit(benchmark::kMicrosecond);

void BM_BuildShopNavmesh(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const Shop shop = CrowdedShop();
    NavWorld world;
    for (auto _ : state) benchmark::DoNotOptimize(world.Build(shop.floors, shop.obstacles));
}
BENCHMARK(BM_BuildShopNavmesh)->Unit(benchmark::kMillisecond);

}  // namespace
