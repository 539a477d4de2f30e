#pragma once
// The scene's live particle effects, kept up to date by their OnEnable and OnDisable (like the
// mesh renderers), so drawing turns their particles into billboards without searching the scene.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scene_system.h"
#include "engine/mesh/draw_list.h"

namespace engine {

class ParticleEffect;

class ParticleEffectSystem : public SceneSystem {
public:
    // No frame hook (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    explicit ParticleEffectSystem(Scene& scene) : SceneSystem(scene) {}

    static ParticleEffectSystem& Of(Scene& scene) { return scene.System<ParticleEffectSystem>(); }

    // Appends one billboard per live particle, coloured and faded by its effect. Allocates only
    // when `out` has to grow.
    void AppendBillboards(std::vector<Billboard>& out) const;

    int LiveCount() const { return static_cast<int>(live.size()); }

private:
    friend class ParticleEffect;
    void Add(ParticleEffect& effect);
    void Remove(ParticleEffect& effect);

    std::vector<Ref<ParticleEffect>> live;
};

}  // namespace engine
