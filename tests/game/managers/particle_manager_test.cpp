/*
 * Checks that an effect is moved to a requested place and then played, both through a tween and
 * not inside the call itself. Make builds one manager with one or two effects, and Frame advances
 * the scene so that a pending tween can run.
 */
#include "game/managers/particle_manager.h"

#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/tween/tweens.h"
#include "support/game_fixture.h"

namespace game {
namespace {

class ParticleManagerTest : public testing::GameFixture {
protected:
    ParticleManager* manager = nullptr;
    engine::ParticleEffect* unlock = nullptr;

    void Make(bool withUpgradeEffect) {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        unlock = &s.CreateObject("UnlockVfx").AddComponent<engine::ParticleEffect>();
        unlock->duration = 2;
        manager = &s.CreateObject("Particles").AddComponent<ParticleManager>();
        manager->unlockVfx = unlock;
        // Without this the manager's upgrade reference stays null, which is the missing-effect
        // case.
        if (withUpgradeEffect)
            manager->upgradeVfx = &s.CreateObject("UpgradeVfx").AddComponent<engine::ParticleEffect>();
    }
    void Frame() { engine::EngineLoop::RunFrames(GetScene(), 1); }
};

TEST_F(ParticleManagerTest, TheOneEffectMovesOnTheNextTweenUpdateThenPlaysAndASecondCallRestartsIt) {
    Make(true);
    manager->PlayUnlockVfxAt({3, 0, 4});
    // Nothing may happen before the tween update; playing at once would show the effect at its old
    // position.
    EXPECT_EQ(unlock->PlayCount(), 0);
    EXPECT_NEAR(glm::distance(unlock->transform().Position(), glm::vec3(0)), 0, 1e-6f);
    Frame();
    EXPECT_NEAR(glm::distance(unlock->transform().Position(), glm::vec3(3, 0, 4)), 0, 1e-6f);
    EXPECT_EQ(unlock->PlayCount(), 1);
    EXPECT_TRUE(unlock->IsPlaying());

    // Still playing at the first zone: the same effect goes to the second and starts over.
    engine::EngineLoop::RunSeconds(GetScene(), 0.5);
    // Half a second into a duration of 2, so the second call really interrupts a running effect.
    ASSERT_TRUE(unlock->IsPlaying());
    manager->PlayUnlockVfxAt({-2, 0, 1});
    Frame();
    EXPECT_NEAR(glm::distance(unlock->transform().Position(), glm::vec3(-2, 0, 1)), 0, 1e-6f);
    EXPECT_EQ(unlock->PlayCount(), 2);
    EXPECT_EQ(manager->upgradeVfx->PlayCount(), 0);
}

TEST_F(ParticleManagerTest, AMissingOrDestroyedEffectIsSkipped) {
    Make(false);
    GetScene().Destroy(unlock->gameObject());
    Frame();
    manager->PlayUpgradeVfxAt({1, 0, 1});
    manager->PlayUnlockVfxAt({1, 0, 1});
    // One reference is null and the other's object is destroyed; neither call may leave a tween
    // behind that would touch it in the next frame.
    EXPECT_EQ(engine::Tweens::Of(GetScene()).ActiveCount(), 0);
    Frame();
}

}  // namespace
}  // namespace game
