/*
 * Simulates one effect's particles. Play resets the clock and counters, Update turns elapsed time
 * into a number of particles due, and Emit creates them within the storage reserved at Play;
 * Update then ages, moves and removes them. `emitting` ends with the emission time, while
 * `playing` lasts until the last particle is gone. OnEnable lists the effect with the scene's
 * system before it may call Play.
 */
#include "engine/fx/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_effect_system.h"

namespace engine {
namespace {
// A looping effect of no length would emit a cycle every frame.
constexpr float kMinLoopDuration = 0.05f;
}  // namespace

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("duration", &ParticleEffect::duration);
    t.Field("loop", &ParticleEffect::loop);
    t.Field("playOnAwake", &ParticleEffect::playOnAwake);
    t.Field("burst", &ParticleEffect::burst);
    t.Field("colour", &ParticleEffect::colour);
    t.Field("size", &ParticleEffect::size);
    t.Field("count", &ParticleEffect::count);
    t.Field("speed", &ParticleEffect::speed);
    t.Field("lifetime", &ParticleEffect::lifetime);
    t.Field("spread", &ParticleEffect::spread);
    t.Field("gravity", &ParticleEffect::gravity);
    t.Operation("Play", &ParticleEffect::Play);
    t.Operation("Stop", &ParticleEffect::Stop);
}

void ParticleEffect::Play() {
    // An inactive effect would hang in the air where it was told to start.
    if (!gameObject().ActiveInHierarchy() || !IsEnabled()) return;
    ++playCount;
    // Fixed until the next Play, so a later change to `count` cannot outgrow the storage reserved
    // below.
    clampedCount = std::clamp(count, 0, kMaxParticles);
    particles.clear();
    particles.reserve(static_cast<size_t>(clampedCount));
    time = 0;
    emitted = 0;
    playing = true;
    emitting = true;
    if (burst) Emit(clampedCount);
}

void ParticleEffect::Stop() {
    emitting = false;
    playing = false;
}

void ParticleEffect::Clear() {
    particles.clear();
}

void ParticleEffect::OnEnable() {
    ParticleEffectSystem::Of(scene()).Add(*this);
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    Stop();
    Clear();
    // The scene's systems outlive its components, also while the scene is torn down.
    if (ParticleEffectSystem* system = scene().FindSystem<ParticleEffectSystem>()) system->Remove(*this);
}

// A xorshift step; its top 24 bits over 2^24 give a value in [0, 1) that a float holds exactly.
// Play does not reseed, so the sequence carries on from one run to the next.
float ParticleEffect::Random01() {
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return static_cast<float>(random >> 8) / 16777216.0f;
}

void ParticleEffect::Emit(int n) {
    // Particles still alive from an earlier cycle take up room: with a count of 20 and 15 alive,
    // at most 5 are added.
    n = std::min(n, clampedCount - static_cast<int>(particles.size()));
    if (n <= 0) return;
    const Transform& t = transform();
    const glm::vec3 origin = t.Position();
    const glm::quat rotation = t.Rotation();
    const float cone = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    for (int i = 0; i < n; ++i) {
        // Uniform over the spherical cap of the cone.
        const float cosTheta = 1.0f - Random01() * (1.0f - std::cos(cone));
        // Rounding can push the difference just below zero, and its square root would then be NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = Random01() * glm::two_pi<float>();
        const glm::vec3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
        // Varies the speed between 0.75 and 1.25 times: a speed of 2 gives 1.5 to 2.5.
        const float jitter = 0.75f + 0.5f * Random01();
        particles.push_back(Particle{origin, rotation * local * (speed * jitter), 0.0f});
    }
    emitted += n;
}

void ParticleEffect::Update() {
    const float dt = FrameTime().deltaTime;
    if (emitting) {
        time += dt;
        const float cycle = loop ? std::max(duration, kMinLoopDuration) : std::max(duration, 0.0f);
        if (!burst && cycle > 0) {
            // Counts from the start of the cycle, not per frame, so fractions are not lost: 20
            // particles over 1 s make 5 due at 0.25 s, less those already emitted.
            const int due = static_cast<int>(static_cast<float>(clampedCount) * std::min(time / cycle, 1.0f));
            Emit(due - emitted);
        }
        if (time >= cycle) {
            if (loop) {
                // Keeps the overshoot so that cycles do not drift: 1.1 s into a 1 s cycle restarts
                // at 0.1 s.
                time = std::fmod(time, cycle);
                emitted = 0;
                if (burst) Emit(clampedCount);
            } else {
                // With a duration of 0 the gradual branch above is skipped, so the whole count
                // comes out here.
                if (!burst) Emit(clampedCount - emitted);
                emitting = false;
            }
        }
    }
    for (size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.age += dt;
        if (p.age >= lifetime) {
            // Fills the gap with the last particle. The index stays put, so the moved particle is
            // still aged and moved this frame.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (playing && !emitting && particles.empty()) playing = false;
}

glm::vec4 ParticleEffect::ColourOf(const Particle& particle) const {
    // Alpha falls linearly: an age of 0.25 s in a 1 s lifetime leaves 75%. A lifetime of 0 gives 0
    // instead of dividing by it.
    const float left = lifetime > 0 ? std::clamp(1.0f - particle.age / lifetime, 0.0f, 1.0f) : 0.0f;
    return {colour.x, colour.y, colour.z, colour.w * left};
}

}  // namespace engine
