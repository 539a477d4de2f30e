#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"

namespace engine {
namespace {

// Scene files name these types and fields; other teams' scenes depend on the spelling.
TEST(AnimTypes, AnimationComponentsAreKnownWithTheirFields) {
    RegisterEngineTypes();
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    for (const Case& c : {Case{"Animator", {"parameters"}}, Case{"IkSolver", {"target", "weight"}}}) {
        const TypeInfo* type = TypeRegistry::Get().Find(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        for (const char* f : c.fields) EXPECT_NE(type->FindField(f), nullptr) << c.type << "." << f;
    }
}

}  // namespace
}  // namespace engine
