/*
 * Gives a game object, its transform and its components their ids in the scene's table, and tells
 * the scene when the active flag, the parent or the components change.
 */
#include "engine/core/game_object.h"

#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : owner(&scene), name(std::move(name)), xform(*this) {
    scene.Objects().Add(*this);
    scene.Objects().Add(xform);
}

GameObject::~GameObject() {
    // Components go before the transform so that their destructors still see a whole object.
    components.clear();
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &xform; t; t = t->Parent())
        if (!t->gameObject().activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf == active) return;
    activeSelf = active;
    owner->OnActiveChanged(*this);
}

std::string GameObject::Path() const {
    std::string path = name;
    for (const Transform* t = xform.Parent(); t; t = t->Parent()) path = t->gameObject().name + "/" + path;
    return path;
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner = this;
    owner->Objects().Add(c);
    components.push_back(std::move(component));
    // By now the component has its owner, its id and its place in the list, so GetComponent and a
    // Ref already find it while the scene handles the call.
    owner->OnComponentAttached(c);
    return c;
}

void GameObject::OnParentChanged() {
    owner->OnParentChanged(*this);
}

}  // namespace engine
