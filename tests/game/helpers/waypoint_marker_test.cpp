#include "game/helpers/waypoint_marker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/engine_loop.h"
#include "engine/camera/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_layout.h"
#include "support/game_fixture.h"

namespace game {
namespace {

// A camera at the origin looking along +z with a 90 degree view (aspect 1): at depth d the view
// spans x and y from -d to d, so a point's viewport x is (x / d + 1) / 2.
class WaypointMarkerTest : public testing::GameFixture {
protected:
    void SetUp() override {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        camera = &s.CreateObject("Camera").AddComponent<engine::Camera>();
        camera->fieldOfView = 90;
        camera->aspect = 1;
        engine::GameObject& body = s.CreateObject("Body");
        body.transform().SetPosition({0, 0, 5});
        pivot = &s.CreateObject("Pivot", &body.transform());
        marker = &body.AddComponent<WaypointMarker>();
        marker->mainCam = camera;
        marker->markerPivot = pivot->transform();
        goal = &s.CreateObject("Goal");
    }
    void Frame() { engine::EngineLoop::RunFrames(*scene, 1); }
    void Aim(glm::vec3 at) {
        goal->transform().SetPosition(at);
        marker->target = goal->transform();
    }

    engine::Camera* camera = nullptr;
    engine::GameObject* pivot = nullptr;
    engine::GameObject* goal = nullptr;
    WaypointMarker* marker = nullptr;
};

// Strictly inside the view and in front of the camera is on screen; the edges and anything at or
// behind the lens are off screen, so the pointer shows.
TEST_F(WaypointMarkerTest, ThePointerShowsExactlyWhileTheTargetIsOffScreen) {
    struct Case {
        glm::vec3 at;
        bool pointerShown;
    } cases[] = {
        {{0, 0, 10}, false},          // centre
        {{9.99f, 9.99f, 10}, false},  // just inside a corner
        {{10, 0, 10}, true},          // x exactly 1
        {{-10, 0, 10}, true},         // x exactly 0
        {{0, 10, 10}, true},          // y exactly 1
        {{0, -10, 10}, true},         // y exactly 0
        {{0, 0, -10}, true},          // behind: x and y fall at 0.5
        {{1, 1, 0}, true},            // in the lens plane
        {{30, 0, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.x << ", " << c.at.y << ", " << c.at.z);
        pivot->SetActive(!c.pointerShown);
        Aim(c.at);
        Frame();
        EXPECT_EQ(pivot->ActiveSelf(), c.pointerShown);
    }
    const glm::vec3 edge = camera->WorldToViewportPoint({10, 0, 10});
    EXPECT_FLOAT_EQ(edge.x, 1.0f) << "the edge case above sits on the edge";
}

// A target drawn under the wallet or the caption cannot be seen there: the pointer shows as for
// one off screen, and only while that part of the HUD is shown.
TEST_F(WaypointMarkerTest, ATargetUnderTheHudIsPointedAtLikeOneOffScreen) {
    engine::GameObject& hud = scene->CreateObject("Wallet");
    auto& layout = hud.AddComponent<engine::RectLayout>();
    layout.anchor = {0.5f, 0.0f};
    layout.pivot = {0.5f, 0.0f};
    layout.size = {300.0f, 150.0f};  // the top 150 of the 960 reference pixels, in the middle
    layout.keepWorldClear = true;
    engine::Label& caption = hud.AddComponent<engine::Label>();
    caption.text = "$300";
    const glm::vec3 underTheHud{0, 8, 10};    // viewport y 0.9: 96 pixels from the top
    const glm::vec3 besideTheHud{-8, 8, 10};  // as high, far left of it
    struct Case {
        const char* what;
        glm::vec3 at;
        bool keepClear, shown;
        const char* text;
        bool pointerShown;
    } cases[] = {
        {"under the HUD", underTheHud, true, true, "$300", true},
        {"beside it", besideTheHud, true, true, "$300", false},
        {"under a part that does not keep clear", underTheHud, false, true, "$300", false},
        {"under it while it is hidden", underTheHud, true, false, "$300", false},
        {"under a caption with no text, which draws nothing", underTheHud, true, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layout.keepWorldClear = c.keepClear;
        hud.SetActive(c.shown);
        caption.text = c.text;
        pivot->SetActive(!c.pointerShown);
        Aim(c.at);
        Frame();
        EXPECT_EQ(pivot->ActiveSelf(), c.pointerShown);
    }
}

TEST_F(WaypointMarkerTest, ThePivotTurnsLevelAndNothingMovesWithoutATarget) {
    Aim({3, 40, 5 + 4});  // far above, 3 right and 4 ahead of the body
    Frame();
    const glm::vec3 forward = pivot->transform().Forward();
    EXPECT_NEAR(forward.y, 0, 1e-5f) << "never tilts";
    EXPECT_NEAR(forward.x, 0.6f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.8f, 1e-5f);

    // Straight above: no level direction, the heading stays.
    Aim({0, 9, 5});
    Frame();
    EXPECT_NEAR(glm::distance(pivot->transform().Forward(), forward), 0, 1e-5f);

    marker->target = {};
    pivot->SetActive(false);
    pivot->transform().SetRotation(glm::quat(1, 0, 0, 0));
    Frame();
    EXPECT_FALSE(pivot->ActiveSelf()) << "visibility untouched";
    EXPECT_NEAR(glm::distance(pivot->transform().Forward(), glm::vec3(0, 0, 1)), 0, 1e-6f);

    // Without a camera it only turns.
    marker->mainCam = {};
    Aim({-4, 0, 5});
    Frame();
    EXPECT_FALSE(pivot->ActiveSelf());
    EXPECT_NEAR(pivot->transform().Forward().x, -1, 1e-5f);
}

}  // namespace
}  // namespace game
