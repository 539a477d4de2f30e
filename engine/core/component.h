#pragma once
// Base of every behaviour attached to a game object. The scene calls the lifecycle operations
// in a fixed order (see Scene); components override the ones they need.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/frame_hook.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/routines/routine.h"

namespace engine {

class Collider;
class GameObject;
class Scene;
class Transform;
class TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    Scene& scene() const;
    const Time& FrameTime() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy: the component gets its calls.
    bool IsActiveAndEnabled() const { return live; }

    template <class T>
    T* GetComponent() const;

    // Routines owned by this component stop when its object is deactivated or destroyed.
    void StartRoutine(std::string_view name, Routine routine);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    // The registered type of this component, or nullptr for an unregistered one.
    const TypeInfo* Type() const;
    std::string TypeName() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner = nullptr;
    bool enabled = true;
    bool live = false;  // active and enabled, as last told by the scene
    bool awoken = false;
    bool started = false;
    bool startQueued = false;
    bool destroyQueued = false;
    size_t sceneIndex = 0;  // its entry in the scene's component list
};

}  // namespace engine
