#pragma once
// Carriers and station stacks built in code, for the carrying tests. Build them inside a
// BuildScope so every field is set before the components wake.
#include <string>

#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/enumerators/player_contents.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/stacking_system.h"
#include "game/systems/worker/worker_hand_back.h"
#include "support/game_fixture.h"

namespace game::testing {

// Stands in for the worker's state machine: counts the hand-backs and when they came.
class HandBackRecorder : public WorkerHandBack {
public:
    int calls = 0;
    double lastTime = -1;
    void SetStateToDefault() override {
        ++calls;
        lastTime = FrameTime().time;
    }
};

class CarryScene : public GameFixture {
protected:
    // A station stack on its own pivot; `items` items put on it the way machines do.
    StackingHandler& MakeStation(const std::string& name, PlayerContents kind, int items,
                                 float yOffset = 0.2f) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject(name);
        engine::GameObject& pivot = s.CreateObject(name + "Pivot", &o.transform());
        StackingHandler& stack = o.AddComponent<StackingHandler>();
        stack.contents = kind;
        stack.stackPivot = &pivot.transform();
        stack.yOffset = yOffset;
        stack.jumpPower = 0.5f;
        stack.tweenDelay = 0.05f;
        for (int i = 0; i < items; ++i) stack.AddToStack(MakeItem(name + "Item" + std::to_string(i)));
        return stack;
    }

    engine::GameObject& MakeItem(const std::string& name) { return GetScene().CreateObject(name); }

    // The player's stack (worker = false) or a worker's with a recorder for its hand-backs.
    StackingSystem& MakeCarrier(const std::string& name, bool worker, int32_t capacity) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject(name);
        engine::GameObject& pos = s.CreateObject(name + "StackPos", &o.transform());
        engine::GameObject& max = s.CreateObject(name + "Max", &o.transform());
        StackingSystem& carrier = o.AddComponent<StackingSystem>();
        if (worker) carrier.workerSystem = &o.AddComponent<HandBackRecorder>();
        carrier.isForAI = worker;
        carrier.stackingPos = &pos.transform();
        carrier.maxText = &max;
        carrier.capacity = capacity;
        carrier.incrementAmount = 2;
        carrier.offset = 0.3f;
        carrier.offsetForPackage = 0.1f;
        carrier.forwardOffsetForTray = 0.5f;
        carrier.tweenDelay = 0.05f;
        carrier.coroutineDelay = 0.1f;
        return carrier;
    }

    static HandBackRecorder& HandBacks(StackingSystem& worker) {
        return *worker.gameObject().GetComponent<HandBackRecorder>();
    }
    static bool MaxShown(const StackingSystem& carrier) { return carrier.maxText->ActiveSelf(); }

    double Now() { return GetScene().GetTime().time; }
    void Run(double seconds) { engine::EngineLoop::RunSeconds(GetScene(), seconds); }
};

}  // namespace game::testing
