#pragma once
// A template object of the scene, copied with Scene::Instantiate. Its own header, so a component
// that holds one does not need the whole scene.
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {

struct Prefab {
    Ref<GameObject> root;
    explicit operator bool() const { return static_cast<bool>(root); }
    GameObject* Get() const { return root.Get(); }
};

}  // namespace engine
