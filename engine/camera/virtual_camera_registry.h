#pragma once
// The live virtual cameras of a scene, kept by the cameras themselves as they are enabled and
// disabled, so the brain picks one each frame without searching the scene.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_system.h"

namespace engine {

class VirtualCamera;

class VirtualCameraRegistry : public SceneSystem {
public:
    // No frame hook (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    explicit VirtualCameraRegistry(Scene& scene) : SceneSystem(scene) {}

    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);

    // The live camera of highest priority; on a tie the one made live last. nullptr when none.
    VirtualCamera* Best() const;
    size_t LiveCount() const { return live.size(); }

private:
    std::vector<Ref<VirtualCamera>> live;
    uint64_t lastStamp = 0;
};

}  // namespace engine
