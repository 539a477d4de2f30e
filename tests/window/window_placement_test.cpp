#include "engine/render/window_placement.h"

#include <gtest/gtest.h>

#include <optional>

namespace engine {
namespace {

TEST(WindowPlacementTest, FitsInsideTheUsableAreaKeepingTheAspect) {
    struct Case {
        const char* what;
        glm::ivec2 size;
        std::optional<glm::ivec2> at;
        DisplayArea area;
        WindowPlace expected;
    };
    const DisplayArea laptop{{0, 0}, {1280, 720}};
    // A second display to the right, its task bar taking the top 40 points.
    const DisplayArea right{{1280, 40}, {1920, 1040}};
    const Case cases[] = {
        {"portrait default on a 720 screen: scaled to its height, centred",
         {540, 960},
         std::nullopt,
         laptop,
         {{437, 0}, {405, 720}, 0}},
        {"a size that fits is kept and centred",
         {540, 600},
         std::nullopt,
         laptop,
         {{370, 60}, {540, 600}, 0}},
        {"a remembered place that still fits is kept",
         {400, 300},
         glm::ivec2(10, 20),
         laptop,
         {{10, 20}, {400, 300}, 0}},
        {"a remembered place hanging over the edge is centred",
         {400, 300},
         glm::ivec2(1000, 20),
         laptop,
         {{440, 210}, {400, 300}, 0}},
        {"a remembered place above the screen is centred",
         {540, 960},
         glm::ivec2(370, -120),
         right,
         {{1970, 80}, {540, 960}, 0}},
        {"a remembered size too big is scaled down where it stood",
         {1000, 1800},
         glm::ivec2(0, 0),
         laptop,
         {{0, 0}, {400, 720}, 0}},
        {"too wide and too tall: the tighter side decides",
         {2560, 800},
         std::nullopt,
         laptop,
         {{0, 160}, {1280, 400}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlace got = WindowPlacement::Place(c.size, c.at, c.area, 0);
        EXPECT_EQ(got.position, c.expected.position);
        EXPECT_EQ(got.size, c.expected.size);
        // Wholly inside, whatever the case.
        EXPECT_GE(got.position.x, c.area.position.x);
        EXPECT_GE(got.position.y, c.area.position.y);
        EXPECT_LE(got.position.x + got.size.x, c.area.position.x + c.area.size.x);
        EXPECT_LE(got.position.y + got.size.y, c.area.position.y + c.area.size.y);
    }
}

TEST(WindowPlacementTest, FitNeverGrowsAndNeverGoesBelowAPoint) {
    EXPECT_EQ(WindowPlacement::FitSize({320, 240}, {1280, 720}), glm::ivec2(320, 240));
    EXPECT_EQ(WindowPlacement::FitSize({5000, 1}, {100, 100}), glm::ivec2(100, 1));
    EXPECT_EQ(WindowPlacement::FitSize({0, -4}, {100, 100}), glm::ivec2(1, 1));
}

}  // namespace
}  // namespace engine
