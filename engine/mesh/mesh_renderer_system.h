#pragma once
// The scene's live mesh renderers, kept up to date by their OnEnable and OnDisable, so a frame
// walks exactly the renderers to draw without searching the scene. Collect turns them into a
// DrawList; once the list has grown to the scene's size it allocates nothing.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scene_system.h"
#include "engine/mesh/draw_list.h"

namespace engine {

class MeshRenderer;

class MeshRendererSystem : public SceneSystem {
public:
    // No frame hook (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    explicit MeshRendererSystem(Scene& scene) : SceneSystem(scene) {}

    static MeshRendererSystem& Of(Scene& scene) { return scene.System<MeshRendererSystem>(); }

    // Replaces the list's instances and shadows with the live renderers'; the camera, the
    // light and the billboards are the caller's.
    void Collect(DrawList& list) const;

    int LiveCount() const { return static_cast<int>(live.size()); }

private:
    friend class MeshRenderer;
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);

    std::vector<Ref<MeshRenderer>> live;
};

}  // namespace engine
