#include "game/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/io/scene_error.h"
#include "engine/io/scene_loader.h"
#include "support/game_fixture.h"

namespace game {
namespace {

// A scene the loader must refuse although every field is fine: what the types declare about
// their place in a scene (one per scene, one per object, what they need beside them).
constexpr const char* kShop = R"({
  "templates": {
    "Customer": { "components": [
      { "type": "NavAgent" },
      { "type": "CustomerProfile", "agentSettings": ".", "moveSpeed": 2, "stackPos": ".", "trashPrefab": "Customer" }
    ] },
    "Worker": { "components": [
      { "type": "NavAgent", "speed": 3 },
      { "type": "RigidBody", "isKinematic": true },
      { "type": "Collider", "isTrigger": true, "radius": 0.5 },
      { "type": "StackingSystem", "isForAI": true, "stackingPos": ".", "capacity": 2 },
      { "type": "WorkerSystem", "statesWhenNoContents": ["PickingBread"], "statesWhenFood": ["Waiting"],
        "agentSettings": ".", "moveSpeed": 3 }
    ] },
    "Car": { "components": [
      { "type": "RigidBody", "isKinematic": true },
      { "type": "Collider", "size": [1.5, 1, 2.8] },
      { "type": "CarProfile", "carCheckingPos": ".", "moveSpeed": 4 }
    ] }
  },
  "objects": [
    { "name": "Managers", "components": [{ "type": "CashManager" }, { "type": "AudioManager" }] },
    { "name": "Player", "components": [
      { "type": "RigidBody" },
      { "type": "Collider", "shape": "Circle", "radius": 0.4 },
      { "type": "PlayerMovement", "rb": "Player" },
      { "type": "StackingSystem", "stackingPos": "Player", "capacity": 3 }
    ], "children": [
      { "name": "HandOff", "components": [
        { "type": "Collider", "isTrigger": true },
        { "type": "CollisionDetectionSystem", "playerStackingSystem": "Player" }
      ] }
    ] },
    { "name": "Office", "components": [{ "type": "ResourceSystem" }, { "type": "Collider", "isTrigger": true }] },
    { "name": "CleanShelf", "children": [
      { "name": "Stack", "components": [{ "type": "StackingHandler", "contents": "Tray", "stackPivot": "CleanShelf/Stack" }] },
      { "name": "PickPoint", "components": [
        { "type": "Collider", "size": [2.2, 1, 1.8], "isTrigger": true },
        { "type": "DishCounter", "toDrop": false, "stack": "CleanShelf/Stack" }
      ] },
      { "name": "Drop", "components": [
        { "type": "Collider", "isTrigger": true, "radius": 0.7 },
        { "type": "DineInCounterProfile", "stackingHandlerFood": "CleanShelf/Stack", "stackingHandlerTray": "CleanShelf/Stack" }
      ] },
      { "name": "Bin", "components": [
        { "type": "Collider", "isTrigger": true, "radius": 0.8 },
        { "type": "TrashAreaProfile", "stackingHandler": "CleanShelf/Stack" }
      ] },
      { "name": "Seat", "components": [
        { "type": "Collider", "isTrigger": true, "radius": 0.9 },
        { "type": "SittingPoint", "stackingHandler": "CleanShelf/Stack" }
      ] }
    ] },
    { "name": "Crew", "components": [
      { "type": "WorkersManager", "workerPrefab": "Worker" },
      { "type": "DriveThruCustomerManager", "carPrefab": "Car", "carSpawnPos": "Crew" }
    ] }
  ]
})";

class SceneDeclarationsTest : public testing::GameFixture {
protected:
    // The shop with `from` replaced by `to`; empty when it loads.
    std::string LoadError(const std::string& from, const std::string& to) {
        // A copy for this call, so an edit does not carry over into the next case.
        std::string text = kShop;
        // An empty `from` means the shop as written. Searching for it would match at position 0
        // and put `to` in front of the text.
        if (!from.empty()) {
            // The search stops at the first match, so `from` must be long enough to single out its
            // target. For example, the plain NavAgent entry followed by a comma is the Customer's,
            // because the Worker's has a speed after the type.
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            // The expectation above has already recorded the failure. Returning here avoids
            // calling replace with npos, which would throw, and the text is not empty, so it
            // cannot pass for a successful load.
            if (at == std::string::npos) return "the case does not apply";
            text.replace(at, from.size(), to);
        }
        // Starts from an empty scene, so managers left by an earlier load do not count as the
        // first of their kind.
        NewScene();
        try {
            engine::SceneLoader::LoadText(GetScene(), text, "shop.json");
        } catch (const engine::SceneError& e) {
            // Other exception types are not caught, so they are not mistaken for a refusal.
            return e.what();
        }
        return {};
    }
};

TEST_F(SceneDeclarationsTest, ABrokenSetUpIsRefusedAtLoadNamingTheObjectAndTheComponents) {
    ASSERT_EQ(LoadError("", ""), "");
    struct Case {
        const char* name;
        std::string from, to;
        std::vector<std::string> said;
    } cases[] = {
        {"second wallet",
         R"({ "type": "AudioManager" }] },)",
         R"({ "type": "AudioManager" }] }, { "name": "Bank", "components": [{ "type": "CashManager" }] },)",
         {"object \"Bank\"", "a second CashManager in the scene", "\"Managers\""}},
        {"second manager on the same object",
         R"({ "type": "AudioManager" })",
         R"({ "type": "AudioManager" }, { "type": "AudioManager" })",
         {"object \"Managers\"", "a second AudioManager"}},
        {"two bodies",
         R"({ "type": "RigidBody" },)",
         R"({ "type": "RigidBody" }, { "type": "RigidBody" },)",
         {"object \"Player\"", "a second RigidBody on this object"}},
        {"two agents in a template",
         R"({ "type": "NavAgent" },)",
         R"({ "type": "NavAgent" }, { "type": "NavAgent" },)",
         {"template \"Customer\"", "a second NavAgent on this object"}},
        {"player without its collider",
         R"({ "type": "Collider", "shape": "Circle", "radius": 0.4 },)",
         "",
         {"object \"Player\"", "PlayerMovement needs a Collider on its own object", "has none"}},
        {"player without its body",
         R"({ "type": "RigidBody" },)",
         "",
         {"object \"Player\"", "PlayerMovement needs a RigidBody"}},
        {"hand-off trigger without a collider",
         R"({ "type": "Collider", "isTrigger": true },
        { "type": "CollisionDetectionSystem")",
         R"({ "type": "CollisionDetectionSystem")",
         {"\"Player/HandOff\"", "CollisionDetectionSystem needs a Collider"}},
        {"second crew",
         R"({ "type": "AudioManager" }] },)",
         R"({ "type": "AudioManager" }] }, { "name": "Hiring", "components": [{ "type": "WorkersManager", "workerPrefab": "Worker" }] },)",
         {"object \"Crew\"", "a second WorkersManager in the scene", "the first is on \"Hiring\""}},
        {"second road",
         R"({ "type": "AudioManager" }] },)",
         R"({ "type": "AudioManager" }] }, { "name": "Road", "components": [{ "type": "DriveThruCustomerManager", "carPrefab": "Car", "carSpawnPos": "Road" }] },)",
         {"object \"Crew\"", "a second DriveThruCustomerManager in the scene", "the first is on \"Road\""}},
        {"two workers on one object",
         R"("agentSettings": ".", "moveSpeed": 3 }
    ] },)",
         R"("agentSettings": ".", "moveSpeed": 3 },
      { "type": "WorkerSystem", "statesWhenNoContents": ["PickingBread"], "statesWhenFood": ["Waiting"],
        "agentSettings": ".", "moveSpeed": 3 }
    ] },)",
         {"template \"Worker\"", "a second WorkerSystem on this object"}},
        {"worker without an agent",
         R"({ "type": "NavAgent", "speed": 3 },)",
         "",
         {"template \"Worker\"", "WorkerSystem needs a NavAgent"}},
        {"worker without its collider",
         R"({ "type": "Collider", "isTrigger": true, "radius": 0.5 },)",
         "",
         {"template \"Worker\"", "WorkerSystem needs a Collider"}},
        {"worker without its stack",
         R"({ "type": "StackingSystem", "isForAI": true, "stackingPos": ".", "capacity": 2 },)",
         "",
         {"template \"Worker\"", "WorkerSystem needs a StackingSystem"}},
        {"two cars on one object",
         R"({ "type": "CarProfile", "carCheckingPos": ".", "moveSpeed": 4 })",
         R"({ "type": "CarProfile", "carCheckingPos": ".", "moveSpeed": 4 }, { "type": "CarProfile", "carCheckingPos": ".", "moveSpeed": 4 })",
         {"template \"Car\"", "a second CarProfile on this object"}},
        {"car without its body",
         R"({ "type": "RigidBody", "isKinematic": true },
      { "type": "Collider", "size")",
         R"({ "type": "Collider", "size")",
         {"template \"Car\"", "CarProfile needs a RigidBody"}},
        {"car without its collider",
         R"({ "type": "Collider", "size": [1.5, 1, 2.8] },)",
         "",
         {"template \"Car\"", "CarProfile needs a Collider"}},
        // Loads, but nobody is ever served: the player stands still, customers never arrive, and
        // carriers walk over the tray shelf without noticing it.
        {"player speed below 0",
         R"({ "type": "PlayerMovement", "rb": "Player" })",
         R"({ "type": "PlayerMovement", "rb": "Player", "speed": -1 })",
         {"object \"Player\"", "PlayerMovement", "field \"speed\"", "must be above 0, got -1"}},
        {"player speed 0",
         R"({ "type": "PlayerMovement", "rb": "Player" })",
         R"({ "type": "PlayerMovement", "rb": "Player", "speed": 0 })",
         {"field \"speed\"", "must be above 0, got 0"}},
        {"customer without its speed",
         R"("moveSpeed": 2, )",
         "",
         {"template \"Customer\"", "field \"moveSpeed\"", "required"}},
        {"customer speed 0",
         R"("moveSpeed": 2, )",
         R"("moveSpeed": 0, )",
         {"template \"Customer\"", "field \"moveSpeed\"", "must be above 0"}},
        {"worker speed 0",
         R"("agentSettings": ".", "moveSpeed": 3 }
    ] },)",
         R"("agentSettings": ".", "moveSpeed": 0 }
    ] },)",
         {"template \"Worker\"", "field \"moveSpeed\"", "must be above 0"}},
        {"worker carrying nothing",
         R"("stackingPos": ".", "capacity": 2 })",
         R"("stackingPos": ".", "capacity": 0 })",
         {"template \"Worker\"", "field \"capacity\"", "must be above 0, got 0"}},
        {"player stack without a capacity",
         R"(, "capacity": 3 })",
         " }",
         {"object \"Player\"", "field \"capacity\"", "required"}},
        {"car speed below 0",
         R"("carCheckingPos": ".", "moveSpeed": 4 }
    ] })",
         R"("carCheckingPos": ".", "moveSpeed": -4 }
    ] })",
         {"template \"Car\"", "field \"moveSpeed\"", "must be above 0"}},
        {"customer that never arrives",
         R"("moveSpeed": 2, )",
         R"("moveSpeed": 2, "checkingDistance": 0, )",
         {"template \"Customer\"", "field \"checkingDistance\"", "must be above 0"}},
        {"tray shelf without its trigger",
         R"({ "type": "Collider", "size": [2.2, 1, 1.8], "isTrigger": true },)",
         "",
         {"\"CleanShelf/PickPoint\"", "DishCounter needs a trigger Collider on its own object"}},
        {"tray shelf with a solid collider",
         R"("size": [2.2, 1, 1.8], "isTrigger": true)",
         R"("size": [2.2, 1, 1.8], "isTrigger": false)",
         {"\"CleanShelf/PickPoint\"", "DishCounter needs a trigger Collider"}},
        {"counter without its trigger",
         R"({ "type": "Collider", "isTrigger": true, "radius": 0.7 },)",
         "",
         {"\"CleanShelf/Drop\"", "DineInCounterProfile needs a trigger Collider"}},
        {"bin with a solid collider",
         R"("isTrigger": true, "radius": 0.8)",
         R"("isTrigger": false, "radius": 0.8)",
         {"\"CleanShelf/Bin\"", "TrashAreaProfile needs a trigger Collider"}},
        {"seat without its trigger",
         R"({ "type": "Collider", "isTrigger": true, "radius": 0.9 },)",
         "",
         {"\"CleanShelf/Seat\"", "SittingPoint needs a trigger Collider"}},
        {"customer without an agent",
         R"({ "type": "NavAgent" },)",
         "",
         {"template \"Customer\"", "CustomerProfile needs a NavAgent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = LoadError(c.from, c.to);
        if (error.empty()) {
            ADD_FAILURE() << "loaded without a word";
            continue;
        }
        EXPECT_NE(error.find("shop.json"), std::string::npos) << error;
        for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
        // Refused as a whole: nothing of the file is left in the scene.
        EXPECT_TRUE(GetScene().Roots().empty());
    }
}

TEST_F(SceneDeclarationsTest, AManagerAlreadyInTheSceneCountsForTheNextFile) {
    // LoadError does not fit here because it starts a new scene on each call, and this test needs
    // both files in the same one.
    engine::Scene& scene = NewScene();
    // Kept outside the try, so a refusal of this first file is not taken for the expected one.
    engine::SceneLoader::LoadText(
        scene, R"({ "objects": [{ "name": "Bank", "components": [{ "type": "CashManager" }] }] })",
        "bank.json");
    try {
        engine::SceneLoader::LoadText(scene, kShop, "shop.json");
        // Reached when the second load does not throw.
        ADD_FAILURE() << "a second wallet loaded";
    } catch (const engine::SceneError& e) {
        // The shop's own CashManager on "Managers" is now the second, and the message has to point
        // to the holder that came from the other file.
        EXPECT_NE(std::string(e.what()).find("the first is on \"Bank\""), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace game
