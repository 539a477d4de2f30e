#pragma once
// Reused copies of templates. Take hands out an inactive copy of the template when one has been
// returned, else makes a new one; Return puts a copy back. A busy user (banknotes flying onto a
// pile) then makes and destroys no objects once warmed.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scene_system.h"

namespace engine {

class ObjectPool : public SceneSystem {
public:
    // No frame hook (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    explicit ObjectPool(Scene& scene) : SceneSystem(scene) {}

    static ObjectPool& Of(Scene& scene);

    // An active copy of the template with no parent, at the world pose, with the template's
    // scale. Throws std::invalid_argument when the template is missing.
    GameObject& Take(const Prefab& prefab, glm::vec3 position, glm::quat rotation);
    // Kills the object's tweens, deactivates and unparents it, and keeps it for the next Take of
    // its template. Returning it again is harmless; an object this pool did not make is logged
    // as an error and only deactivated.
    void Return(GameObject& object);

    // Copies waiting in the pool for a Take of this template.
    int FreeCount(const Prefab& prefab) const;

private:
    struct Copy {
        Ref<GameObject> object;
        uint64_t prefab = 0;
        bool pooled = false;
    };
    static uint64_t Key(ObjectId id) { return uint64_t{id.index} << 32 | id.generation; }
    void ForgetDestroyed();

    std::unordered_map<uint64_t, Copy> copies;                          // by the copy's id
    std::unordered_map<uint64_t, std::vector<Ref<GameObject>>> pooled;  // by the template's id
    size_t sweepAt = 256;
};

}  // namespace engine
