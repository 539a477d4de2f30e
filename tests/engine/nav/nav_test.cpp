/*
 * Loads fields of the nav components through the type registry, the way scene data reaches them by
 * name, and checks the values that arrive. The types have to be registered before they are looked
 * up. Errors come back through the load context, which here turns them into exceptions.
 */
#include "engine/nav/nav.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"

namespace engine {
namespace {

// Resolves no reference to an object, template or layer, so the fields loaded here must get by on
// their own value.
struct StrictContext : LoadContext {
    GameObject* FindObject(std::string_view) override { return nullptr; }
    Prefab FindTemplate(std::string_view) override { return {}; }
    int LayerIndex(std::string_view) override { return -1; }
    // Throwing keeps the promise not to return and carries the message out to the test.
    [[noreturn]] void Fail(const std::string& message) override { throw std::invalid_argument(message); }
};

TEST(NavTypesTest, SceneFieldsOfTheNavComponentsLoadByName) {
    RegisterEngineTypes();
    const TypeInfo* surfaceType = TypeRegistry::Get().Find("NavSurface");
    const TypeInfo* agentType = TypeRegistry::Get().Find("NavAgent");
    ASSERT_NE(surfaceType, nullptr);
    ASSERT_NE(agentType, nullptr);
    Scene scene;
    GameObject& o = scene.CreateObject("Counter");
    NavSurface& surface = o.AddComponent<NavSurface>();
    NavAgent& agent = o.AddComponent<NavAgent>();
    StrictContext context;

    surfaceType->LoadField(*surfaceType->FindField("kind"), surface, "Obstacle", context);
    EXPECT_EQ(surface.kind, NavSurfaceKind::Obstacle);
    try {
        surfaceType->LoadField(*surfaceType->FindField("kind"), surface, "Wall", context);
        // Reached only when the load did not throw; it marks the test failed and lets the
        // remaining fields be checked.
        ADD_FAILURE() << "an unknown kind loaded";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unknown value \"Wall\", expected one of Floor Obstacle");
    }
    // The first pair fixes the element type, a name and a float, for the braced ones after it.
    for (const auto& [field, value] :
         {std::pair{"speed", 2.5f}, {"radius", 0.3f}, {"angularSpeed", 360.0f}}) {
        const FieldInfo* info = agentType->FindField(field);
        // Stops here on an unknown field, since the next line dereferences the pointer.
        ASSERT_NE(info, nullptr) << field;
        agentType->LoadField(*info, agent, value, context);
    }
    EXPECT_FLOAT_EQ(agent.speed, 2.5f);
    EXPECT_FLOAT_EQ(agent.radius, 0.3f);
    EXPECT_FLOAT_EQ(agent.angularSpeed, 360.0f);
}

}  // namespace
}  // namespace engine
