#pragma once
// A small dine-in shop built in code: a navmesh floor, a customer template, the dine-in manager
// with its queue, tables of seats, a serving counter with its stacks and cash pile, and carrier
// bodies whose hand-off triggers meet stations through physics. Build inside a BuildScope (see
// CarryScene), then Run.
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/ik_solver.h"
#include "engine/fx/particle_effect.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/counters/dine_in_counter_profile.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/dining_table_profile.h"
#include "game/profiles/machines/tray_profile.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/collision_detection_system.h"
#include "support/station_scene.h"

namespace game::testing {

// Counts raises of OnDineInCustomerServed for as long as it lives.
class ServeCounter {
public:
    explicit ServeCounter(engine::Scene& scene) : events(ShopEvents::Of(scene)) {
        events.OnDineInCustomerServed.Subscribe(this, &ServeCounter::Note);
    }
    ~ServeCounter() { events.OnDineInCustomerServed.Unsubscribe(this, &ServeCounter::Note); }
    ServeCounter(const ServeCounter&) = delete;
    ServeCounter& operator=(const ServeCounter&) = delete;
    int count = 0;

private:
    void Note() { ++count; }
    ShopEvents& events;
};

// Per-test customer settings, copied into the template by MakeCustomerTemplate. Changing them
// after that call has no effect on the template.
struct CustomerTuning {
    float moveSpeed = 4;
    float checkingDistance = 0.3f;
    float mealEatingDelay = 3;
    float chaosDelay = 5;
};

// Queue settings that MakeManager copies into the manager. The spawn and exit points must lie on
// the floor, which reaches 15 m from the origin along x and z; the defaults do.
struct QueueLayout {
    float startXOffset = -4;
    float startZOffset = 3;
    float customerPlacingOffset = 1.2f;
    int32_t maxCustomersAtOnce = 3;
    float spawnDelay = 0.5f;
    glm::vec3 spawnAt{-4, 0, -6};
    glm::vec3 exitAt{8, 0, -8};
};

// Handles to the parts of one counter, filled in by MakeCounter. They do not own anything.
struct Counter {
    ReceptionProfile* reception = nullptr;
    StackingHandler* food = nullptr;
    StackingHandler* tray = nullptr;
    CashGenerationSystem* pile = nullptr;
    engine::GameObject* helper = nullptr;
};

class DineInScene : public StationScene {
protected:
    // 30 x 30 m, its top at y = 0.
    void MakeFloor() {
        engine::GameObject& o = GetScene().CreateObject("Floor");
        // Half of the 0.1 m thickness below zero, which brings the upper face to y = 0.
        o.transform().SetPosition({0, -0.05f, 0});
        o.transform().SetLocalScale({30, 0.1f, 30});
        o.AddComponent<engine::NavSurface>().kind = engine::NavSurfaceKind::Floor;
    }

    engine::Prefab BanknoteTemplate() {
        // Made on first use and then shared by the piles of this fixture, so the scene holds one
        // banknote template however many piles are built.
        if (!banknote) banknote = engine::Prefab{GetScene().CreateTemplate("Banknote")};
        return banknote;
    }

    // A tray item with both looks, as the customer's trash template and the counter's trays.
    engine::GameObject& MakeTrayObject(engine::GameObject& o) {
        engine::Scene& s = GetScene();
        engine::GameObject& clean = s.CreateObject("Clean", &o.transform());
        engine::GameObject& dirty = s.CreateObject("Dirty", &o.transform());
        TrayProfile& look = o.AddComponent<TrayProfile>();
        look.cleanTray = &clean;
        look.dirtyTray = &dirty;
        // Returns the object it was given, so a template can be created and dressed in one
        // expression.
        return o;
    }

    // A body with an agent, an animator, an IK solver, a hold point and two anger effects.
    engine::Prefab MakeCustomerTemplate(const CustomerTuning& tuning = {}) {
        engine::Scene& s = GetScene();
        engine::GameObject& trash = MakeTrayObject(s.CreateTemplate("DirtyTray"));
        engine::GameObject& body = s.CreateTemplate("Customer");
        auto& agent = body.AddComponent<engine::NavAgent>();
        agent.radius = 0.3f;
        auto& anim = body.AddComponent<engine::Animator>();
        auto& ik = body.AddComponent<engine::IkSolver>();
        engine::GameObject& hold = s.CreateObject("StackPos", &body.transform());
        hold.transform().SetLocalPosition({0, 1, 0.5f});
        CustomerProfile& c = body.AddComponent<CustomerProfile>();
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& fx = s.CreateObject("Anger" + std::to_string(i), &body.transform());
            c.angryParticles.emplace_back(fx.AddComponent<engine::ParticleEffect>());
        }
        engine::GameObject& bubble = s.CreateObject("Order", &body.transform());
        bubble.SetActive(false);
        c.orderBubble = bubble;
        c.agentSettings = agent;
        c.customerAnim = anim;
        c.ik = ik;
        c.stackPos = &hold.transform();
        c.trashPrefab = engine::Prefab{trash};
        c.moveSpeed = tuning.moveSpeed;
        c.checkingDistance = tuning.checkingDistance;
        c.mealEatingDelay = tuning.mealEatingDelay;
        c.chaosDelay = tuning.chaosDelay;
        return engine::Prefab{body};
    }

    // Makes a customer directly, without the manager and its queue. The template must carry a
    // CustomerProfile, because the result is dereferenced unchecked.
    CustomerProfile& SpawnCustomer(engine::Prefab tmpl, glm::vec3 at) {
        // The quaternion takes w first, so this is no rotation.
        return *GetScene().Instantiate(tmpl, at, glm::quat(1, 0, 0, 0)).GetComponent<CustomerProfile>();
    }

    engine::Transform& MakePoint(const std::string& name, glm::vec3 at) {
        engine::GameObject& o = GetScene().CreateObject(name);
        o.transform().SetPosition(at);
        return o.transform();
    }

    CashGenerationSystem& MakePile(const std::string& name, glm::vec3 at) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        engine::GameObject& stackPos = s.CreateObject(name + "Stack", &o.transform());
        CashGenerationSystem& pile = o.AddComponent<CashGenerationSystem>();
        pile.cashPrefab = BanknoteTemplate();
        pile.cashStackPos = &stackPos.transform();
        // Notes start from the pile's own transform, while they are stacked under the child made
        // above.
        pile.spawnPos = &o.transform();
        pile.cashPerPickUp = 1;
        pile.tweenDelay = 0.1f;
        pile.jumpPower = 0.5f;
        pile.xOffset = 0.3f;
        pile.zOffset = 0.5f;
        pile.yOffset = 0.05f;
        pile.maxXVal = 0.6f;
        pile.maxZVal = 1.0f;
        return pile;
    }

    DineInCustomerManager& MakeManager(engine::Prefab customer, const QueueLayout& q = {}) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject("DineIn");
        DineInCustomerManager& m = o.AddComponent<DineInCustomerManager>();
        m.customerPrefab = customer;
        m.maxCustomersAtOnce = q.maxCustomersAtOnce;
        // The two points are separate root objects, so their positions are world positions and do
        // not depend on the manager's.
        m.spawnPos = &MakePoint("Spawn", q.spawnAt);
        m.exitingPos = &MakePoint("Exit", q.exitAt);
        m.noSeatError = &s.CreateObject("NoSeat");
        m.customerPlacingOffset = q.customerPlacingOffset;
        m.spawnDelay = q.spawnDelay;
        m.startXOffset = q.startXOffset;
        m.startZOffset = q.startZOffset;
        return m;
    }

    // Seats in a row along x, 1.2 m apart, each with its stack and, with `piles`, a cash pile.
    DiningTableProfile& MakeTable(const std::string& name, glm::vec3 at, int seats, bool piles = true) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        DiningTableProfile& table = o.AddComponent<DiningTableProfile>();
        for (int i = 0; i < seats; ++i) {
            std::string seatName = name + "Seat" + std::to_string(i);
            engine::GameObject& seat = s.CreateObject(seatName, &o.transform());
            // Local to the table: seat 0 is at the table's own position and seat 2 is 2.4 m along
            // x.
            seat.transform().SetLocalPosition({1.2f * static_cast<float>(i), 0, 0});
            AddTrigger(seat, {0.6f, 1, 0.6f});
            SittingPoint& point = seat.AddComponent<SittingPoint>();
            // Starts empty. MakeStation's items have no TrayProfile, so dirty trays for a seat
            // should come from Stock.
            StackingHandler& stack = MakeStation(seatName + "Stack", PlayerContents::DirtyTray, 0);
            // The station is made at the root and then moved under the seat. The local position is
            // set after that, so it is measured from the seat.
            stack.transform().SetParent(&seat.transform(), false);
            stack.transform().SetLocalPosition({0, 0.8f, 0.6f});
            point.stackingHandler = stack;
            if (piles) {
                // The position passed here does not matter, as the local one set below replaces
                // it. It puts the pile on the opposite side of the seat from the stack.
                CashGenerationSystem& pile = MakePile(seatName + "Pile", {0, 0, 0});
                pile.transform().SetParent(&seat.transform(), false);
                pile.transform().SetLocalPosition({0, 0.8f, -0.6f});
                point.cashGenerationSystem = pile;
            }
            // Added in index order, so sittingPoints[i] is the seat whose name ends in i. Without
            // piles its cashGenerationSystem is left unset.
            table.sittingPoints.emplace_back(point);
        }
        return table;
    }

    // The serving counter: food and tray stacks, a cash pile and a trigger box; DineIn counters
    // also take drops (DineInCounterProfile).
    Counter MakeCounter(const std::string& name, glm::vec3 at, ReceptionType type = ReceptionType::DineIn,
                        float servingTime = 10) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        AddTrigger(o, {2, 1, 1});
        Counter c;
        // Both stacks start empty; a test fills them with Stock or has a carrier bring the goods.
        c.food = &MakeStation(name + "Food", PlayerContents::Food, 0);
        c.tray = &MakeStation(name + "Tray", PlayerContents::Tray, 0);
        c.pile = &MakePile(name + "Pile", at + glm::vec3(1.5f, 0, 0));
        c.helper = &s.CreateObject(name + "Helper");
        // Hidden until a helper is hired, so a test can tell from its active flag whether that has
        // happened.
        c.helper->SetActive(false);
        ReceptionProfile& r = o.AddComponent<ReceptionProfile>();
        r.servingTime = servingTime;
        r.helperObject = c.helper;
        r.receptionType = type;
        r.foodStack = *c.food;
        r.trayStack = *c.tray;
        r.cashGenerationSystem = *c.pile;
        // The drops go to the same two stacks that the reception uses, so what a carrier puts down
        // is what the reception has to serve. A DriveThru counter gets no such component.
        if (type == ReceptionType::DineIn) {
            DineInCounterProfile& drops = o.AddComponent<DineInCounterProfile>();
            drops.stackingHandlerFood = *c.food;
            drops.stackingHandlerTray = *c.tray;
        }
        c.reception = &r;
        return c;
    }

    // Adds finished items at once, with no carrier. The stack's contents must be set beforehand,
    // since they decide whether an item gets the tray looks.
    void Stock(StackingHandler& stack, int items) {
        for (int i = 0; i < items; ++i) {
            // The number runs on across calls and stacks, which keeps names distinct: two items
            // for CounterFood and then one for CounterTray end in Item0, Item1 and Item2.
            std::string name = stack.gameObject().Name() + "Item" + std::to_string(stock++);
            engine::GameObject& item = MakeItem(name);
            if (stack.contents == PlayerContents::Tray || stack.contents == PlayerContents::DirtyTray)
                MakeTrayObject(item);
            stack.AddToStack(item);
        }
    }

    // A carrier's body with its hand-off trigger: a dynamic circle for the player, a kinematic
    // one for a worker.
    StackingSystem& MakeCarrierBody(const std::string& name, glm::vec3 at, bool worker = false,
                                    int32_t capacity = 10) {
        StackingSystem& carrier = MakeCarrier(name, worker, capacity);
        engine::GameObject& body = carrier.gameObject();
        body.transform().SetPosition(at);
        body.AddComponent<engine::RigidBody>().isKinematic = worker;
        // CollisionDetectionSystem needs a Collider on its own object, so this one is added first.
        auto& col = body.AddComponent<engine::Collider>();
        col.shape = engine::ShapeKind::Circle;
        col.radius = 0.3f;
        CollisionDetectionSystem& trigger = body.AddComponent<CollisionDetectionSystem>();
        // Matches isForAI on the stack, which MakeCarrier sets from the same argument; the two
        // must agree on who is carrying.
        trigger.isForHelper = worker;
        trigger.playerStackingSystem = carrier;
        return carrier;
    }

    // Loads `items` of `kind` into the carrier's hands through a loading run at a spare stack.
    void Hold(StackingSystem& carrier, PlayerContents kind, int items) {
        StackingHandler& source = MakeStation(carrier.gameObject().Name() + "Source", kind, items);
        source.CarrierEntered(carrier);
        carrier.StartStacking(source);
        RunUntil([&] { return carrier.GetStackedItemsCount() == items; }, 5);
        source.CarrierLeft(carrier);
        Run(0.2);
    }

    // Puts the body there and runs long enough for a physics step to meet it.
    void WalkTo(engine::Component& body, glm::vec3 at) {
        // The body is put there in one jump, so triggers along the way are not met.
        Place(body, at);
        Run(0.05);
    }

    // Runs frame by frame until `done` holds; false if `maxSeconds` pass first.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        // The division is cut to a whole number and one is added, so even 0 seconds gives one
        // frame.
        long frames = static_cast<long>(maxSeconds / engine::EngineLoop::kDefaultFrameTime) + 1;
        for (long i = 0; i < frames; ++i) {
            // Tested before the frame, so a condition that already holds costs no time.
            if (done()) return true;
            engine::EngineLoop::RunFrames(GetScene(), 1);
        }
        // One more look, because the last frame ran after the last test in the loop.
        return done();
    }

    // Every customer made so far, in the order they were made (= the order they were served).
    std::vector<CustomerProfile*> Customers() { return GetScene().FindObjectsOfType<CustomerProfile>(true); }

    // Null counts as not waiting, so a caller can pass a customer that may not exist. The isServed
    // test is needed as well, to leave out one who is served but still in the waiting state.
    static bool Waiting(const CustomerProfile* c) {
        return c && c->curState == CustomerState::IsWaitingToBeServed && !c->isServed;
    }
    // Reads the sign's own active flag, not that of its parents.
    static bool SignShown(const DineInCustomerManager& m) { return m.noSeatError->ActiveSelf(); }

private:
    // Empty until BanknoteTemplate is first called.
    engine::Prefab banknote;
    // The next number for an item name in Stock, not an amount of goods.
    int stock = 0;
};

}  // namespace game::testing
