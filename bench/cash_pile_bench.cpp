// Frame cost of a cash pile holding 5,000 banknotes: left lying, and with the player standing on
// it while every collected note is put back.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/prefs_store.h"
#include "game/managers/cash_manager.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"

namespace {

constexpr int kNotes = 5000;
constexpr float kFrame = 1.0f / 60.0f;

// Both benchmarks build their own copy, so no notes or money carry over between them. prefs is
// declared before scene because the scene is constructed from it and must be destroyed first. The
// raw pointers refer to objects created in scene, so they are of use only while this struct lives.
struct PileScene {
    std::unique_ptr<engine::PrefsStore> prefs = engine::PrefsStore::InMemory();
    engine::Scene scene{*prefs};
    game::CashGenerationSystem* pile = nullptr;
    game::CashManager* wallet = nullptr;
    engine::GameObject* player = nullptr;

    PileScene() {
        auto build = scene.Build();
        engine::GameObject& note = scene.CreateTemplate("Banknote");
        wallet = &scene.CreateObject("Wallet").AddComponent<game::CashManager>();
        engine::GameObject& o = scene.CreateObject("Pile");
        auto& trigger = o.AddComponent<engine::Collider>();
        trigger.size = {3, 1, 3};
        trigger.isTrigger = true;
        engine::GameObject& stackPos = scene.CreateObject("StackPos", &o.transform());
        engine::GameObject& spawn = scene.CreateObject("Spawn", &o.transform());
        pile = &o.AddComponent<game::CashGenerationSystem>();
        pile->cashPrefab = engine::Prefab{&note};
        pile->cashStackPos = &stackPos.transform();
        pile->spawnPos = &spawn.transform();
        // One note per pick-up matches the single note that the collecting benchmark puts back
        // each frame.
        pile->cashPerPickUp = 1;
        pile->tweenDelay = 0.1f;
        pile->jumpPower = 0.5f;
        pile->xOffset = 0.3f;
        pile->maxXVal = 1.2f;
        pile->zOffset = 0.6f;
        pile->maxZVal = 1.8f;
        pile->yOffset = 0.05f;

        player = &scene.CreateObject("Player");
        // Ten units along x, with a body radius of 0.4, the player reaches in only to x = 9.6, far
        // outside the 3-unit-wide trigger around the origin. The lying case depends on this
        // distance.
        player->transform().SetPosition({10, 0, 0});
        auto& rb = player->AddComponent<engine::RigidBody>();
        auto& body = player->AddComponent<engine::Collider>();
        body.shape = engine::ShapeKind::Circle;
        body.radius = 0.4f;
        player->AddComponent<game::PlayerMovement>().rb = rb;
    }
};

void BM_CashPileFrame5000Lying(benchmark::State& state) {
    PileScene s;
    s.pile->AddCashInStart(kNotes);
    // Runs once untimed, so that work done only on the first frame stays out of the measurement.
    s.scene.Frame(kFrame);
    for (auto _ : state) s.scene.Frame(kFrame);
    benchmark::DoNotOptimize(s.pile->cashMade.size());
}
BENCHMARK(BM_CashPileFrame5000Lying);

// One note flies to the player each frame and one comes back without flight, so the pile stays
// near 5,000 and the pool serves every note.
void BM_CashPileFrame5000Collecting(benchmark::State& state) {
    PileScene s;
    s.pile->AddCashInStart(kNotes);
    s.player->transform().SetPosition({0, 0, 0});
    // 30 frames of 1/60 s give half a second of warm-up, five times the 0.1 s tweenDelay, so
    // collecting is under way before timing starts.
    for (int i = 0; i < 30; ++i) {
        s.scene.Frame(kFrame);
        s.pile->AddCashInStart(1);
    }
    for (auto _ : state) {
        s.scene.Frame(kFrame);
        // Sits inside the timed loop, so the cost of putting the note back is part of the result.
        s.pile->AddCashInStart(1);
    }
    // Without this check, a player that never touched the pile would yield a plausible time for
    // the wrong workload. The total includes notes taken during warm-up.
    if (s.wallet->totalCash <= 0) state.SkipWithError("the player collected nothing");
    benchmark::DoNotOptimize(s.wallet->totalCash);
}
BENCHMARK(BM_CashPileFrame5000Collecting);

}  // namespace
