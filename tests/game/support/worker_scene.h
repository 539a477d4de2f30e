#pragma once
// A small shop for the worker tests, built in code on the dine-in scene's floor: the roster with
// its spawn points and worker template, and stations with job-board entries whose stand points
// lie inside their trigger boxes. Build inside a BuildScope (see CarryScene), then Run.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/ik_solver.h"
#include "engine/nav/nav_agent.h"
#include "game/enumerators/counter_type.h"
#include "game/enumerators/worker_state.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/counters/counter_handler_profile.h"
#include "game/profiles/counters/dine_in_counter_profile.h"
#include "game/profiles/counters/dish_counter.h"
#include "game/profiles/counters/trash_area_profile.h"
#include "game/systems/worker/worker_system.h"
#include "support/dine_in_scene.h"

namespace game::testing {

struct WorkerTuning {
    float moveSpeed = 4;
    float accuracy = 0.3f;
    float speedIncrement = 1;
    int32_t capacity = 3;
    std::vector<WorkerState> statesWhenNoContents{WorkerState::PickingBread};
    std::vector<WorkerState> statesWhenFood{WorkerState::DroppingOnDineInCounter};
};

// A station a worker loads from or drops onto, with its board entry.
struct Station {
    engine::GameObject* object = nullptr;
    StackingHandler* stack = nullptr;
    CounterHandlerProfile* entry = nullptr;
    StackingHandler* tray = nullptr;  // the dine-in counter's tray stack
};

class WorkerScene : public DineInScene {
protected:
    // The body of the shop's worker template: agent, kinematic body, trigger, carry stack,
    // hand-off trigger, animator, idle effect.
    engine::Prefab MakeWorkerTemplate(const WorkerTuning& t = {}) {
        engine::Scene& s = GetScene();
        engine::GameObject& body = s.CreateTemplate("Worker");
        auto& agent = body.AddComponent<engine::NavAgent>();
        agent.radius = 0.3f;
        body.AddComponent<engine::RigidBody>().isKinematic = true;
        auto& col = body.AddComponent<engine::Collider>();
        col.shape = engine::ShapeKind::Circle;
        col.radius = 0.3f;
        col.isTrigger = true;
        auto& anim = body.AddComponent<engine::Animator>();
        engine::GameObject& hold = s.CreateObject("StackPos", &body.transform());
        hold.transform().SetLocalPosition({0, 1, 0.5f});
        engine::GameObject& max = s.CreateObject("MaxText", &body.transform());
        engine::GameObject& idle = s.CreateObject("Idle", &body.transform());
        StackingSystem& carry = body.AddComponent<StackingSystem>();
        carry.isForAI = true;
        carry.stackingPos = &hold.transform();
        carry.maxText = &max;
        carry.capacity = t.capacity;
        carry.incrementAmount = 2;
        carry.offset = 0.3f;
        carry.offsetForPackage = 0.1f;
        carry.forwardOffsetForTray = 0.5f;
        carry.tweenDelay = 0.05f;
        carry.coroutineDelay = 0.1f;
        CollisionDetectionSystem& handOff = body.AddComponent<CollisionDetectionSystem>();
        handOff.isForHelper = true;
        handOff.playerStackingSystem = carry;
        WorkerSystem& w = body.AddComponent<WorkerSystem>();
        w.statesWhenNoContents = t.statesWhenNoContents;
        w.statesWhenFood = t.statesWhenFood;
        w.workerAnim = anim;
        w.agentSettings = agent;
        w.moveSpeed = t.moveSpeed;
        w.accuracy = t.accuracy;
        w.speedIncrement = t.speedIncrement;
        w.idleVfx = &idle;
        return engine::Prefab{body};
    }

    // Spawn points 2 m apart along x at z = -4.
    WorkersManager& MakeRoster(engine::Prefab worker, int32_t maxWorkers, int spawnPoints) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject("Roster");
        WorkersManager& m = o.AddComponent<WorkersManager>();
        m.workerPrefab = worker;
        m.maxWorkerAllowed = maxWorkers;
        for (int i = 0; i < spawnPoints; ++i)
            m.spawnPositions.emplace_back(
                &MakePoint("Spawn" + std::to_string(i), {2.0f * static_cast<float>(i), 0, -4}));
        return m;
    }

    // A trigger box with its board entry; the stand point is the box's centre on the floor.
    CounterHandlerProfile& AddEntry(engine::GameObject& station, CounterType type, StackingHandler& stack) {
        AddTrigger(station, {1.6f, 1, 1.6f});
        engine::GameObject& stand = GetScene().CreateObject(station.Name() + "Stand", &station.transform());
        CounterHandlerProfile& entry = station.AddComponent<CounterHandlerProfile>();
        entry.counterType = type;
        entry.pivotPos = &stand.transform();
        entry.stackingHandler = stack;
        return entry;
    }

    // A station carriers load from (a machine's output, the clean shelf): a DishCounter.
    Station MakePickStation(const std::string& name, glm::vec3 at, CounterType type, PlayerContents kind,
                            int items) {
        Station st;
        st.object = &GetScene().CreateObject(name);
        st.object->transform().SetPosition(at);
        st.stack = &MakeStation(name + "Stack", kind, 0);
        st.stack->transform().SetParent(&st.object->transform(), false);
        st.stack->transform().SetLocalPosition({0, 1, 0.9f});
        Stock(*st.stack, items);
        DishCounter& dish = st.object->AddComponent<DishCounter>();
        dish.toDrop = false;
        dish.stack = *st.stack;
        st.entry = &AddEntry(*st.object, type, *st.stack);
        return st;
    }

    // The dine-in counter's drop side: bread onto its food stack, trays onto its tray stack.
    Station MakeDropCounter(glm::vec3 at) {
        Station st;
        st.object = &GetScene().CreateObject("DineInCounter");
        st.object->transform().SetPosition(at);
        DineInCounterProfile& drops = st.object->AddComponent<DineInCounterProfile>();
        drops.stackingHandlerFood = MakeStation("CounterFood", PlayerContents::Food, 0);
        drops.stackingHandlerTray = MakeStation("CounterTray", PlayerContents::Tray, 0);
        st.stack = drops.stackingHandlerFood.Get();
        st.tray = drops.stackingHandlerTray.Get();
        st.entry = &AddEntry(*st.object, CounterType::DineInCounter, *st.stack);
        return st;
    }

    // The sink's drop area for dirty trays.
    Station MakeTrashArea(glm::vec3 at) {
        Station st;
        st.object = &GetScene().CreateObject("DropArea");
        st.object->transform().SetPosition(at);
        st.stack = &MakeStation("SinkDirty", PlayerContents::DirtyTray, 0);
        st.object->AddComponent<TrashAreaProfile>().stackingHandler = *st.stack;
        st.entry = &AddEntry(*st.object, CounterType::DirtyCounter, *st.stack);
        return st;
    }

    static WorkerSystem& Worker(WorkersManager& roster, size_t k) { return *roster.curWorkers.at(k); }
    static StackingSystem& Carry(WorkerSystem& w) { return *w.stackingSystem; }
    static bool TriggerOn(WorkerSystem& w) { return w.workerCol->IsEnabled(); }
    static float MoveBlend(WorkerSystem& w) { return w.workerAnim->GetFloat(WorkerSystem::Move); }
};

}  // namespace game::testing
