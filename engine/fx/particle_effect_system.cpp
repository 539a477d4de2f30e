/*
 * Keeps a gapless list in which each effect stores its own index, so removal needs no search.
 * Drawing walks the list and skips references that no longer resolve.
 */
#include "engine/fx/particle_effect_system.h"

#include "engine/fx/particle_effect.h"

namespace engine {

void ParticleEffectSystem::Add(ParticleEffect& effect) {
    // A second Add must not create another entry, or the effect would be drawn twice.
    if (effect.listIndex >= 0) return;
    effect.listIndex = static_cast<int>(live.size());
    live.emplace_back(effect);
}

// Swap with the last: billboards are blended without sorting, so their order is free.
void ParticleEffectSystem::Remove(ParticleEffect& effect) {
    const int index = effect.listIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= live.size()) return;
    effect.listIndex = -1;
    // If A leaves the list A, B, C, then C moves to index 0 and must record that, or its own
    // removal would use the old index 2.
    if (static_cast<std::size_t>(index) + 1 != live.size()) {
        live[static_cast<std::size_t>(index)] = live.back();
        if (ParticleEffect* moved = live[static_cast<std::size_t>(index)].Get()) moved->listIndex = index;
    }
    live.pop_back();
}

void ParticleEffectSystem::AppendBillboards(std::vector<Billboard>& out) const {
    for (const Ref<ParticleEffect>& ref : live) {
        const ParticleEffect* effect = ref.Get();
        if (effect == nullptr) continue;
        for (const Particle& p : effect->Particles()) {
            const glm::vec4 colour = effect->ColourOf(p);
            if (colour.w > 0.0f) out.push_back(Billboard{p.position, effect->size, colour});
        }
    }
}

}  // namespace engine
