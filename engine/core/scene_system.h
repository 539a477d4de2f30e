#pragma once
// An engine subsystem attached to one scene (physics, navigation, tweens...). The scene calls
// each system at fixed points of the frame, in the order the systems were attached.

namespace engine {

class Scene;

class SceneSystem {
public:
    explicit SceneSystem(Scene& scene) : scene(scene) {}
    virtual ~SceneSystem() = default;
    SceneSystem(const SceneSystem&) = delete;
    SceneSystem& operator=(const SceneSystem&) = delete;

    // After FixedUpdate, once per fixed step (the physics step and its trigger callbacks).
    virtual void FixedStep(float dt) { (void)dt; }
    // After Start of new components, before Update (navigation agents move here).
    virtual void BeforeUpdate(float dt) { (void)dt; }
    // After the routines (tweens and delayed calls).
    virtual void AfterRoutines() {}
    // After LateUpdate, before deferred destruction.
    virtual void AfterLateUpdate() {}
    // When a scene file or a batch of objects has finished loading and waking.
    virtual void OnLoaded() {}

protected:
    Scene& scene;
};

}  // namespace engine
