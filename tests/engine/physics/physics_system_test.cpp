#include "engine/physics/physics_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/physics/physics.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float step = 0.02f;  // One fixed step a frame.
constexpr int carLayer = 8;
constexpr int wallLayer = 1;

std::vector<std::string>* journal = nullptr;

// Writes "Object.Enter(Other)" and "Object.Exit(Other)" for the object it sits on.
class TriggerRecorder : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
    void OnTriggerExit(Collider& other) override { Note("Exit", other); }
    static void Describe(TypeBuilder<TriggerRecorder>&) {}

private:
    void Note(const char* what, Collider& other) {
        if (journal)
            journal->push_back(gameObject().Name() + "." + what + "(" + other.gameObject().Name() + ")");
    }
};

// Moves its body by position every physics step, as the player controller does.
class Walker : public Component {
public:
    glm::vec3 velocity{0.0f};
    void FixedUpdate() override {
        GetComponent<RigidBody>()->MovePosition(transform().Position() + velocity * FrameTime().deltaTime);
    }
};

class PhysicsSystemTest : public ::testing::Test {
protected:
    PhysicsSystemTest() { journal = &lines; }
    ~PhysicsSystemTest() override { journal = nullptr; }

    GameObject& Object(const std::string& name, glm::vec3 position, Transform* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent);
        o.transform().SetPosition(position);
        return o;
    }

    Collider& AddBox(GameObject& o, glm::vec3 size, bool isTrigger) {
        Collider& c = o.AddComponent<Collider>();
        c.shape = ShapeKind::Box;
        c.size = size;
        c.isTrigger = isTrigger;
        return c;
    }

    Collider& AddCircle(GameObject& o, float radius, bool isTrigger) {
        Collider& c = o.AddComponent<Collider>();
        c.shape = ShapeKind::Circle;
        c.radius = radius;
        c.isTrigger = isTrigger;
        return c;
    }

    // A trigger volume that records what enters it.
    GameObject& Zone(const std::string& name, glm::vec3 position, glm::vec3 size = {1, 1, 1}) {
        auto build = scene.Build();
        GameObject& o = Object(name, position);
        AddBox(o, size, true);
        o.AddComponent<TriggerRecorder>();
        return o;
    }

    GameObject& Wall(const std::string& name, glm::vec3 position, glm::vec3 size) {
        auto build = scene.Build();
        GameObject& o = Object(name, position);
        AddBox(o, size, false);
        o.SetLayer(wallLayer);
        return o;
    }

    // A walking body with a solid circle, recording its own contacts.
    GameObject& Player(glm::vec3 position, glm::vec3 velocity = {0, 0, 0}) {
        auto build = scene.Build();
        GameObject& o = Object("Player", position);
        AddCircle(o, 0.5f, false);
        o.AddComponent<RigidBody>();
        o.AddComponent<Walker>().velocity = velocity;
        o.AddComponent<TriggerRecorder>();
        return o;
    }

    void Run(int steps) { EngineLoop::RunFrames(scene, steps, step); }

    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

    Scene scene;
    std::vector<std::string> lines;
};

TEST_F(PhysicsSystemTest, PlayerMovedIntoAWallStopsAtItAndTheTransformFollows) {
    Wall("Counter", {3.5f, 0, 0}, {1, 1, 4});
    GameObject& player = Player({0, 0.25f, 0}, {5, 0, 0});
    Run(100);  // Two seconds at 5 units a second: far past the counter if nothing stops it.
    EXPECT_NEAR(player.transform().Position().x, 2.5f, 0.03f);
    EXPECT_FLOAT_EQ(player.transform().Position().y, 0.25f);

    // Turned along the counter, the player walks on.
    player.GetComponent<Walker>()->velocity = {0, 0, 5};
    Run(10);
    EXPECT_NEAR(player.transform().Position().z, 1.0f, 0.02f);
    EXPECT_NEAR(player.transform().Position().x, 2.5f, 0.03f);
}

TEST_F(PhysicsSystemTest, BothSidesHearEnterAndExitInTheOrderTheCollidersWereSwitchedOn) {
    Zone("Machine", {5, 0, 0});
    Zone("Sink", {2, 0, 0});
    GameObject& player = Player({0, 0, 0}, {5, 0, 0});
    player.AddComponent<TriggerRecorder>();  // A second listener on the same object comes second.
    Run(9);
    EXPECT_THAT(Take(), IsEmpty());
    Run(1);  // x = 1: the circle reaches the sink's edge at 1.5.
    EXPECT_THAT(Take(), ElementsAre("Sink.Enter(Player)", "Player.Enter(Sink)", "Player.Enter(Sink)"));

    // Leaving the sink and entering the machine in one step: the machine's collider is older.
    player.GetComponent<Walker>()->velocity = {0, 0, 0};
    player.transform().SetPosition({5, 0, 0});
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Machine.Enter(Player)", "Player.Enter(Machine)", "Player.Enter(Machine)",
                                    "Sink.Exit(Player)", "Player.Exit(Sink)", "Player.Exit(Sink)"));
}

TEST_F(PhysicsSystemTest, SwitchingOffDropsContactsSilentlyAndSwitchingOnReportsOverlaps) {
    GameObject& zone = Zone("Office", {0, 0, 0}, {3, 1, 3});
    GameObject& player = Player({0, 0, 0});
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Office.Enter(Player)", "Player.Enter(Office)"));

    // Switched on again, a collider is the newer one of the pair, so its side hears first.
    const std::vector<std::string> zoneFirst = {"Office.Enter(Player)", "Player.Enter(Office)"};
    const std::vector<std::string> playerFirst = {"Player.Enter(Office)", "Office.Enter(Player)"};
    struct Case {
        const char* name;
        void (*off)(GameObject& zone, GameObject& player);
        void (*on)(GameObject& zone, GameObject& player);
        const std::vector<std::string>& heard;
    };
    const Case cases[] = {
        {"the zone's collider",
         [](GameObject& z, GameObject&) { z.GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject& z, GameObject&) { z.GetComponent<Collider>()->SetEnabled(true); }, playerFirst},
        {"the player's collider",
         [](GameObject&, GameObject& p) { p.GetComponent<Collider>()->SetEnabled(false); },
         [](GameObject&, GameObject& p) { p.GetComponent<Collider>()->SetEnabled(true); }, zoneFirst},
        {"the zone's object", [](GameObject& z, GameObject&) { z.SetActive(false); },
         [](GameObject& z, GameObject&) { z.SetActive(true); }, playerFirst},
        {"the player's object", [](GameObject&, GameObject& p) { p.SetActive(false); },
         [](GameObject&, GameObject& p) { p.SetActive(true); }, zoneFirst},
        {"the player's rigid body",
         [](GameObject&, GameObject& p) { p.GetComponent<RigidBody>()->SetEnabled(false); },
         [](GameObject&, GameObject& p) { p.GetComponent<RigidBody>()->SetEnabled(true); }, zoneFirst},
    };
    for (const Case& c : cases) {
        c.off(zone, player);
        Run(3);
        EXPECT_THAT(Take(), IsEmpty()) << c.name;
        c.on(zone, player);
        Run(1);
        EXPECT_EQ(Take(), c.heard) << c.name;
    }
}

TEST_F(PhysicsSystemTest, ChildColliderMovesWithTheBodyAndReportsToItsOwnObject) {
    Zone("Machine", {3, 0, 0});
    GameObject& player = Player({0, 0, 0}, {0, 0, 0});
    Collider* handOffCollider;
    {
        auto build = scene.Build();
        GameObject& handOff = Object("HandOff", {0, 0, 1}, &player.transform());
        handOffCollider = &AddCircle(handOff, 0.3f, true);
        handOff.AddComponent<TriggerRecorder>();
    }
    // Facing +x, the hand-off point one unit ahead lands at x = 1 and walks into the machine.
    player.transform().SetRotation(EulerDegrees({0, 90, 0}));
    player.GetComponent<Walker>()->velocity = {2.5f, 0, 0};
    Run(23);  // x = 1.15: the hand-off circle reaches 2.45, short of the machine at 2.5.
    EXPECT_EQ(handOffCollider->AttachedRigidBody().Get(), player.GetComponent<RigidBody>());
    EXPECT_THAT(Take(), IsEmpty());
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Machine.Enter(HandOff)", "HandOff.Enter(Machine)"));
    // The body itself reaches the machine later and reports on the body's object.
    Run(16);
    EXPECT_THAT(Take(), ElementsAre("Machine.Enter(Player)", "Player.Enter(Machine)"));
}

// Switches the entering collider off from inside its enter callback.
class Refuser : public Component {
public:
    void OnTriggerEnter(Collider& other) override { other.SetEnabled(false); }
};

TEST_F(PhysicsSystemTest, CallbackThatSwitchesAColliderOffStopsTheRestOfThatPair) {
    {
        auto build = scene.Build();
        GameObject& gate = Object("Gate", {0, 0, 0});
        AddBox(gate, {1, 1, 1}, true);
        gate.AddComponent<TriggerRecorder>();
        gate.AddComponent<Refuser>();
        gate.AddComponent<TriggerRecorder>();
    }
    Zone("Bench", {0, 0, 0});
    GameObject& player = Player({0, 0, 0});
    Run(1);
    // The refuser switches the player off between the gate's two recorders: the second one,
    // the player's side and the later bench pair hear nothing, and no exit follows.
    EXPECT_THAT(Take(), ElementsAre("Gate.Enter(Player)"));
    EXPECT_FALSE(player.GetComponent<Collider>()->IsEnabled());
    Run(3);
    EXPECT_THAT(Take(), IsEmpty());
}

// A car: a kinematic solid box moved by its transform.
class Car : public Component {
public:
    float speed = 5.0f;
    std::vector<std::string> tags;
    void LateUpdate() override {
        transform().SetPosition(transform().Position() +
                                transform().Forward() * speed * FrameTime().deltaTime);
    }
    void OnTriggerEnter(Collider& other) override { tags.push_back(other.gameObject().Tag()); }
};

TEST_F(PhysicsSystemTest, KinematicCarFollowsItsTransformThroughWallsAndPlayersAndMeetsMarkers) {
    Wall("Kerb", {0, 0, 3}, {4, 1, 0.5f});
    GameObject& player = Player({0.2f, 0, 4.5f});
    Zone("TurnMarker", {0, 0, 6}).SetTag("CarTurn");
    GameObject* car;
    {
        auto build = scene.Build();
        car = &Object("Car", {0, 0, 0});
        AddBox(*car, {1, 1, 2}, false);
        car->AddComponent<RigidBody>().isKinematic = true;
        car->AddComponent<Car>();
        car->SetLayer(carLayer);
    }
    Run(75);  // 1.5 s at 5 units a second: through the kerb, and over the marker.
    EXPECT_THAT(car->GetComponent<Car>()->tags, ElementsAre("CarTurn"));
    EXPECT_EQ(player.transform().Position(), glm::vec3(0.2f, 0, 4.5f));
    EXPECT_THAT(Take(), ElementsAre("TurnMarker.Enter(Car)"));
}

TEST_F(PhysicsSystemTest, StaticCollidersFollowTheirTransformsWithoutRestartingContacts) {
    GameObject& door = Wall("Door", {2, 0, 0}, {0.5f, 1, 4});
    GameObject& station = Zone("Station", {0, 0, 3});
    GameObject& player = Player({0, 0, 1.3f}, {5, 0, 0});
    Run(25);
    EXPECT_NEAR(player.transform().Position().x, 1.25f, 0.03f);

    // The door swings open (moved aside), and the player walks on through the doorway.
    door.transform().SetPosition({2, 0, 10});
    Run(20);
    EXPECT_GT(player.transform().Position().x, 2.5f);
    EXPECT_THAT(Take(), IsEmpty());

    // The station grows round the player: one enter, and growing further says nothing more.
    player.GetComponent<Walker>()->velocity = {0, 0, 0};
    player.transform().SetPosition({0, 0, 1.3f});
    Run(1);
    station.transform().SetLocalScale({3, 1, 3});
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Station.Enter(Player)", "Player.Enter(Station)"));
    station.transform().SetLocalScale({4, 1, 4});
    Run(2);
    EXPECT_THAT(Take(), IsEmpty());
    station.transform().SetLocalScale({1, 1, 1});
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Station.Exit(Player)", "Player.Exit(Station)"));
}

TEST_F(PhysicsSystemTest, RaycastHitsTheClosestColliderOnTheMaskAtItsLatestPose) {
    Wall("BackWall", {0, 0, 10}, {20, 1, 1});
    GameObject& marker = Zone("Marker", {0, 0, 2});
    marker.SetLayer(carLayer);
    GameObject* car;
    {
        auto build = scene.Build();
        car = &Object("Car", {0, 0, 5});
        AddBox(*car, {1, 1, 2}, false);
        car->AddComponent<RigidBody>().isKinematic = true;
        car->SetLayer(carLayer);
    }
    Run(1);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0.5f, 0}, {0, 0, 1}, 8, LayerMask::Of(carLayer), &hit));
    EXPECT_EQ(hit.collider.Get(), car->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hit.point.y, 0.5f);

    ASSERT_TRUE(
        Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, 8, LayerMask::Of(carLayer), &hit, RayTriggers::Hit));
    EXPECT_EQ(hit.collider.Get(), marker.GetComponent<Collider>());
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, 3.9f, LayerMask::Of(carLayer)));
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, 20, LayerMask::Of(wallLayer), &hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "BackWall");
    EXPECT_FALSE(Physics::Raycast(scene, {0, 5, 0}, {0, -1, 0}, 20, LayerMask{~0u}));  // Straight down.

    // A car moved after the step is seen where it is now by the next ray cast.
    Run(1);
    car->transform().SetPosition({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, 8, LayerMask::Of(carLayer), &hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
    // A switched-off car is not seen at all.
    car->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, 8, LayerMask::Of(carLayer)));
}

TEST_F(PhysicsSystemTest, NonFiniteValuesAreRefusedWithTheObjectNamedOnce) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    GameObject& player = Player({1, 0, 1});
    player.GetComponent<Walker>()->SetEnabled(false);
    GameObject& shelf = Wall("Shelf", {5, 0, 0}, {1, 1, 1});
    Run(1);

    Log::Capture log;
    player.GetComponent<RigidBody>()->MovePosition({nan, 0, 0});
    EXPECT_TRUE(log.Contains("MovePosition on 'Player' refused (nan, 0, 0)"));
    player.transform().SetPosition({std::numeric_limits<float>::infinity(), 0, 0});
    shelf.GetComponent<Collider>()->size = {0, 1, 1};
    Run(5);
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_TRUE(log.Contains("RigidBody on 'Player' refused its transform"));
    EXPECT_TRUE(log.Contains("Collider on 'Shelf' refused box half extents (0, 0.5): too small"));

    // Back to sound values, both work again and nothing more is said.
    player.transform().SetPosition({1, 0, 1});
    shelf.GetComponent<Collider>()->size = {1, 1, 1};
    Run(1);
    EXPECT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {1, 0, 0}, 10, LayerMask::Of(wallLayer)));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_TRUE(IsFinite(player.transform().Position()));
}

// A station pops in from nothing: scaled to zero it collides with nothing, says nothing, and
// takes its size back as it grows.
TEST_F(PhysicsSystemTest, AColliderScaledToNothingCollidesWithNothingUntilItGrows) {
    GameObject& shelf = Wall("Shelf", {5, 0, 0}, {1, 1, 1});
    Run(1);
    Log::Capture log;
    for (const glm::vec3 scale : {glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1e-9f)}) {
        shelf.transform().SetLocalScale(scale);
        Run(1);
        EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {1, 0, 0}, 10, LayerMask::Of(wallLayer)));
        shelf.transform().SetLocalScale(glm::vec3(1.0f));
        Run(1);
        EXPECT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {1, 0, 0}, 10, LayerMask::Of(wallLayer)));
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// The field list drives both loading and template copies.
struct NoScene : LoadContext {
    GameObject* FindObject(std::string_view) override { return nullptr; }
    Prefab FindTemplate(std::string_view) override { return {}; }
    int LayerIndex(std::string_view) override { return -1; }
    [[noreturn]] void Fail(const std::string& message) override { throw std::invalid_argument(message); }
};

TEST_F(PhysicsSystemTest, CollidersAndBodiesCopiedFromTemplatesKeepTheirSceneFields) {
    RegisterEngineTypes();
    TypeRegistry::Get().Register<TriggerRecorder>("TriggerRecorder");
    GameObject& worker = scene.CreateTemplate("Worker");
    Collider& reach = worker.AddComponent<Collider>();
    RigidBody& body = worker.AddComponent<RigidBody>();
    const TypeInfo* colliderType = TypeRegistry::Get().Find("Collider");
    const TypeInfo* bodyType = TypeRegistry::Get().Find("RigidBody");
    ASSERT_NE(colliderType, nullptr);
    ASSERT_NE(bodyType, nullptr);
    NoScene context;
    const nlohmann::json fields = {
        {"shape", "Circle"}, {"radius", 2.0}, {"isTrigger", true}, {"center", {0, 0, 1}}};
    for (const auto& [name, value] : fields.items())
        colliderType->LoadField(*colliderType->FindField(name), reach, value, context);
    bodyType->LoadField(*bodyType->FindField("isKinematic"), body, true, context);
    worker.AddComponent<TriggerRecorder>();

    GameObject& bench = Wall("Bench", {0, 0, 2.5f}, {0.5f, 1, 0.5f});
    bench.AddComponent<TriggerRecorder>();
    GameObject& copy =
        scene.Instantiate(*scene.FindTemplate("Worker").Get(), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    const Collider& copied = *copy.GetComponent<Collider>();
    EXPECT_EQ(copied.shape, ShapeKind::Circle);
    EXPECT_EQ(copied.radius, 2.0f);
    EXPECT_TRUE(copied.isTrigger);
    EXPECT_EQ(copied.center, glm::vec3(0, 0, 1));
    EXPECT_TRUE(copy.GetComponent<RigidBody>()->isKinematic);

    // Only a trigger circle of radius 2 a unit ahead reaches the solid bench and reports.
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Bench.Enter(Worker)", "Worker.Enter(Bench)"));
    copy.transform().SetPosition({0, 0, -3});
    Run(1);
    EXPECT_EQ(copy.transform().Position(), glm::vec3(0, 0, -3));
    EXPECT_THAT(Take(), ElementsAre("Bench.Exit(Worker)", "Worker.Exit(Bench)"));
}

// The sync skips colliders whose transform has not moved; every other change must still reach
// the world: fields set in place, an ancestor moved, the layer, a body's kind, a new owner.
TEST_F(PhysicsSystemTest, ChangesThatLeaveTheTransformAloneStillReachTheWorld) {
    GameObject& station = Zone("Station", {0, 0, 3});
    Collider& zone = *station.GetComponent<Collider>();
    GameObject& player = Player({0, 0, 0.5f});
    Run(2);
    EXPECT_THAT(Take(), IsEmpty());

    zone.size = {1, 1, 6};  // grown in place, reaching the player
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Station.Enter(Player)", "Player.Enter(Station)"));
    zone.center = {4, 0, 0};  // moved off to the side
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Station.Exit(Player)", "Player.Exit(Station)"));
    // A circle now: a new fixture, placed after the player's, so the player's side comes first.
    zone.center = {0, 0, 0};
    zone.shape = ShapeKind::Circle;
    zone.radius = 2.6f;
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Player.Enter(Station)", "Station.Enter(Player)"));
    zone.isTrigger = false;  // a solid pair reports nothing, so the pair ends silently
    Run(1);
    zone.isTrigger = true;
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Player.Enter(Station)", "Station.Enter(Player)"));

    // A parent moved carries its still child along.
    GameObject* counter;
    {
        auto build = scene.Build();
        GameObject& shop = Object("Shop", {0, 0, 0});
        counter = &Object("CounterZone", {10, 0, 0}, &shop.transform());
        AddBox(*counter, {1, 1, 1}, true);
        counter->AddComponent<TriggerRecorder>();
    }
    Run(1);
    Take();
    counter->transform().Parent()->SetPosition({-10, 0, 0});
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Player.Enter(CounterZone)", "CounterZone.Enter(Player)"));

    // The layer, for ray casts.
    GameObject& wall = Wall("Wall", {0, 0, -3}, {4, 1, 0.5f});
    Run(1);
    EXPECT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, -1}, 5, LayerMask::Of(wallLayer)));
    Run(1);
    wall.SetLayer(carLayer);
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, -1}, 5, LayerMask::Of(wallLayer)));
    EXPECT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, -1}, 5, LayerMask::Of(carLayer)));

    // A body made kinematic is made anew, and its collider, unchanged, with it: placed last.
    player.GetComponent<RigidBody>()->isKinematic = true;
    Run(1);
    Take();
    player.transform().SetPosition({20, 0, 0});
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Station.Exit(Player)", "Player.Exit(Station)",
                                    "CounterZone.Exit(Player)", "Player.Exit(CounterZone)"));
    player.transform().SetPosition({0, 0, 0.5f});
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Station.Enter(Player)", "Player.Enter(Station)",
                                    "CounterZone.Enter(Player)", "Player.Enter(CounterZone)"));
}

TEST_F(PhysicsSystemTest, ColliderTakenUnderABodyMovesWithItAndIsLeftBehindWhenTheBodyGoes) {
    Zone("Station", {6, 0, 0});
    GameObject& player = Player({0, 0, 0});
    GameObject* tray;
    {
        auto build = scene.Build();
        tray = &Object("Tray", {0, 0, 0.6f});
        AddCircle(*tray, 0.3f, true);
        tray->AddComponent<TriggerRecorder>();
    }
    Run(2);
    EXPECT_THAT(Take(), ElementsAre("Player.Enter(Tray)", "Tray.Enter(Player)"));
    // Picked up: parented to the player where it lies, it now moves with the player's body (and
    // one body's fixtures never meet, so that pair ends silently).
    tray->transform().SetParent(&player.transform(), true);
    player.GetComponent<Walker>()->velocity = {5, 0, 0};
    Run(60);
    EXPECT_NEAR(tray->transform().Position().x, player.transform().Position().x, 1e-4f);
    EXPECT_THAT(Take(), ElementsAre("Station.Enter(Player)", "Player.Enter(Station)", "Station.Enter(Tray)",
                                    "Tray.Enter(Station)"));
    EXPECT_EQ(tray->GetComponent<Collider>()->AttachedRigidBody().Get(), player.GetComponent<RigidBody>());

    // The body switched off: the tray's collider stays where it is, on a static body of its own,
    // and a body coming by meets it there (and the station it lies in).
    player.GetComponent<RigidBody>()->SetEnabled(false);
    Run(1);
    EXPECT_FALSE(tray->GetComponent<Collider>()->AttachedRigidBody());
    const glm::vec3 at = tray->transform().Position();
    {
        auto build = scene.Build();
        GameObject& cart = Object("Cart", at + glm::vec3(0, 0, 0.1f));
        AddCircle(cart, 0.2f, false);
        cart.AddComponent<RigidBody>().isKinematic = true;
    }
    Run(1);
    EXPECT_THAT(Take(), ElementsAre("Station.Enter(Cart)", "Tray.Enter(Cart)"));
}

}  // namespace
}  // namespace engine
