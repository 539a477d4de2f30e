#include "engine/ui/screen.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_layout.h"

namespace engine {
namespace {

// The scale fits the reference screen into the safe area, and with a pixel density never falls
// below the minimum points a reference pixel; insets move what hangs from an edge inside them.
TEST(Screen, ScaleFitsTheSafeAreaAndKeepsItsSizeInPointsOnAShortWindow) {
    struct Case {
        const char* name;
        glm::vec2 pixels;
        float density;
        glm::vec4 insets;
        float scale;
    } cases[] = {
        {"reference", {540, 960}, 0, {0, 0, 0, 0}, 1},
        {"landscape window", {1280, 720}, 1, {0, 0, 0, 0}, 0.75f},
        {"short window, no density", {800, 600}, 0, {0, 0, 0, 0}, 0.625f},
        {"short window keeps its points", {800, 600}, 1, {0, 0, 0, 0}, Screen::kMinPointsPerReference},
        {"high-density desktop", {2560, 1440}, 2, {0, 0, 0, 0}, 1.5f},
        {"phone at DPR 3", {1170, 2532}, 3, {0, 0, 0, 0}, 1170.0f / 540},
        {"phone with a notch and a home bar", {1170, 2532}, 3, {0, 141, 0, 102}, 1170.0f / 540},
        {"insets that leave a narrow screen", {540, 960}, 0, {135, 0, 135, 0}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Screen& screen = Screen::Of(scene);
        screen.SetSafeArea(c.insets);
        screen.SetPixelDensity(c.density);
        screen.SetSize(c.pixels);
        EXPECT_NEAR(screen.Scale(), c.scale, 1e-4f);
        EXPECT_EQ(screen.SafeRect().min, glm::vec2(c.insets.x, c.insets.y));

        // A bar hung from the top edge sits under the top inset, one from the bottom above the
        // bottom one.
        auto build = scene.Build();
        GameObject& top = scene.CreateObject("Top");
        RectLayout& topLayout = top.AddComponent<RectLayout>();
        topLayout.anchor = topLayout.pivot = {0.5f, 0};
        topLayout.size = {100, 40};
        GameObject& bottom = scene.CreateObject("Bottom");
        RectLayout& bottomLayout = bottom.AddComponent<RectLayout>();
        bottomLayout.anchor = bottomLayout.pivot = {0.5f, 1};
        bottomLayout.size = {100, 40};
        EXPECT_NEAR(topLayout.Rect().min.y, c.insets.y, 1e-3f);
        EXPECT_NEAR(bottomLayout.Rect().Max().y, c.pixels.y - c.insets.w, 1e-3f);
    }
}

TEST(Screen, UnusableDensityAndInsetsAreIgnored) {
    Scene scene;
    Screen& screen = Screen::Of(scene);
    screen.SetPixelDensity(std::nanf(""));
    screen.SetSafeArea({-5, std::nanf(""), 0, 0});
    screen.SetSize({540, 960});
    EXPECT_FLOAT_EQ(screen.Scale(), 1);
    EXPECT_EQ(screen.SafeRect().min, glm::vec2(0));
    EXPECT_EQ(screen.SafeRect().size, glm::vec2(540, 960));
    screen.SetSafeArea({600, 0, 600, 0});
    EXPECT_GE(screen.SafeRect().size.x, 1.0f) << "insets wider than the screen leave a pixel";
    EXPECT_GT(screen.Scale(), 0.0f);
}

}  // namespace
}  // namespace engine
