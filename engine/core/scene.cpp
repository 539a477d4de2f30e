#include "engine/core/scene.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace engine {

namespace {
// A frame that falls far behind runs at most this many fixed steps and drops the rest, so a
// stall does not snowball.
constexpr int kMaxFixedSteps = 8;

// Queues hold ids of one kind each, so the casts are safe once the id resolves.
Component* ResolveComponent(ObjectId id) {
    return static_cast<Component*>(Object::Resolve(id));
}
GameObject* ResolveObject(ObjectId id) {
    return static_cast<GameObject*>(Object::Resolve(id));
}

}  // namespace

void LogCallbackError(const Component& component, const char* callback, const char* what) {
    Log::Error(component.TypeName() + "." + callback + " on '" + component.gameObject().Path() +
               "': " + what);
}

Scene::Scene(PrefsStore& prefs, uint32_t seed) : prefs(&prefs), random(seed), routines(time) {}
Scene::Scene(uint32_t seed) : prefs(nullptr), random(seed), routines(time) {}

PrefsStore& Scene::Prefs() const {
    if (!prefs) throw std::logic_error("this scene has no persistent store");
    return *prefs;
}

Scene::~Scene() {
    tearingDown = true;
    // Callbacks may add components (or destroy some at once): walk by index, skipping the gone.
    for (size_t i = 0; i < components.size(); ++i)
        if (Component* c = components[i].component; c && c->live) {
            c->live = false;
            NoteCalls(*c);
            routines.StopAll(*c);
            Invoke(*c, "OnDisable", [c] { c->OnDisable(); });
        }
    for (size_t i = 0; i < components.size(); ++i)
        if (Component* c = components[i].component; c && c->awoken) {
            c->awoken = false;
            Invoke(*c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    components.clear();
    for (auto& list : called) list.clear();
    pendingStart.clear();
    pendingWake.clear();
    roots.clear();
    // Objects go before the systems: components let go of what they hold in them.
    objects.clear();
    orderedSystems.clear();
    systemByType.clear();
    systems.clear();
}

Scene::BuildScope::~BuildScope() {
    if (--scene->buildDepth == 0) scene->WakePending();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& o = *object;
    objects.push_back(std::move(object));
    if (parent) {
        o.isTemplate = parent->gameObject().isTemplate;
        // A child made under an object that is going goes with it, never woken.
        o.destroyQueued = parent->gameObject().destroyQueued;
        o.xform.parent = parent;
        parent->children.push_back(&o.xform);
    } else {
        roots.push_back(&o);
    }
    return o;
}

GameObject& Scene::CreateTemplate(std::string name) {
    auto object = std::make_unique<GameObject>(*this, name);
    GameObject& o = *object;
    o.isTemplate = true;
    objects.push_back(std::move(object));
    templates.emplace_back(std::move(name), Ref<GameObject>(o));
    return o;
}

Prefab Scene::FindTemplate(std::string_view name) const {
    for (auto& [n, root] : templates)
        if (n == name && root) return Prefab{root};
    return {};
}

void Scene::OnComponentAttached(Component& c) {
    // A template's components are never woken, so never called.
    const TypeInfo* type = c.Type();
    const FrameHooks hooks = c.owner->isTemplate ? 0 : type ? type->frameHooks : kEveryFrameHook;
    c.sceneIndex = components.size();
    components.push_back({&c, hooks, 0});
    if (c.owner->isTemplate) return;
    if (buildDepth > 0) {
        pendingWake.push_back(c.Id());
        return;
    }
    Refresh(c);
}

void Scene::OnActiveChanged(GameObject& object) {
    if (object.isTemplate) return;
    if (buildDepth > 0) {
        // The scope's end looks at every component created in it; older ones need a look too.
        for (auto& c : object.components) pendingWake.push_back(c->Id());
        for (Transform* t : object.xform.Children()) OnActiveChanged(t->gameObject());
        return;
    }
    RefreshTree(object);
}

void Scene::OnEnabledChanged(Component& c) {
    if (c.owner->isTemplate) return;
    if (buildDepth > 0) {
        pendingWake.push_back(c.Id());
        return;
    }
    Refresh(c);
}

void Scene::OnParentChanged(GameObject& object) {
    auto it = std::find(roots.begin(), roots.end(), &object);
    if (object.xform.Parent()) {
        if (it != roots.end()) roots.erase(it);
    } else if (it == roots.end()) {
        roots.push_back(&object);
    }
    OnActiveChanged(object);
}

void Scene::Refresh(Component& c) {
    GameObject& o = *c.owner;
    if (o.isTemplate || tearingDown) return;
    // A callback may destroy the component or its object at once: look again after each.
    const ObjectId id = c.Id();
    bool active = o.ActiveInHierarchy() && !o.destroyQueued;
    if (active && !c.awoken) {
        c.awoken = true;
        Invoke(c, "Awake", [&c] { c.Awake(); });
        if (Object::Resolve(id) != &c) return;
        active = o.ActiveInHierarchy() && !o.destroyQueued;
    }
    bool shouldLive = active && c.enabled && !c.destroyQueued;
    if (shouldLive == c.live) {
        if (!active) routines.StopAll(c);
        return;
    }
    c.live = shouldLive;
    NoteCalls(c);
    if (shouldLive) {
        Invoke(c, "OnEnable", [&c] { c.OnEnable(); });
        if (Object::Resolve(id) != &c) return;
        if (!c.started && !c.startQueued) {
            c.startQueued = true;
            pendingStart.push_back(id);
        }
    } else {
        Invoke(c, "OnDisable", [&c] { c.OnDisable(); });
        if (Object::Resolve(id) != &c) return;
        if (!o.ActiveInHierarchy() || c.destroyQueued || o.destroyQueued) routines.StopAll(c);
    }
}

void Scene::RefreshTree(GameObject& object) {
    // Callbacks may add components or children, or destroy objects at once: walk the components
    // by index and the children by id over a copy, and stop once the object itself has gone.
    const ObjectId id = object.Id();
    for (size_t i = 0; i < object.components.size(); ++i) {
        Refresh(*object.components[i]);
        if (Object::Resolve(id) != &object) return;
    }
    std::vector<ObjectId> children;
    children.reserve(object.xform.ChildCount());
    for (Transform* t : object.xform.Children()) children.push_back(t->gameObject().Id());
    for (ObjectId child : children)
        if (GameObject* g = ResolveObject(child)) RefreshTree(*g);
}

void Scene::WakePending() {
    // Wake in scene order, whatever order the scope touched things in.
    std::vector<ObjectId> pending;
    pending.swap(pendingWake);
    // By place in the scene's list, each once; a component that has left the list is skipped.
    std::vector<std::pair<size_t, ObjectId>> ordered;
    ordered.reserve(pending.size());
    for (ObjectId id : pending)
        if (Component* c = ResolveComponent(id);
            c && c->sceneIndex < components.size() && components[c->sceneIndex].component == c)
            ordered.emplace_back(c->sceneIndex, id);
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ordered.erase(std::unique(ordered.begin(), ordered.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  ordered.end());
    // A callback may destroy one still to wake: each is resolved in turn.
    for (const auto& [index, id] : ordered)
        if (Component* c = ResolveComponent(id)) Refresh(*c);
    if (!pendingWake.empty() && buildDepth == 0) WakePending();
}

void Scene::RunStarts() {
    while (!pendingStart.empty()) {
        std::vector<ObjectId> batch;
        batch.swap(pendingStart);
        for (ObjectId id : batch) {
            Component* c = ResolveComponent(id);
            if (!c) continue;
            c->startQueued = false;
            if (!c->live || c->started) continue;
            c->started = true;
            NoteCalls(*c);
            Invoke(*c, "Start", [c] { c->Start(); });
        }
    }
}

const char* SystemPhaseName(SystemPhase phase) {
    switch (phase) {
        case SystemPhase::FixedStep:
            return "FixedStep";
        case SystemPhase::BeforeUpdate:
            return "BeforeUpdate";
        case SystemPhase::AfterRoutines:
            return "AfterRoutines";
        case SystemPhase::AfterLateUpdate:
            return "AfterLateUpdate";
        case SystemPhase::None:
            return "None";
    }
    return "?";
}

void Scene::AddSystem(std::unique_ptr<SceneSystem> system, SystemOrder order, std::type_index type) {
    auto key = [](const SystemOrder& o) { return std::make_pair(o.phase, o.priority); };
    auto at =
        std::upper_bound(orderedSystems.begin(), orderedSystems.end(), order,
                         [&](const SystemOrder& o, const SceneSystem* s) { return key(o) < key(s->order); });
    if (order.phase != SystemPhase::None && at != orderedSystems.begin() &&
        key((*std::prev(at))->order) == key(order)) {
        const SceneSystem& earlier = **std::prev(at);
        throw std::logic_error(std::string("scene systems ") + typeid(earlier).name() + " and " +
                               type.name() + " both declare priority " + std::to_string(order.priority) +
                               " in phase " + SystemPhaseName(order.phase));
    }
    SceneSystem* s = system.get();
    s->order = order;
    orderedSystems.insert(at, s);
    systemByType[type] = s;
    systems.push_back(std::move(system));
}

template <class F>
void Scene::RunSystems(SystemPhase phase, F&& call) {
    // By index: a system attached during a hook joins this pass when it sorts after the one
    // running, and waits for the next when it sorts before.
    for (size_t i = 0; i < orderedSystems.size(); ++i) {
        SceneSystem* s = orderedSystems[i];
        if (s->order.phase != phase) continue;
        call(*s);
        if (orderedSystems[i] != s)
            i = static_cast<size_t>(std::find(orderedSystems.begin(), orderedSystems.end(), s) -
                                    orderedSystems.begin());
    }
}

template <FrameHook hook, class F>
void Scene::RunHook(const char* name, F&& callback) {
    // In scene order over the components there when the pass began: one added by a callback
    // starts at the next Start phase. A callback may switch others on or off (or release them, or
    // itself): the walk then goes on after the last one called, in the list as it stands, so each
    // is called when the pass reaches it, if it is live then, as a walk over every component
    // would.
    std::vector<Component*>& list = called[HookSlot(hook)];
    const size_t count = components.size();
    for (size_t pos = 0; pos < list.size();) {
        Component* c = list[pos];
        const size_t at = c->sceneIndex;
        if (at >= count) break;
        const uint64_t changes = calledChanges;
        if (c->live && c->started) Invoke(*c, name, [&callback, c] { callback(*c); });
        if (calledChanges == changes) {
            ++pos;
        } else {
            pos = static_cast<size_t>(
                std::upper_bound(list.begin(), list.end(), at,
                                 [](size_t index, const Component* o) { return index < o->sceneIndex; }) -
                list.begin());
        }
    }
}

void Scene::NotifyLoaded() {
    // Every system, whatever its phase, in frame order.
    for (size_t i = 0; i < orderedSystems.size(); ++i) {
        SceneSystem* s = orderedSystems[i];
        s->OnLoaded();
        if (orderedSystems[i] != s)
            i = static_cast<size_t>(std::find(orderedSystems.begin(), orderedSystems.end(), s) -
                                    orderedSystems.begin());
    }
}

GameObject& Scene::CopyTree(const GameObject& source, Transform* parent,
                            std::unordered_map<const Object*, Object*>& map,
                            std::vector<std::pair<const Component*, Component*>>& pairs) {
    GameObject& copy = CreateObject(source.name, parent);
    copy.tag = source.tag;
    copy.layer = source.layer;
    copy.activeSelf = source.activeSelf;
    copy.xform.localPosition = source.xform.localPosition;
    copy.xform.localRotation = source.xform.localRotation;
    copy.xform.localScale = source.xform.localScale;
    copy.xform.worldDirty = true;
    map[&source] = &copy;
    map[&source.xform] = &copy.xform;
    for (auto& c : source.components) {
        if (c->destroyQueued) continue;
        const TypeInfo* type = c->Type();
        if (!type) {
            Log::Error("cannot copy a component of unregistered type " + c->TypeName() + " on '" +
                       source.Path() + "'");
            continue;
        }
        std::unique_ptr<Component> made = type->create();
        made->enabled = c->enabled;
        Component& attached = copy.Attach(std::move(made));
        map[c.get()] = &attached;
        pairs.emplace_back(c.get(), &attached);
    }
    for (Transform* child : source.xform.Children())
        if (!child->gameObject().destroyQueued) CopyTree(child->gameObject(), &copy.xform, map, pairs);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& source, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    BuildScope scope(*this);
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject& copy = CopyTree(source, parent, map, pairs);
    for (auto& [src, dst] : pairs) src->Type()->CopyFields(*src, *dst, map);
    copy.xform.SetPosition(position);
    copy.xform.SetRotation(rotation);
    return copy;
}

GameObject& Scene::Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    GameObject* source = prefab.Get();
    if (!source) throw std::invalid_argument("Instantiate: the template is missing");
    return Instantiate(*source, position, rotation, parent);
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyQueued) return;
    QueueDestroy(object);
    destroyObjects.push_back(object.Id());
}

void Scene::QueueDestroy(GameObject& object) {
    object.destroyQueued = true;
    for (Transform* t : object.xform.Children()) QueueDestroy(t->gameObject());
}

void Scene::Destroy(Component& component) {
    if (component.destroyQueued) return;
    component.destroyQueued = true;
    destroyComponents.push_back(component.Id());
}

void Scene::ReleaseComponent(Component& c) {
    routines.StopAll(c);
    if (c.sceneIndex < components.size() && components[c.sceneIndex].component == &c) {
        SetCalls(c, 0);
        components[c.sceneIndex] = {nullptr, 0, 0};
    }
    componentsDirty = true;
}

void Scene::NoteCalls(Component& c) {
    if (c.sceneIndex >= components.size() || components[c.sceneIndex].component != &c) return;
    SetCalls(c, c.live && c.started ? components[c.sceneIndex].hooks : 0);
}

void Scene::SetCalls(Component& c, FrameHooks calls) {
    Entry& e = components[c.sceneIndex];
    if (e.calls == calls) return;
    for (FrameHook hook : {FrameHook::FixedUpdate, FrameHook::Update, FrameHook::LateUpdate}) {
        if (Has(e.calls, hook) == Has(calls, hook)) continue;
        std::vector<Component*>& list = called[HookSlot(hook)];
        auto at = std::lower_bound(list.begin(), list.end(), c.sceneIndex,
                                   [](const Component* o, size_t index) { return o->sceneIndex < index; });
        if (Has(calls, hook))
            list.insert(at, &c);
        else if (at != list.end() && *at == &c)
            list.erase(at);
    }
    e.calls = calls;
    ++calledChanges;
}

void Scene::CollectTree(std::vector<GameObject*>& tree, GameObject& root) {
    // Depth first, the last child first; an object already in the list is not added again.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->destroying) {
            o->destroying = true;
            o->destroyQueued = true;
            tree.push_back(o);
        }
        for (Transform* t : o->xform.Children())
            if (!t->gameObject().destroying) stack.push_back(&t->gameObject());
    }
}

void Scene::DestroyNow(GameObject& object) {
    // A callback of this destruction asking for it again (or for part of the tree) is ignored.
    if (object.destroying) return;
    // Disable the whole subtree, then tell it it is going, then free it. The callbacks may add
    // components or children to the tree: walk by index, and take in newcomers (and tell them)
    // until the tree stays as it is.
    std::vector<GameObject*> tree;
    CollectTree(tree, object);
    for (size_t told = 0; told < tree.size();) {
        const size_t end = tree.size();
        for (size_t i = told; i < end; ++i)
            for (size_t k = 0; k < tree[i]->components.size(); ++k)
                if (Component* c = tree[i]->components[k].get(); c->live) {
                    c->live = false;
                    NoteCalls(*c);
                    routines.StopAll(*c);
                    Invoke(*c, "OnDisable", [c] { c->OnDisable(); });
                }
        for (size_t i = told; i < end; ++i)
            for (size_t k = 0; k < tree[i]->components.size(); ++k)
                if (Component* c = tree[i]->components[k].get(); c->awoken) {
                    c->awoken = false;
                    Invoke(*c, "OnDestroy", [c] { c->OnDestroy(); });
                }
        told = end;
        for (size_t i = 0; i < end; ++i)
            for (Transform* t : tree[i]->xform.Children())
                if (!t->gameObject().destroying) CollectTree(tree, t->gameObject());
    }
    // Detach before releasing: detaching inside a build scope queues the tree's components for
    // a wake-up, which finds them gone.
    object.xform.SetParent(nullptr, false);
    for (GameObject* o : tree)
        for (auto& c : o->components) ReleaseComponent(*c);
    roots.erase(std::remove(roots.begin(), roots.end(), &object), roots.end());
    for (auto& [name, root] : templates)
        if (root == &object) root.Reset();
    std::sort(tree.begin(), tree.end());
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const std::unique_ptr<GameObject>& p) {
                                     return std::binary_search(tree.begin(), tree.end(), p.get());
                                 }),
                  objects.end());
}

void Scene::DestroyImmediate(GameObject& object) {
    if (object.destroying) return;
    QueueDestroy(object);
    DestroyNow(object);
    templates.erase(std::remove_if(templates.begin(), templates.end(), [](auto& t) { return !t.second; }),
                    templates.end());
}

void Scene::FlushDestroyed() {
    // The queues hold ids: a component or object that has gone since it was queued (with its
    // object, or by DestroyImmediate) is skipped. Callbacks may queue more; the loops run dry.
    while (!destroyComponents.empty()) {
        std::vector<ObjectId> batch;
        batch.swap(destroyComponents);
        for (ObjectId id : batch) {
            Component* c = ResolveComponent(id);
            if (c && c->live) {
                c->live = false;
                NoteCalls(*c);
                Invoke(*c, "OnDisable", [c] { c->OnDisable(); });
                c = ResolveComponent(id);
            }
            if (c && c->awoken) {
                c->awoken = false;
                Invoke(*c, "OnDestroy", [c] { c->OnDestroy(); });
                c = ResolveComponent(id);
            }
            if (!c) continue;
            ReleaseComponent(*c);
            auto& list = c->owner->components;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }),
                       list.end());
        }
    }
    while (!destroyObjects.empty()) {
        std::vector<ObjectId> batch;
        batch.swap(destroyObjects);
        // A child queued on its own may already have gone with its parent.
        for (ObjectId id : batch)
            if (GameObject* o = ResolveObject(id)) DestroyNow(*o);
    }
    if (componentsDirty) {
        components.erase(std::remove_if(components.begin(), components.end(),
                                        [](const Entry& e) { return e.component == nullptr; }),
                         components.end());
        for (size_t i = 0; i < components.size(); ++i) components[i].component->sceneIndex = i;
        componentsDirty = false;
    }
}

GameObject* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : roots) {
        if (root->isTemplate || root->destroyQueued || root->name != first) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->xform.Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

void Scene::Frame(float deltaTime) {
    // Advance the clocks.
    time.unscaledDeltaTime = deltaTime;
    time.deltaTime = deltaTime * time.timeScale;
    time.unscaledTime += deltaTime;
    time.time += time.deltaTime;
    ++time.frameCount;
    const float frameDelta = time.deltaTime;

    // Components that became live since the last frame start before anything else runs.
    RunStarts();

    // Fixed physics steps.
    fixedAccumulator += frameDelta;
    int steps = 0;
    while (fixedAccumulator + 1e-7 >= time.fixedDeltaTime && steps < kMaxFixedSteps) {
        fixedAccumulator -= time.fixedDeltaTime;
        ++steps;
        time.deltaTime = time.fixedDeltaTime;
        RunHook<FrameHook::FixedUpdate>("FixedUpdate", [](Component& c) { c.FixedUpdate(); });
        RunSystems(SystemPhase::FixedStep, [this](SceneSystem& s) { s.FixedStep(time.fixedDeltaTime); });
    }
    if (steps == kMaxFixedSteps) fixedAccumulator = 0;
    time.deltaTime = frameDelta;

    // Start of components that became live during the fixed steps.
    RunStarts();

    // Systems before Update.
    RunSystems(SystemPhase::BeforeUpdate, [frameDelta](SceneSystem& s) { s.BeforeUpdate(frameDelta); });

    // Update. Components created during the pass wait for their Start next frame.
    RunHook<FrameHook::Update>("Update", [](Component& c) { c.Update(); });

    // Routines whose wait is over.
    routines.ResumeDue();

    // Systems after the routines: tweens and delayed calls.
    RunSystems(SystemPhase::AfterRoutines, [](SceneSystem& s) { s.AfterRoutines(); });

    // LateUpdate.
    RunHook<FrameHook::LateUpdate>("LateUpdate", [](Component& c) { c.LateUpdate(); });

    // Systems after LateUpdate.
    RunSystems(SystemPhase::AfterLateUpdate, [](SceneSystem& s) { s.AfterLateUpdate(); });

    // Deferred destruction.
    FlushDestroyed();
}

}  // namespace engine
