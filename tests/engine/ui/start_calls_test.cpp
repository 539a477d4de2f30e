/*
 * Loads a scene whose bindings call an operation by name on other objects, then runs two frames
 * and reads back what was called and in what order. The receiving component records its updates
 * and calls in one list, so their relative order shows. Types must be registered before the load,
 * because the scene text refers to them by name.
 */
#include "engine/ui/start_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/io/scene_loader.h"
#include "engine/ui/ui_types.h"

namespace engine {
namespace {

class Lamp : public Component {
public:
    std::vector<std::string> calls;
    void Update() override { calls.push_back("Update"); }
    void Switch(bool on) { calls.push_back(on ? "on" : "off"); }

    // Makes the method reachable under the name that the bindings use.
    static void Describe(TypeBuilder<Lamp>& t) { t.Operation("Switch", &Lamp::Switch); }
};

// Once, before the first frame's Update, in order; a binding whose target has gone is logged
// under the caller's kind and the rest still run.
TEST(StartCallsTest, CallsItsBindingsOnceBeforeTheFirstFrame) {
    RegisterUiTypes();
    TypeRegistry::Get().Register<Lamp>("StartCallsLamp");
    Scene scene;
    SceneLoader::LoadText(scene, R"({"objects": [
        {"name": "Lamp", "components": [{"type": "StartCallsLamp"}]},
        {"name": "Spare", "components": [{"type": "StartCallsLamp"}]},
        {"name": "Switch", "components": [{"type": "StartCalls", "calls": [
            {"target": "Lamp", "component": "StartCallsLamp", "operation": "Switch", "argument": true},
            {"target": "Spare", "component": "StartCallsLamp", "operation": "Switch", "argument": true},
            {"target": "Lamp", "component": "StartCallsLamp", "operation": "Switch", "argument": false}
        ]}]}
    ]})",
                          "start_calls.json");
    Lamp* lamp = scene.Find("Lamp")->GetComponent<Lamp>();
    EXPECT_TRUE(lamp->calls.empty()) << "nothing at load";
    // Removed after the load, so the second of the three bindings has lost its target by the time
    // it runs.
    scene.DestroyImmediate(*scene.Find("Spare"));
    Log::Capture log;
    scene.Frame(0.01f);
    scene.Frame(0.01f);
    // The second frame adds an Update and no further call. "off" shows that the third binding ran
    // despite the failed one before it.
    EXPECT_EQ(lamp->calls, (std::vector<std::string>{"on", "off", "Update", "Update"}));
    EXPECT_TRUE(
        log.Contains("StartCalls 'Switch': cannot call StartCallsLamp.Switch: the target object is gone"));
    // One error over two frames: the failed binding is not tried again.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace engine
