#pragma once
// The scene owns every game object and calls their components in a fixed order.
//
// Lifecycle of a component: Awake once, when its object is first active in the hierarchy (even
// if the component itself is disabled); OnEnable / OnDisable whenever it becomes live or stops
// being live (enabled and active in the hierarchy); Start once, before its first Update;
// OnDestroy when it is destroyed, if it was awoken. An object created inactive gets nothing
// until it is first activated. Inside a BuildScope (scene loading, template copies, test
// fixtures) the calls wait until the outermost scope closes, so every field is set first.
//
// A frame (Scene::Frame), in order. This is the one place the order is written; each system
// declares its phase and priority in its class (scene_system.h), and runs by priority whatever
// order the systems were attached in.
//   1. The clocks advance by the frame's time.
//   2. Start of components that became live since the last frame and have not started.
//   3. Fixed steps of fixedDeltaTime from an accumulator (at most 8 a frame; a frame further
//      behind drops the rest), each: FixedUpdate, then the FixedStep systems:
//      PhysicsSystem (100: the physics step, then its trigger callbacks).
//   4. Start of components that became live during the fixed steps.
//   5. BeforeUpdate systems: SdkPump (100: the SDK's callbacks), NavSystem (200: the agents
//      move), EventSystem (300: the pointer fed since the last frame, button clicks).
//   6. Update. Components that became live during steps 5-10 start at step 2 of the next frame.
//   7. Routines whose wait is over.
//   8. AfterRoutines systems: Tweens (100: tweens and delayed calls).
//   9. LateUpdate.
//  10. AfterLateUpdate systems: Audio (100: playing sources advance and stop).
//  11. Deferred destruction: components passed to Destroy, then objects; what has gone since it
//      was queued is skipped.
// Systems of phase None (MeshRendererSystem, ParticleEffectSystem, Screen, Haptics, ObjectPool,
// VirtualCameraRegistry) have no frame hook. Components run in scene order (the order they were
// created). A callback that throws is logged with its component and callback name, and play
// goes on.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_system.h"
#include "engine/core/time.h"

namespace engine {

class PrefsStore;

class Scene {
public:
    explicit Scene(PrefsStore& prefs, uint32_t seed = 1);
    // A scene without a store, for engine tests and tools.
    explicit Scene(uint32_t seed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    PrefsStore& Prefs() const;
    // The slots behind the ids of this scene's objects. Engine parts that own an Object of their
    // own (a system's handle target) register it here.
    ObjectTable& Objects() { return objectTable; }
    PrefsStore* PrefsIfAny() const { return prefs; }  // nullptr for a scene built without a store
    Time& GetTime() { return time; }
    const Time& GetTime() const { return time; }
    Random& GetRandom() { return random; }
    RoutineScheduler& Routines() { return routines; }

    // Defers lifecycle calls until the outermost scope ends.
    class BuildScope {
    public:
        explicit BuildScope(Scene& scene) : scene(&scene) { ++scene.buildDepth; }
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene* scene;
    };
    BuildScope Build() { return BuildScope(*this); }
    bool IsBuilding() const { return buildDepth > 0; }

    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // A template root: it and its children are never woken, only copied.
    GameObject& CreateTemplate(std::string name);
    Prefab FindTemplate(std::string_view name) const;
    const std::vector<std::pair<std::string, Ref<GameObject>>>& Templates() const { return templates; }

    // Copies an object or a template with its whole tree; references that point into the source
    // tree point into the copy. The copy is woken at once unless a BuildScope is open.
    GameObject& Instantiate(const GameObject& source, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    GameObject& Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);

    // Takes effect at the end of the frame; what has gone by then (with its object, or through
    // DestroyImmediate) is skipped.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Removes an object and its tree at once, for loaders and tools taking back what they built.
    // Game code uses Destroy: callbacks iterating the scene must not see objects vanish.
    void DestroyImmediate(GameObject& object);

    // An object by a slash-separated path from a root ("Shop/Counter"), or nullptr. Templates
    // are not searched.
    GameObject* Find(std::string_view path) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    const std::vector<GameObject*>& Roots() const { return roots; }
    size_t ObjectCount() const { return objects.size(); }

    // The scene's system of type T, attached on first use.
    template <class T>
    T& System();
    template <class T>
    T* FindSystem() const;
    // Every attached system in frame order: by phase, then priority.
    const std::vector<SceneSystem*>& Systems() const { return orderedSystems; }
    void NotifyLoaded();

    // One frame of `deltaTime` real seconds (scaled by time.timeScale for game time).
    void Frame(float deltaTime);

    // Runs a lifecycle callback, logging and swallowing what it throws.
    template <class F>
    static void Invoke(Component& component, const char* callback, F&& f);

private:
    friend class GameObject;
    friend class Component;

    void OnComponentAttached(Component& component);
    void OnActiveChanged(GameObject& object);
    void OnEnabledChanged(Component& component);
    void OnParentChanged(GameObject& object);
    void Refresh(Component& component);
    void RefreshTree(GameObject& object);
    void WakePending();
    void RunStarts();
    void QueueDestroy(GameObject& object);
    void FlushDestroyed();
    void CollectTree(std::vector<GameObject*>& tree, GameObject& root);
    void DestroyNow(GameObject& object);
    void ReleaseComponent(Component& component);
    // Brings the component's entry, and the lists of those called, up to date with its live and
    // started flags.
    void NoteCalls(Component& component);
    void SetCalls(Component& component, FrameHooks calls);
    // Calls `callback` on every live, started component whose type overrides `hook`, in scene
    // order, under `name` in error messages.
    template <FrameHook hook, class F>
    void RunHook(const char* name, F&& callback);
    void AddSystem(std::unique_ptr<SceneSystem> system, SystemOrder order, std::type_index type);
    template <class F>
    void RunSystems(SystemPhase phase, F&& call);
    GameObject& CopyTree(const GameObject& source, Transform* parent,
                         std::unordered_map<const Object*, Object*>& map,
                         std::vector<std::pair<const Component*, Component*>>& pairs);

    // First, so that it outlives every object of the scene.
    ObjectTable objectTable;
    PrefsStore* prefs;
    Time time;
    Random random;
    RoutineScheduler routines;
    double fixedAccumulator = 0;

    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
    // Every component in scene order, with the per-frame callbacks of its type (all of them for an
    // unregistered type, none for a template's) and those it gets now: its type's while it is live
    // and started, else none. A released component leaves a null.
    struct Entry {
        Component* component;
        FrameHooks hooks;
        FrameHooks calls;
    };
    std::vector<Entry> components;
    // For each per-frame callback, the components it is called on now, in scene order (by
    // sceneIndex): the frame's loops walk these, not every component, most of which are idle.
    std::vector<Component*> called[3];
    uint64_t calledChanges = 0;  // counts changes to those lists, so a loop can tell
    // Queues hold ids, resolved when they are worked off: what has gone since is skipped.
    std::vector<ObjectId> pendingWake;
    std::vector<ObjectId> pendingStart;
    std::vector<ObjectId> destroyObjects;
    std::vector<ObjectId> destroyComponents;
    std::vector<std::pair<std::string, Ref<GameObject>>> templates;
    std::vector<std::unique_ptr<SceneSystem>> systems;  // in the order attached
    std::vector<SceneSystem*> orderedSystems;           // by phase, then priority
    std::unordered_map<std::type_index, SceneSystem*> systemByType;
    int buildDepth = 0;
    bool componentsDirty = false;
    bool tearingDown = false;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (auto& o : objects) {
        if (o->isTemplate || o->destroyQueued || (!includeInactive && !o->ActiveInHierarchy())) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto& o : objects) {
        if (o->isTemplate || o->destroyQueued || (!includeInactive && !o->ActiveInHierarchy())) continue;
        o->GetComponents(out);
    }
    return out;
}

template <class T>
T& Scene::System() {
    static_assert(std::is_same_v<decltype(T::kOrder), const SystemOrder>,
                  "a scene system declares its place in the frame: static constexpr SystemOrder kOrder");
    static_assert(HooksMatchPhase<T>(),
                  "a scene system overrides the hook of the phase it declares, and no other");
    if (T* s = FindSystem<T>()) return *s;
    auto system = std::make_unique<T>(*this);
    T& ref = *system;
    AddSystem(std::move(system), T::kOrder, std::type_index(typeid(T)));
    return ref;
}

template <class T>
T* Scene::FindSystem() const {
    auto it = systemByType.find(std::type_index(typeid(T)));
    return it == systemByType.end() ? nullptr : static_cast<T*>(it->second);
}

void LogCallbackError(const Component& component, const char* callback, const char* what);

template <class F>
void Scene::Invoke(Component& component, const char* callback, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogCallbackError(component, callback, e.what());
    } catch (...) {
        LogCallbackError(component, callback, "unknown exception");
    }
}

}  // namespace engine
