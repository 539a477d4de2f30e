/*
 * Passes a component's requests on to its owner object and the scene, and looks up its registered
 * type. SetEnabled and StartRoutine tolerate a missing owner; the accessors and the other routine
 * calls need a component that is already attached.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace engine {

Transform& Component::transform() const {
    return owner->transform();
}
Scene& Component::scene() const {
    return owner->scene();
}
const Time& Component::FrameTime() const {
    return owner->scene().GetTime();
}

void Component::SetEnabled(bool on) {
    // Only a real change reaches the scene. Without an owner the flag is just stored.
    if (enabled == on) return;
    enabled = on;
    if (owner) owner->scene().OnEnabledChanged(*this);
}

void Component::StartRoutine(std::string_view name, Routine routine) {
    // An inactive object cannot run routines, as a deactivated one stops them.
    if (!owner || !owner->ActiveInHierarchy() || owner->IsTemplate()) return;
    scene().Routines().Start(*this, name, std::move(routine));
}
void Component::StopRoutine(std::string_view name) {
    scene().Routines().Stop(*this, name);
}
void Component::StopAllRoutines() {
    scene().Routines().StopAll(*this);
}
bool Component::IsRoutineRunning(std::string_view name) const {
    return scene().Routines().IsRunning(*this, name);
}

const TypeInfo* Component::Type() const {
    // typeid of the object, not the pointer, gives the derived type even when called through a
    // Component.
    return TypeRegistry::Get().Find(std::type_index(typeid(*this)));
}

std::string Component::TypeName() const {
    const TypeInfo* t = Type();
    // The fallback text depends on the compiler, so it suits messages, not stored keys.
    return t ? t->name : std::string(typeid(*this).name());
}

}  // namespace engine
