#include "game/systems/player/player_movement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/input/virtual_stick.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/managers/shop_events.h"
#include "game/systems/player/player_animation.h"
#include "support/game_fixture.h"

namespace game {
namespace {

class PlayerMovementTest : public testing::GameFixture {
protected:
    // A player on an open floor facing +z, steered by a scripted stick.
    void Build(bool skewed = false) {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        stick = &s.CreateObject("Stick").AddComponent<engine::VirtualStick>();
        engine::GameObject& body = s.CreateObject("Player");
        auto& rb = body.AddComponent<engine::RigidBody>();
        auto& col = body.AddComponent<engine::Collider>();
        col.shape = engine::ShapeKind::Circle;
        col.radius = 0.4f;
        animator = &body.AddComponent<engine::Animator>();
        auto& anim = body.AddComponent<PlayerAnimation>();
        anim.playerAnim = animator;
        player = &body.AddComponent<PlayerMovement>();
        player->rb = rb;
        player->turnSpeed = 720;
        player->animLerpSpeed = 10;
        player->incrementAmount = 1;
        player->playerAnimation = anim;
        player->useSkewedInput = skewed;
    }

    void Run(double seconds) { engine::EngineLoop::RunSeconds(*scene, seconds); }
    glm::vec3 Position() const { return player->transform().Position(); }
    glm::vec3 Facing() const { return player->transform().Forward(); }
    float Blend() const { return animator->GetFloat(PlayerAnimation::Move()); }

    engine::VirtualStick* stick = nullptr;
    engine::Animator* animator = nullptr;
    PlayerMovement* player = nullptr;
};

TEST_F(PlayerMovementTest, SmallDeflectionBlendsTowardsPointThreeButRunsAtFullSpeed) {
    Build();
    stick->SetInput({0, 0.3f});
    Run(1.0);
    EXPECT_NEAR(Blend(), 0.3f, 0.01f);
    // Five units a second along the facing, whatever the deflection.
    EXPECT_NEAR(Position().z, 5.0f, 0.15f);
    stick->SetInput({0, 1});
    Run(1.0);
    EXPECT_NEAR(Blend(), 1.0f, 0.01f);
    EXPECT_NEAR(Position().z, 10.0f, 0.15f);
}

TEST_F(PlayerMovementTest, SkewedStickUpFacesTheDiagonalAndRunsAlongIt) {
    Build(true);
    stick->SetInput({0, 1});
    Run(0.1);  // 45 degrees at 720 a second is done within a sixteenth of a second
    EXPECT_NEAR(Facing().x, 0.7071f, 1e-3f);
    EXPECT_NEAR(Facing().z, 0.7071f, 1e-3f);
    glm::vec3 before = Position();
    Run(1.0);
    glm::vec3 moved = Position() - before;
    EXPECT_NEAR(moved.x, moved.z, 1e-3f);
    EXPECT_NEAR(glm::length(moved), 5.0f, 0.15f);
}

TEST_F(PlayerMovementTest, ReleasingStopsAtTheNextStepKeepsFacingAndBlendDecays) {
    Build();
    stick->SetInput({1, 0});
    Run(0.5);
    glm::vec3 facing = Facing();
    EXPECT_NEAR(facing.x, 1.0f, 1e-3f);
    stick->Reset();
    scene->Frame(1 / 60.0f);
    glm::vec3 stoppedAt = Position();
    Run(0.5);
    EXPECT_NEAR(glm::distance(Position(), stoppedAt), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(Facing(), facing), 0.0f, 1e-4f);
    EXPECT_LT(Blend(), 0.01f);
}

TEST_F(PlayerMovementTest, HalfTurnAt720DegreesTakesAQuarterSecondWhileRunningForward) {
    Build();
    stick->SetInput({0, -1});  // straight behind the facing
    int frames = 0;
    while (Facing().z > -0.9999f && frames < 120) {
        scene->Frame(1 / 60.0f);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 0.25, 1.5 / 60);
    // It ran along its turning facing: an arc off to one side, not a reversal on the spot.
    EXPECT_GT(std::abs(Position().x), 0.3f);
}

TEST_F(PlayerMovementTest, OfficeStopsHiddenStickYieldsNothingUpgradeRestoresSpeedsCloseResumes) {
    Build();
    Run(0.1);
    ShopEvents::Of(*scene).EnterResourceArea(ResourceType::Player);
    EXPECT_FALSE(stick->gameObject().ActiveSelf());
    stick->SetInput({1, 0});  // a hidden stick yields no input
    glm::vec3 at = Position();
    glm::vec3 facing = Facing();
    Run(0.5);
    EXPECT_NEAR(glm::distance(Position(), at), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(Facing(), facing), 0.0f, 1e-4f);

    ShopEvents::Of(*scene).IncrementSpeedPlayer();
    EXPECT_FLOAT_EQ(player->curSpeed, 6.0f);
    EXPECT_FLOAT_EQ(player->curRotSpeed, 720.0f);
    Run(0.5);
    EXPECT_NEAR(glm::distance(Position(), at), 0.0f, 1e-4f);

    ShopEvents::Of(*scene).CloseUpgradePanel();
    EXPECT_TRUE(stick->gameObject().ActiveSelf());
    stick->SetInput({0, 1});
    Run(1.0);
    EXPECT_NEAR(Position().z - at.z, 6.0f, 0.15f);
}

// An open sheet holds the baker whatever else lets go: a highlight ending under it (the office
// just paid for opens at once) shows no stick and restores no speed, so held keys move nothing;
// only closing the sheet gives the stick back.
TEST_F(PlayerMovementTest, AnOpenSheetHoldsTheBakerThroughAHighlightsEndUntilItIsClosed) {
    Build();
    Run(0.1);
    player->StopMovement(ResourceType::Player);  // the highlight of the new office
    ShopEvents::Of(*scene).EnterResourceArea(ResourceType::Worker);
    stick->FeedKey(engine::StickKey::W, true);
    player->ResumeMovement();  // the highlight's end
    EXPECT_FALSE(stick->gameObject().ActiveSelf());
    EXPECT_EQ(player->curSpeed, 0.0f);
    const glm::vec3 at = Position();
    Run(1.5);
    EXPECT_NEAR(glm::distance(Position(), at), 0.0f, 1e-4f) << "walked under the open sheet";

    ShopEvents::Of(*scene).CloseUpgradePanel();
    EXPECT_TRUE(stick->gameObject().ActiveSelf());
    stick->FeedKey(engine::StickKey::W, true);  // the close centred the stick: pressed again
    Run(1.0);
    EXPECT_NEAR(Position().z - at.z, 5.0f, 0.15f) << "closing gives movement back";

    // Without a sheet, the highlight's end lets go at once.
    player->StopMovement(ResourceType::Player);
    player->ResumeMovement();
    EXPECT_TRUE(stick->gameObject().ActiveSelf());
    EXPECT_EQ(player->curSpeed, player->speed);
}

// Stopping sets the parameter to 0 once but keeps the blend value: from the next frame the
// walk blend eases down from where it was instead of snapping to standing.
TEST_F(PlayerMovementTest, StoppingZeroesTheParameterOnceAndTheBlendThenEasesDown) {
    Build();
    stick->SetInput({0, 1});
    Run(1.0);
    ASSERT_NEAR(Blend(), 1.0f, 0.01f);
    ShopEvents::Of(*scene).EnterResourceArea(ResourceType::Player);
    EXPECT_EQ(Blend(), 0.0f);
    EXPECT_NEAR(player->animSpeed, 1.0f, 0.01f);
    scene->Frame(1 / 60.0f);
    // One frame of easing at 10 a second from 1 towards 0.
    EXPECT_NEAR(Blend(), 1.0f - 10.0f / 60.0f, 0.02f);
    Run(1.0);
    EXPECT_LT(Blend(), 0.01f);
}

TEST_F(PlayerMovementTest, BoughtSpeedIsSavedAndComesBackOnRestart) {
    Build();
    ShopEvents::Of(*scene).IncrementSpeedPlayer();
    ShopEvents::Of(*scene).IncrementSpeedPlayer();
    EXPECT_FLOAT_EQ(prefs->GetFloat("PlayerSpeed", 0), 7.0f);
    Build();
    EXPECT_FLOAT_EQ(player->speed, 7.0f);
}

// An edited save must not freeze the player: a speed the physics would refuse every step is
// refused once at load, naming the key, and the scene's speed is used.
TEST_F(PlayerMovementTest, ASpeedBeyondReasonInTheSaveIsRefusedOnceAndTheSceneSpeedUsed) {
    for (const float stored : {1e30f, -1e30f, 1001.0f}) {
        SCOPED_TRACE(stored);
        prefs->SetFloat("PlayerSpeed", stored);
        engine::Log::Capture log;
        Build();
        EXPECT_FLOAT_EQ(player->speed, 5.0f);
        stick->SetInput({0, 1});
        Run(1.0);
        EXPECT_NEAR(Position().z, 5.0f, 0.15f);
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains("\"PlayerSpeed\"")) << log.Lines()[0].text;
    }
    // A fast but sane upgraded speed is kept.
    prefs->SetFloat("PlayerSpeed", 40.0f);
    Build();
    EXPECT_FLOAT_EQ(player->speed, 40.0f);
}

}  // namespace
}  // namespace game
