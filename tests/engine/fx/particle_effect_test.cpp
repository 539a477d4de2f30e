/*
 * Drives one particle effect through bursts, replay, looping, steady emission and deactivation,
 * then checks its particles, play state and play count. Each test builds its own Fixture, adjusts
 * the effect's fields where needed, calls Play and advances simulated time with
 * EngineLoop::RunSeconds. The expected values follow from the fixture's ten particles, 0.5 s
 * lifetime and 0.2 s duration.
 */
#include "engine/fx/particle_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

struct Fixture {
    Scene scene;
    GameObject* object;
    ParticleEffect* fx;

    Fixture() {
        auto build = scene.Build();
        object = &scene.CreateObject("UnlockVfx");
        // Off the origin, so particles born at the world origin instead of at the object would be
        // noticed.
        object->transform().SetPosition({2, 0, 3});
        fx = &object->AddComponent<ParticleEffect>();
        fx->count = 10;
        fx->lifetime = 0.5f;
        fx->duration = 0.2f;
        fx->speed = 4;
        fx->spread = 20;
    }
};

TEST(ParticleEffect, BurstThrowsParticlesUpFromTheObjectUntilTheyDie) {
    Fixture f;
    f.fx->gravity = 10;
    f.fx->Play();
    EXPECT_TRUE(f.fx->IsPlaying());
    ASSERT_EQ(f.fx->Particles().size(), 10u);
    // A copy, because the simulation goes on changing the live particles and the later checks need
    // the starting velocities.
    std::vector<Particle> start(f.fx->Particles().begin(), f.fx->Particles().end());
    for (const Particle& p : start) {
        EXPECT_EQ(p.position, glm::vec3(2, 0, 3));
        // Inside the 20 degree cone around up, at about `speed`.
        EXPECT_GE(glm::normalize(p.velocity).y, std::cos(glm::radians(20.0f)) - 1e-5f);
        EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1.0f);
    }

    EngineLoop::RunSeconds(f.scene, 0.1);
    ASSERT_EQ(f.fx->Particles().size(), 10u);
    for (size_t i = 0; i < start.size(); ++i) {
        const Particle& p = f.fx->Particles()[i];
        EXPECT_NEAR(p.velocity.y, start[i].velocity.y - 10 * 0.1f, 1e-3f);  // gravity
        EXPECT_NEAR(p.position.x, 2 + start[i].velocity.x * 0.1f, 1e-3f);
        // Even at speed 3 on the cone's edge the climb is about 3 * 0.94 * 0.1 - 0.05 = 0.23.
        EXPECT_GT(p.position.y, 0.2f);
        EXPECT_NEAR(f.fx->ColourOf(p).w, 1 - 0.1f / 0.5f, 0.02f);  // fading over its life
    }

    // 0.55 s in total, past the 0.5 s lifetime, so the effect ends without a Stop.
    EngineLoop::RunSeconds(f.scene, 0.45);
    EXPECT_TRUE(f.fx->Particles().empty());
    EXPECT_FALSE(f.fx->IsPlaying());
    EXPECT_EQ(f.fx->PlayCount(), 1);
}

TEST(ParticleEffect, PlayAgainRestartsAtTheNewPlace) {
    Fixture f;
    f.fx->Play();
    // The first burst is still alive at 0.3 s, so finding ten particles rather than twenty below
    // shows that Play drops the old ones.
    EngineLoop::RunSeconds(f.scene, 0.3);
    f.object->transform().SetPosition({-5, 1, 0});
    f.fx->Play();
    EXPECT_EQ(f.fx->PlayCount(), 2);
    ASSERT_EQ(f.fx->Particles().size(), 10u);
    for (const Particle& p : f.fx->Particles()) {
        EXPECT_EQ(p.position, glm::vec3(-5, 1, 0));
        EXPECT_EQ(p.age, 0.0f);
    }
}

TEST(ParticleEffect, LoopKeepsPlayingWithoutReallocatingUntilStopped) {
    Fixture f;
    f.fx->loop = true;
    f.fx->Play();
    const Particle* storage = f.fx->Particles().data();
    // Fifteen durations of 0.2 s, enough for storage that grew with each round to move.
    EngineLoop::RunSeconds(f.scene, 3);
    EXPECT_TRUE(f.fx->IsPlaying());
    EXPECT_FALSE(f.fx->Particles().empty());
    EXPECT_LE(f.fx->Particles().size(), 10u);
    EXPECT_EQ(f.fx->Particles().data(), storage);

    f.fx->Stop();
    EXPECT_FALSE(f.fx->IsPlaying());
    size_t left = f.fx->Particles().size();
    EngineLoop::RunSeconds(f.scene, 0.1);
    EXPECT_LE(f.fx->Particles().size(), left);  // fading, none new
    EngineLoop::RunSeconds(f.scene, 0.5);
    EXPECT_TRUE(f.fx->Particles().empty());
    EXPECT_EQ(f.fx->PlayCount(), 1);
}

TEST(ParticleEffect, SteadyEmissionSpreadsTheCountOverTheDuration) {
    Fixture f;
    f.fx->burst = false;
    // Ten particles over 1 s make about five by 0.5 s; the 2 s lifetime keeps any from dying
    // before the last check.
    f.fx->duration = 1;
    f.fx->lifetime = 2;
    f.fx->Play();
    EXPECT_TRUE(f.fx->Particles().empty());
    EngineLoop::RunSeconds(f.scene, 0.5);
    EXPECT_NEAR(static_cast<double>(f.fx->Particles().size()), 5.0, 1.0);
    EngineLoop::RunSeconds(f.scene, 0.6);
    EXPECT_EQ(f.fx->Particles().size(), 10u);
    // Emission ended at 1 s, but living particles still count as playing.
    EXPECT_TRUE(f.fx->IsPlaying());
}

TEST(ParticleEffect, InactiveEffectIgnoresPlayAndDeactivatingClearsIt) {
    Fixture f;
    f.fx->loop = true;
    f.fx->Play();
    f.object->SetActive(false);
    EXPECT_FALSE(f.fx->IsPlaying());
    EXPECT_TRUE(f.fx->Particles().empty());
    f.fx->Play();
    EXPECT_FALSE(f.fx->IsPlaying());
    EXPECT_EQ(f.fx->PlayCount(), 1);

    // Set after the effect has already played, so it is the reactivation that starts it, and that
    // start counts as a play.
    f.fx->playOnAwake = true;
    f.object->SetActive(true);
    EXPECT_TRUE(f.fx->IsPlaying());
    EXPECT_EQ(f.fx->PlayCount(), 2);
}

}  // namespace
}  // namespace engine
