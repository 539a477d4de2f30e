/*
 * Describes the hand target and pose weight as named fields.
 */
#include "engine/anim/ik_solver.h"

namespace engine {

void IkSolver::Describe(TypeBuilder<IkSolver>& t) {
    t.Field("target", &IkSolver::target);
    t.Field("weight", &IkSolver::weight);
}

}  // namespace engine
