/*
 * Checks the arithmetic that turns anchors, pivots, offsets and sizes into screen rectangles. It
 * starts with one layout in a given parent, goes on to layouts nested in a scene, and ends with
 * the screen scale they depend on. Offsets and sizes are in reference units and grow with the
 * scale, whereas anchors are fractions of a parent already in pixels.
 */
#include "engine/ui/rect_layout.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {

// Compares with a small tolerance, since the positions come out of float products and sums.
void ExpectRect(const ScreenRect& r, glm::vec2 min, glm::vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-4f);
    EXPECT_NEAR(r.min.y, min.y, 1e-4f);
    EXPECT_NEAR(r.size.x, size.x, 1e-4f);
    EXPECT_NEAR(r.size.y, size.y, 1e-4f);
}

TEST(RectLayout, PlacesByAnchorPivotOffsetAndSizeInScaledPixels) {
    struct Case {
        const char* name;
        glm::vec2 anchor, pivot, offset, size;
        float scale;
        glm::vec2 min, sizePixels;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 1, {220, 445}, {100, 50}},
        {"top left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, 1, {10, 20}, {100, 50}},
        {"bottom right, inset", {1, 1}, {1, 1}, {-10, -10}, {100, 50}, 1, {420, 860}, {100, 50}},
        {"top centre, moved down", {0.5f, 0}, {0.5f, 0}, {0, 30}, {200, 40}, 1, {170, 50}, {200, 40}},
        {"doubled scale", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 50}, 2, {190, 420}, {200, 100}},
    };
    const ScreenRect parent{{10, 20}, {520, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectLayout layout;
        layout.anchor = c.anchor;
        layout.pivot = c.pivot;
        layout.offset = c.offset;
        layout.size = c.size;
        ExpectRect(layout.Place(parent, c.scale), c.min, c.sizePixels);
    }
    RectLayout stretched;
    stretched.stretch = true;
    // Stretching takes over the parent's rectangle as it is; the scale of 2 must not enlarge it.
    ExpectRect(stretched.Place(parent, 2), parent.min, parent.size);
}

TEST(RectLayout, NestsInsideTheNearestAncestorRectOnTheScaledScreen) {
    Scene scene;
    Screen::Of(scene).SetSize({1080, 1920});  // twice the reference
    GameObject& panel = scene.CreateObject("Panel");
    RectLayout& p = panel.AddComponent<RectLayout>();
    p.anchor = {1, 0};
    p.pivot = {1, 0};
    p.size = {200, 300};
    GameObject& group = scene.CreateObject("Group", &panel.transform());  // no rect of its own
    GameObject& close = scene.CreateObject("Close", &group.transform());
    RectLayout& c = close.AddComponent<RectLayout>();
    c.anchor = {1, 0};
    c.pivot = {1, 0};
    c.offset = {-10, 10};
    c.size = {40, 40};

    ExpectRect(RectLayout::RectOf(panel), {680, 0}, {400, 600});
    // Without a layout of its own, an object answers with the rectangle of the nearest ancestor
    // that has one.
    ExpectRect(RectLayout::RectOf(group), {680, 0}, {400, 600});
    // From the panel's right edge: 1080 - 10 x 2 - 40 x 2 = 980, and 10 x 2 = 20 down from its
    // top.
    ExpectRect(c.Rect(), {980, 20}, {80, 80});
}

TEST(Screen, FitsTheReferenceScreenAndMapsViewportPoints) {
    Scene scene;
    Screen& screen = Screen::Of(scene);
    EXPECT_EQ(screen.Size(), Screen::kReferenceSize);
    EXPECT_FLOAT_EQ(screen.Scale(), 1);
    screen.SetSize({1080, 1920});
    EXPECT_FLOAT_EQ(screen.Scale(), 2);
    screen.SetSize({1280, 720});  // a desktop window: the height decides
    // The smaller ratio wins: 1280 / 540 is about 2.37, 720 / 960 is 0.75.
    EXPECT_FLOAT_EQ(screen.Scale(), 0.75f);
    glm::vec2 p = screen.ViewportToScreen({0.25f, 0.75f, 3});
    EXPECT_FLOAT_EQ(p.x, 320);
    EXPECT_FLOAT_EQ(p.y, 180);  // viewport y is up, screen y down
    screen.SetSize({0, 0});     // a minimised window
    EXPECT_GT(screen.Scale(), 0);
    // Each side is raised to at least 1, which keeps the scale above zero.
    EXPECT_EQ(screen.Size(), glm::vec2(1, 1));
}

}  // namespace
}  // namespace engine
