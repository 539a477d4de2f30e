/*
 * Recycles copies of templates through two maps: `copies` holds a record of each copy made here,
 * and `pooled` holds a stack of returned ones per template. Take pops that stack until a usable
 * copy turns up and instantiates a new one otherwise; Return flips the record's flag and pushes.
 * The flag, not presence in a stack, decides whether a copy is free, so stale stack entries are
 * dropped when popped. Records of destroyed objects are swept out only in Take, just before a new
 * copy is made.
 */
#include "engine/pool/object_pool.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/tween/tweens.h"

namespace engine {

ObjectPool& ObjectPool::Of(Scene& scene) {
    return scene.System<ObjectPool>();
}

GameObject& ObjectPool::Take(const Prefab& prefab, glm::vec3 position, glm::quat rotation) {
    GameObject* source = prefab.Get();
    if (!source) throw std::invalid_argument("ObjectPool::Take: the template is missing");
    const uint64_t prefabKey = Key(source->Id());
    if (auto list = pooled.find(prefabKey); list != pooled.end()) {
        auto& free = list->second;
        while (!free.empty()) {
            GameObject* o = free.back().Get();
            free.pop_back();
            if (!o) continue;  // destroyed while pooled
            auto copy = copies.find(Key(o->Id()));
            if (copy == copies.end() || !copy->second.pooled) continue;
            copy->second.pooled = false;
            // Someone switched it back on while it was pooled: it is theirs now.
            if (o->ActiveSelf()) continue;
            Transform& t = o->transform();
            t.SetParent(nullptr, false);
            // Without a parent the local scale is the world scale, so this undoes any scaling left
            // by the last user.
            t.SetLocalScale(source->transform().LocalScale());
            t.SetPosition(position);
            t.SetRotation(rotation);
            o->SetActive(true);
            return *o;
        }
    }
    if (copies.size() >= sweepAt) ForgetDestroyed();
    GameObject& made = scene.Instantiate(*source, position, rotation);
    copies[Key(made.Id())] = Copy{Ref<GameObject>(made), prefabKey, false};
    if (!made.ActiveSelf()) made.SetActive(true);
    return made;
}

void ObjectPool::Return(GameObject& object) {
    auto it = copies.find(Key(object.Id()));
    if (it == copies.end()) {
        Log::Error("ObjectPool: '" + object.Path() + "' was not taken from the pool; it is only deactivated");
        object.SetActive(false);
        return;
    }
    if (it->second.pooled) {
        object.SetActive(false);
        return;
    }
    // Set before the object is deactivated, so a nested Return of the same object takes the branch
    // above and cannot push it twice.
    it->second.pooled = true;
    pooled[it->second.prefab].emplace_back(object);
    // OnDisable callbacks may take from the pool again: nothing of the map is used after this.
    if (Tweens* tweens = scene.FindSystem<Tweens>()) tweens->Kill(object.transform());
    object.SetActive(false);
    object.transform().SetParent(nullptr, false);
}

int ObjectPool::FreeCount(const Prefab& prefab) const {
    GameObject* source = prefab.Get();
    if (!source) return 0;
    auto list = pooled.find(Key(source->Id()));
    if (list == pooled.end()) return 0;
    int n = 0;
    for (const Ref<GameObject>& ref : list->second) {
        GameObject* o = ref.Get();
        if (!o) continue;
        auto copy = copies.find(Key(o->Id()));
        if (copy != copies.end() && copy->second.pooled && !o->ActiveSelf()) ++n;
    }
    return n;
}

void ObjectPool::ForgetDestroyed() {
    std::erase_if(copies, [](const auto& entry) { return !entry.second.object; });
    for (auto& [key, free] : pooled) std::erase_if(free, [](const Ref<GameObject>& ref) { return !ref; });
    // Doubling spreads the cost of sweeps: 300 survivors put the next one at 600 records, while
    // 100 survivors leave it at 256.
    sweepAt = std::max<size_t>(256, copies.size() * 2);
}

}  // namespace engine
