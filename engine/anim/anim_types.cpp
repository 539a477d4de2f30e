/*
 * Registers the animation component classes under the names given as strings here.
 */
#include "engine/anim/anim.h"
#include "engine/core/type_registry.h"

namespace engine {

void RegisterAnimTypes() {
    TypeRegistry::Get().Register<Animator>("Animator");
    TypeRegistry::Get().Register<IkSolver>("IkSolver");
}

}  // namespace engine
