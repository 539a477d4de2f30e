#pragma once
// A simple particle effect: sprites thrown out of the object's position in a cone around its
// up axis, pulled down by `gravity`, fading out over their lifetime. The simulation runs
// headless in Update (scaled time) in world space; the renderer draws Particles() of the live
// effects (ParticleEffectSystem) as billboards. Storage is sized at Play, so frames never
// allocate.
//
// Play restarts the effect from the beginning, clearing what was alive. A non-looping effect
// plays until its `duration` is over and its last particle has died; Stop ends emission at once
// and lets the live particles fade; disabling the object clears them.
#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_builder.h"

namespace engine {

struct Particle {
    glm::vec3 position{0};  // world
    glm::vec3 velocity{0};  // world units a second
    float age = 0;          // seconds
};

class ParticleEffect : public Component {
public:
    static constexpr int kMaxParticles = 2048;

    float duration = 1;  // seconds of emission per cycle
    bool loop = false;
    bool playOnAwake = false;
    // All `count` particles at the start of each cycle; otherwise spread evenly over it.
    bool burst = true;
    glm::vec4 colour{1};
    float size = 0.2f;   // world units across
    int32_t count = 20;  // particles a cycle, and the most alive at once
    float speed = 2;     // world units a second at emission
    float lifetime = 1;  // seconds
    float spread = 30;   // degrees from the up axis
    float gravity = 0;   // world units a second squared, downwards

    void Play();
    void Stop();
    // Cleared particles too.
    void Clear();
    bool IsPlaying() const { return playing; }
    bool IsEmitting() const { return emitting; }
    int64_t PlayCount() const { return playCount; }

    // The live particles.
    std::span<const Particle> Particles() const { return particles; }
    // The effect's colour with alpha fading to 0 at the end of the particle's life.
    glm::vec4 ColourOf(const Particle& particle) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(TypeBuilder<ParticleEffect>& t);

private:
    friend class ParticleEffectSystem;
    void Emit(int n);
    float Random01();

    std::vector<Particle> particles;
    float time = 0;
    int emitted = 0;       // this cycle
    int clampedCount = 0;  // `count` as clamped at Play
    int64_t playCount = 0;
    bool playing = false;
    bool emitting = false;
    uint32_t random = 0x2545f491u;
    int listIndex = -1;  // place in the system's list while live
};

}  // namespace engine
