#pragma once
// The scene's live UI components (labels, fills, buttons, layouts, panel groups, pictures and
// the stick), kept up to date by their OnEnable and OnDisable, so the UI walk goes down only the
// branches that hold one: a pile of thousands of banknotes costs it nothing. Disabled components
// and inactive objects are not live; the walk's visitors pass them by anyway.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scene_system.h"

namespace engine {

class Component;
class GameObject;

class UiRegistry : public SceneSystem {
public:
    // No frame hook (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    explicit UiRegistry(Scene& scene) : SceneSystem(scene) {}

    static UiRegistry& Of(Scene& scene) { return scene.System<UiRegistry>(); }
    // For a component's OnDisable: the scene's systems may be gone while it is torn down.
    static void RemoveFrom(Scene& scene, Component& component);

    void Add(Component& component);
    void Remove(Component& component);

    // The objects that hold a live UI component, and their ancestors, sorted by address: what
    // the walk visits. Worked out anew on each call, as objects move between parents unseen;
    // once grown to the scene's UI it allocates nothing.
    const std::vector<const GameObject*>& Branches();

private:
    std::vector<Ref<Component>> live;
    std::vector<const GameObject*> branches;
};

}  // namespace engine
