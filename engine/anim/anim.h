#pragma once
// Animation state for the procedural characters. The game writes parameters; the renderer reads
// them to pose the characters (walk bob, sitting, arms out while carrying).
//
//   Animator   float and trigger parameters by hashed name, per-layer weights
//   IkSolver   its enabled flag switches the full-body IK pose on and off
#include "engine/anim/animator.h"
#include "engine/anim/ik_solver.h"

namespace engine {

// Makes the animation components known to the scene loader.
void RegisterAnimTypes();

}  // namespace engine
