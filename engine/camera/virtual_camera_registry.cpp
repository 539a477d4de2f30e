/*
 * Keeps weak handles to the enabled virtual cameras and picks one by priority, then by newest
 * stamp. Best scans the whole list and skips handles that read empty or inactive.
 */
#include "engine/camera/virtual_camera_registry.h"

#include <algorithm>

#include "engine/camera/virtual_camera.h"

namespace engine {

void VirtualCameraRegistry::Add(VirtualCamera& camera) {
    // Adding a listed camera again renews its stamp, so it wins ties, without a second entry.
    camera.liveStamp = ++lastStamp;
    if (std::find(live.begin(), live.end(), &camera) == live.end()) live.emplace_back(camera);
}

void VirtualCameraRegistry::Remove(VirtualCamera& camera) {
    live.erase(std::remove(live.begin(), live.end(), &camera), live.end());
}

VirtualCamera* VirtualCameraRegistry::Best() const {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& ref : live) {
        VirtualCamera* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->LiveStamp() > best->LiveStamp()))
            best = c;
    }
    return best;
}

}  // namespace engine
