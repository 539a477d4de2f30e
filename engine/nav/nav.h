#pragma once
// Navigation: a navmesh baked from the scene's floor and obstacle boxes, and a crowd of agents
// walking on it (Recast and Detour, kept out of these headers).
//
//   NavSurface   marks an object's box as walkable floor or as a solid obstacle (nav_surface.h)
//   NavAgent     walks its object to a destination: speed, stopped, enabled (nav_agent.h)
//   NavSystem    the scene's mesh and crowd; bakes once the scene has loaded (nav_system.h)
//   NavWorld     the mesh and crowd without a scene, for tools and tests (nav_world.h)
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/nav_world.h"

namespace engine {

// Makes NavSurface and NavAgent known to the scene loader and template copies.
void RegisterNavTypes();

}  // namespace engine
