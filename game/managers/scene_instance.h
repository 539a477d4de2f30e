#pragma once
// Where a scene keeps its one manager of a kind (its wallet, its sound player...): the manager
// publishes itself when it wakes, and whoever asks finds it through its own scene, so two shops in
// one process never reach each other's. A later manager of the kind in the same scene takes the
// place of the first; one that has gone reads as none.
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scene_system.h"

namespace game {

template <class T>
class SceneInstance final : public engine::SceneSystem {
public:
    static constexpr engine::SystemOrder kOrder{engine::SystemPhase::None, 0};
    using SceneSystem::SceneSystem;

    static void Publish(T& manager) { manager.scene().template System<SceneInstance>().instance = &manager; }

    // The scene's T, or nullptr when it has none (or it has gone).
    static T* Of(const engine::Scene& scene) {
        const SceneInstance* slot = scene.FindSystem<SceneInstance>();
        return slot ? slot->instance.Get() : nullptr;
    }

private:
    engine::Ref<T> instance;
};

}  // namespace game
