/*
 * Guards the names under which effect components can be reached from data, and the way a clip
 * field is read from JSON. Each test registers the engine types itself so that it can run alone,
 * which means registration has to bear being repeated within one process.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/fx/fx.h"

namespace engine {
namespace {

// Scene files name these types and fields; other teams' scenes depend on the spelling.
TEST(FxTypes, EffectComponentsAreKnownWithTheirFieldsAndOperations) {
    RegisterEngineTypes();
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"ParticleEffect",
         {"duration", "loop", "playOnAwake", "burst", "colour", "size", "count", "speed", "lifetime",
          "spread", "gravity"}},
        {"AudioSource", {"clip", "loop", "volume", "pitch", "playOnAwake"}},
    };
    for (const Case& c : cases) {
        const TypeInfo* type = TypeRegistry::Get().Find(c.type);
        // Stops the test here, because the pointer is used next and the lookups after the loop
        // rely on both types being present.
        ASSERT_NE(type, nullptr) << c.type;
        for (const char* f : c.fields) EXPECT_NE(type->FindField(f), nullptr) << c.type << "." << f;
    }
    const TypeInfo* source = TypeRegistry::Get().Find("AudioSource");
    EXPECT_NE(source->FindOperation("Play"), nullptr);
    EXPECT_NE(source->FindOperation("Stop"), nullptr);
    EXPECT_NE(TypeRegistry::Get().Find("ParticleEffect")->FindOperation("Play"), nullptr);
}

TEST(FxTypes, AudioClipLoadsFromARecipeNameOrNull) {
    RegisterEngineTypes();
    // The lookups find nothing, as a clip is stored by name and needs none of them. Fail must not
    // return, so it throws, which lets the test read the message.
    struct Context : LoadContext {
        GameObject* FindObject(std::string_view) override { return nullptr; }
        Prefab FindTemplate(std::string_view) override { return {}; }
        int LayerIndex(std::string_view) override { return -1; }
        [[noreturn]] void Fail(const std::string& message) override { throw std::invalid_argument(message); }
    } context;
    Scene scene;
    AudioSource& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
    const TypeInfo* type = TypeRegistry::Get().Find("AudioSource");
    const FieldInfo* clip = type->FindField("clip");

    type->LoadField(*clip, source, nlohmann::json("coins"), context);
    EXPECT_EQ(source.clip.name, "coins");
    // Loaded over "coins", so this shows that null clears the field rather than leaving the
    // earlier name in place.
    type->LoadField(*clip, source, nlohmann::json(nullptr), context);
    EXPECT_TRUE(source.clip.Empty());
    try {
        type->LoadField(*clip, source, nlohmann::json(3), context);
        ADD_FAILURE() << "a number was taken for a clip";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("sound recipe name"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace engine
