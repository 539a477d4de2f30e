#pragma once

namespace engine {

// Makes MeshRenderer known to the scene loader and template copies.
void RegisterMeshTypes();

}  // namespace engine
