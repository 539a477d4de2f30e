#include "engine/ui/fill_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/type_registry.h"
#include "engine/ui/ui_types.h"

namespace engine {
namespace {

struct NoSceneContext : LoadContext {
    GameObject* FindObject(std::string_view) override { return nullptr; }
    Prefab FindTemplate(std::string_view) override { return {}; }
    int LayerIndex(std::string_view) override { return -1; }
    // Has to throw, as it may not return; a field that fails to load then ends the test with its
    // message.
    [[noreturn]] void Fail(const std::string& message) override { throw std::runtime_error(message); }
};

// Set in code or written by a scene file, the amount always reads within 0..1.
TEST(FillImage, FillAmountReadsClampedWhateverWasWritten) {
    RegisterUiTypes();
    const TypeInfo* type = TypeRegistry::Get().Find("FillImage");
    ASSERT_NE(type, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        // NaN must read 0, which needs care because comparisons with NaN are false.
        float written, read;
    } cases[] = {{0.35f, 0.35f},     {0, 0},   {1, 1},   {-0.2f, 0}, {1.4f, 1},
                 {std::nanf(""), 0}, {inf, 1}, {-inf, 0}};
    NoSceneContext ctx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        FillImage set;
        set.SetFillAmount(c.written);
        EXPECT_FLOAT_EQ(set.FillAmount(), c.read);
        if (!std::isfinite(c.written)) continue;  // a scene file cannot hold these
        FillImage loaded;
        type->LoadField(*type->FindField("fillAmount"), loaded, c.written, ctx);
        EXPECT_FLOAT_EQ(loaded.FillAmount(), c.read);
    }
}

}  // namespace
}  // namespace engine
