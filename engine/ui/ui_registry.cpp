#include "engine/ui/ui_registry.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

void UiRegistry::RemoveFrom(Scene& scene, Component& component) {
    if (UiRegistry* registry = scene.FindSystem<UiRegistry>()) registry->Remove(component);
}

void UiRegistry::Add(Component& component) {
    for (const Ref<Component>& ref : live)
        if (ref.Get() == &component) return;
    live.emplace_back(component);
}

// Swap with the last: the walk keeps the scene's order, not this list's.
void UiRegistry::Remove(Component& component) {
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (live[i].Get() != &component) continue;
        live[i] = live.back();
        live.pop_back();
        return;
    }
}

const std::vector<const GameObject*>& UiRegistry::Branches() {
    branches.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
        const Component* component = live[i].Get();
        if (component == nullptr) continue;  // destroyed without being disabled
        live[kept++] = live[i];
        for (const Transform* t = &component->transform(); t != nullptr; t = t->Parent())
            branches.push_back(&t->gameObject());
    }
    live.resize(kept);
    std::sort(branches.begin(), branches.end());
    branches.erase(std::unique(branches.begin(), branches.end()), branches.end());
    return branches;
}

}  // namespace engine
