/*
 * Checks how a CameraBrain picks one virtual camera by priority and moves the real camera to its
 * pose. Each test changes priorities, targets or enabled states and then runs scene frames, since
 * the brain reacts only as the scene steps. The fixture's two virtual cameras compete: one follows
 * the player, the other is raised and lowered by the tests. Blends are checked against exact
 * positions along the way, cuts against the final pose.
 */
#include "engine/camera/camera_brain.h"

#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// With the fixture's blend time of one second, a whole blend takes sixty of these frames.
constexpr float kFrame = 1.0f / 60.0f;
const glm::vec3 kArcadeOffset{0, 10, -8};

// Checks during a blend pass a looser tolerance, because their position depends on a sum of many
// frame times.
void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A main camera with a brain, a player followed by the play camera, and a highlight camera
// that is lowered (priority 1, no targets) until a test raises it on a spot.
class CameraBrainTest : public ::testing::Test {
protected:
    CameraBrainTest() {
        auto build = scene.Build();
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        brain = &cam.AddComponent<CameraBrain>();
        brain->blendTime = 1.0f;
        player = &scene.CreateObject("Player").transform();
        spot = &scene.CreateObject("Spot").transform();
        spot->SetPosition({20, 0, 30});

        arcade = &scene.CreateObject("Arcade").AddComponent<VirtualCamera>();
        arcade->follow = *player;
        arcade->lookAt = *player;
        arcade->followOffset = kArcadeOffset;
        arcade->priority = 10;
        highlight = &scene.CreateObject("Highlight").AddComponent<VirtualCamera>();
        highlight->followOffset = {0, 6, -6};
        highlight->priority = 1;
    }

    // A null target clears both follow and lookAt, leaving the camera with nothing to frame.
    void Raise(Transform* target, int priority) {
        highlight->follow = target;
        highlight->lookAt = target;
        highlight->priority = priority;
    }

    Transform& Cam() { return brain->transform(); }

    Scene scene;
    CameraBrain* brain;
    Transform* player;
    Transform* spot;
    VirtualCamera* arcade;
    VirtualCamera* highlight;
};

TEST_F(CameraBrainTest, CutsToTheHighestPriorityCameraAtStartAndFollowsIt) {
    scene.Frame(kFrame);
    EXPECT_EQ(brain->LiveCamera(), arcade);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(Cam().Position(), kArcadeOffset);
    // The camera sits at the player plus the offset and looks back at the player, so its forward
    // is the offset reversed, wherever the player stands.
    ExpectNear(Cam().Forward(), glm::normalize(-kArcadeOffset));

    player->SetPosition({4, 0, 2});
    scene.Frame(kFrame);
    ExpectNear(Cam().Position(), glm::vec3(4, 0, 2) + kArcadeOffset);
    ExpectNear(Cam().Forward(), glm::normalize(-kArcadeOffset));
}

TEST_F(CameraBrainTest, AngledFollowWithoutLookAtKeepsTheVirtualCamerasOwnRotation) {
    // Without a lookAt the position still comes from the followed player, but the rotation is
    // taken from the virtual camera's own transform.
    arcade->lookAt = nullptr;
    arcade->transform().SetRotation(EulerDegrees({50, 45, 0}));
    player->SetPosition({1, 0, 1});
    scene.Frame(kFrame);
    ExpectNear(Cam().Position(), glm::vec3(1, 0, 1) + kArcadeOffset);
    EXPECT_LT(AngleDegrees(Cam().Rotation(), EulerDegrees({50, 45, 0})), 0.01f);
}

TEST_F(CameraBrainTest, RaisingAndLoweringTheHighlightBlendsEasedBothWays) {
    scene.Frame(kFrame);
    const glm::vec3 from = kArcadeOffset;
    // The spot at (20, 0, 30) plus the offset (0, 6, -6) gives (20, 6, 24).
    const glm::vec3 to = spot->Position() + highlight->followOffset;

    Raise(spot, 20);
    EngineLoop::RunFrames(scene, 15);  // a quarter of the blend
    // The live camera is the one being blended to, from the start of the blend and not only at its
    // end.
    EXPECT_EQ(brain->LiveCamera(), highlight);
    EXPECT_TRUE(brain->IsBlending());
    // Eased in: a quarter of the time covers less than a quarter of the way (smoothstep: 5/32).
    ExpectNear(Cam().Position(), glm::mix(from, to, 5.0f / 32.0f), 1e-3f);
    EngineLoop::RunFrames(scene, 15);
    ExpectNear(Cam().Position(), glm::mix(from, to, 0.5f), 1e-3f);
    EngineLoop::RunFrames(scene, 30);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(Cam().Position(), to);
    ExpectNear(Cam().Forward(), glm::normalize(-highlight->followOffset));

    // Lowered with no target, as when the highlight ends: back to the play camera.
    Raise(nullptr, 1);
    // The player moves as the blend back begins, so the blend must aim at the play camera's new
    // pose (-3, 10, -8). Halfway from (20, 6, 24) that is (8.5, 8, 8).
    player->SetPosition({-3, 0, 0});
    EngineLoop::RunFrames(scene, 30);
    EXPECT_EQ(brain->LiveCamera(), arcade);
    ExpectNear(Cam().Position(), glm::mix(to, glm::vec3(-3, 0, 0) + kArcadeOffset, 0.5f), 1e-3f);
    EngineLoop::RunFrames(scene, 31);
    ExpectNear(Cam().Position(), glm::vec3(-3, 0, 0) + kArcadeOffset);
}

TEST_F(CameraBrainTest, SwitchingDuringABlendStartsFromThePoseOnScreen) {
    scene.Frame(kFrame);
    Raise(spot, 20);
    EngineLoop::RunFrames(scene, 30);
    // A copy of the position, about (10, 8, 8), since the transform moves on with the next frame.
    const glm::vec3 midway = Cam().Position();
    Raise(spot, 1);
    scene.Frame(kFrame);
    // One frame into the new blend the camera is still next to where it was, with no jump.
    EXPECT_LT(glm::distance(Cam().Position(), midway), 0.05f);
    EngineLoop::RunFrames(scene, 60);
    ExpectNear(Cam().Position(), kArcadeOffset);
}

TEST_F(CameraBrainTest, TiesGoToTheCameraMadeLiveLastAndLostCamerasFallBack) {
    highlight->priority = arcade->priority;
    arcade->SetEnabled(false);
    arcade->SetEnabled(true);  // made live after the highlight
    // No blend time means a cut, so a single frame is enough to see the result of each change.
    brain->blendTime = 0;
    scene.Frame(kFrame);
    EXPECT_EQ(brain->LiveCamera(), arcade);

    // Switching the whole object off and on counts as making the camera live again, just as
    // toggling the component does.
    highlight->gameObject().SetActive(false);
    highlight->gameObject().SetActive(true);
    scene.Frame(kFrame);
    EXPECT_EQ(brain->LiveCamera(), highlight);

    // The live camera destroyed: the other one takes over.
    scene.Destroy(highlight->gameObject());
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    EXPECT_EQ(brain->LiveCamera(), arcade);
    ExpectNear(Cam().Position(), kArcadeOffset);
}

TEST_F(CameraBrainTest, WithNoLiveVirtualCameraTheCameraStaysWhereItIs) {
    arcade->SetEnabled(false);
    highlight->gameObject().SetActive(false);
    // This pose matches neither virtual camera, so any movement by the brain would show.
    Cam().SetPosition({7, 7, 7});
    Cam().SetRotation(EulerDegrees({10, 20, 0}));
    EngineLoop::RunFrames(scene, 5);
    EXPECT_EQ(brain->LiveCamera(), nullptr);
    ExpectNear(Cam().Position(), {7, 7, 7});
    EXPECT_LT(AngleDegrees(Cam().Rotation(), EulerDegrees({10, 20, 0})), 0.01f);
}

}  // namespace
}  // namespace engine
