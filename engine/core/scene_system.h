#pragma once
// An engine subsystem attached to one scene (physics, navigation, tweens...).
//
// Every system class declares where in the frame it runs and its place among the systems of that
// phase, and overrides the one hook of its phase (a system of phase None, a registry the
// components use, overrides none):
//
//     static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, 200};
//     void BeforeUpdate(float dt) override;
//
// The scene calls the systems of a phase by ascending priority, whatever order they were attached
// in; two systems of one phase never share a priority (attaching the second throws). A hook that
// does not match the declared phase does not compile. The whole frame, with every engine system
// in its place, is written once, in scene.h.
#include <cstdint>
#include <type_traits>

namespace engine {

class Scene;

enum class SystemPhase : uint8_t {
    FixedStep,        // FixedStep(dt): after FixedUpdate, once per fixed step
    BeforeUpdate,     // BeforeUpdate(dt): after Start of new components, before Update
    AfterRoutines,    // AfterRoutines(): after the routines, before LateUpdate
    AfterLateUpdate,  // AfterLateUpdate(): after LateUpdate, before deferred destruction
    None,             // no per-frame hook
};

const char* SystemPhaseName(SystemPhase phase);

struct SystemOrder {
    SystemPhase phase = SystemPhase::None;
    int priority = 0;  // lower runs first within the phase
};

class SceneSystem {
public:
    explicit SceneSystem(Scene& scene) : scene(scene) {}
    virtual ~SceneSystem() = default;
    SceneSystem(const SceneSystem&) = delete;
    SceneSystem& operator=(const SceneSystem&) = delete;

    // The hooks, one a phase: a system overrides the one its kOrder names.
    virtual void FixedStep(float dt) { (void)dt; }
    virtual void BeforeUpdate(float dt) { (void)dt; }
    virtual void AfterRoutines() {}
    virtual void AfterLateUpdate() {}
    // When a scene file or a batch of objects has finished loading and waking; systems are told
    // in frame order (by phase, then priority), whatever their phase.
    virtual void OnLoaded() {}

    // As declared by the class, set when the scene attaches it.
    SystemOrder Order() const { return order; }

protected:
    Scene& scene;

private:
    friend class Scene;
    SystemOrder order;
};

// Whether T overrides exactly the hook of the phase it declares (and no other frame hook).
// A hook T does not declare itself names SceneSystem's, whose member pointer type says so.
template <class T>
constexpr bool HooksMatchPhase() {
    constexpr SystemPhase p = T::kOrder.phase;
    constexpr bool fixed = !std::is_same_v<decltype(&T::FixedStep), void (SceneSystem::*)(float)>;
    constexpr bool before = !std::is_same_v<decltype(&T::BeforeUpdate), void (SceneSystem::*)(float)>;
    constexpr bool routines = !std::is_same_v<decltype(&T::AfterRoutines), void (SceneSystem::*)()>;
    constexpr bool late = !std::is_same_v<decltype(&T::AfterLateUpdate), void (SceneSystem::*)()>;
    return fixed == (p == SystemPhase::FixedStep) && before == (p == SystemPhase::BeforeUpdate) &&
           routines == (p == SystemPhase::AfterRoutines) && late == (p == SystemPhase::AfterLateUpdate);
}

}  // namespace engine
