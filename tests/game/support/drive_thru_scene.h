#pragma once
// The drive-thru fixture (tests/data/scenes/drive_thru.json) loaded on an in-memory store, with
// the road's cars, counter and pile at hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/scene_loader.h"
#include "game/managers/drive_thru_customer_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/car_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "support/game_fixture.h"

namespace game::testing {

// Counts raises of OnDriveThurCustomerServed for as long as it lives.
class CarServeCounter {
public:
    explicit CarServeCounter(engine::Scene& scene) : events(ShopEvents::Of(scene)) {
        events.OnDriveThurCustomerServed.Subscribe(this, &CarServeCounter::Note);
    }
    ~CarServeCounter() { events.OnDriveThurCustomerServed.Unsubscribe(this, &CarServeCounter::Note); }
    CarServeCounter(const CarServeCounter&) = delete;
    CarServeCounter& operator=(const CarServeCounter&) = delete;
    int count = 0;

private:
    void Note() { ++count; }
    ShopEvents& events;
};

class DriveThruScene : public GameFixture {
protected:
    // `open`: the drive-thru counter has been built. `oven`: bread is baked onto its shelf.
    void Load(bool open = true, bool oven = false) {
        if (open) prefs->SetInt("HasCounterDriveThru", 1);
        engine::SceneLoader::LoadFile(NewScene(),
                                      std::string(BREADSHOP_TEST_DATA) + "/scenes/drive_thru.json");
        manager = Find("Managers").GetComponent<DriveThruCustomerManager>();
        counter = Find("DriveThru").GetComponent<ReceptionProfile>();
        shelf = Find("DriveThru/FoodStack").GetComponent<StackingHandler>();
        pile = Find("WindowCash").GetComponent<CashGenerationSystem>();
        ASSERT_TRUE(manager && counter && shelf && pile);
        if (!oven) Find("Oven").SetActive(false);
    }

    engine::GameObject& Find(std::string_view path) {
        engine::GameObject* o = scene->Find(path);
        if (!o) throw std::runtime_error("drive-thru fixture has no object " + std::string(path));
        return *o;
    }
    glm::vec3 Spot(std::string_view path) { return Find(path).transform().Position(); }

    // Every car made so far, in the order they were made; released and removed ones included
    // until their removal.
    std::vector<CarProfile*> Cars() { return scene->FindObjectsOfType<CarProfile>(true); }
    CarProfile* Front() { return manager->FrontCar(); }
    static bool Waiting(const CarProfile* c) {
        return c && c->curState == CustomerState::IsWaitingToBeServed && c->hasReached && !c->isServed;
    }

    void Stock(StackingHandler& stack, int items) {
        for (int i = 0; i < items; ++i)
            stack.AddToStack(scene->CreateObject("Loaf" + std::to_string(loaves++)));
    }

    void Run(double seconds) { engine::EngineLoop::RunSeconds(*scene, seconds); }
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        long frames = static_cast<long>(maxSeconds / engine::EngineLoop::kDefaultFrameTime) + 1;
        for (long i = 0; i < frames; ++i) {
            if (done()) return true;
            engine::EngineLoop::RunFrames(*scene, 1);
        }
        return done();
    }
    // Until the road is full and every listed car stands still: the queue has closed up.
    bool RunUntilQueued(double maxSeconds = 15) {
        return RunUntil(
            [&] {
                if (static_cast<int>(manager->cars.size()) < manager->maxCarsAllowed) return false;
                for (auto& car : manager->cars)
                    if (!car || car->curSpeed != 0) return false;
                return Waiting(Front());
            },
            maxSeconds);
    }

    DriveThruCustomerManager* manager = nullptr;
    ReceptionProfile* counter = nullptr;
    StackingHandler* shelf = nullptr;
    CashGenerationSystem* pile = nullptr;
    int loaves = 0;
};

}  // namespace game::testing
