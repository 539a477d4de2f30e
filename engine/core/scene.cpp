#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace engine {

namespace {
// A frame that falls far behind runs at most this many fixed steps and drops the rest, so a
// stall does not snowball.
constexpr int kMaxFixedSteps = 8;

template <class T>
void NullOut(std::vector<T*>& list, const T* item) {
    for (auto& p : list)
        if (p == item) p = nullptr;
}
}  // namespace

void LogCallbackError(const Component& component, const char* callback, const char* what) {
    Log::Error(component.TypeName() + "." + callback + " on '" + component.gameObject().Path() + "': " + what);
}

Scene::Scene(PrefsStore& prefs, uint32_t seed) : prefs(&prefs), random(seed), routines(time) {}
Scene::Scene(uint32_t seed) : prefs(nullptr), random(seed), routines(time) {}

PrefsStore& Scene::Prefs() const {
    if (!prefs) throw std::logic_error("this scene has no persistent store");
    return *prefs;
}

Scene::~Scene() {
    tearingDown = true;
    for (Component* c : components)
        if (c && c->live) {
            c->live = false;
            routines.StopAll(*c);
            Invoke(*c, "OnDisable", [c] { c->OnDisable(); });
        }
    for (Component* c : components)
        if (c && c->awoken) Invoke(*c, "OnDestroy", [c] { c->OnDestroy(); });
    components.clear();
    pendingStart.clear();
    pendingWake.clear();
    roots.clear();
    // Objects go before the systems: components let go of what they hold in them.
    objects.clear();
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
    components.push_back(&c);
    if (c.owner->isTemplate) return;
    if (buildDepth > 0) {
        pendingWake.push_back(&c);
        return;
    }
    Refresh(c);
}

void Scene::OnActiveChanged(GameObject& object) {
    if (object.isTemplate) return;
    if (buildDepth > 0) {
        // The scope's end looks at every component created in it; older ones need a look too.
        for (auto& c : object.components) pendingWake.push_back(c.get());
        for (Transform* t : object.xform.Children()) OnActiveChanged(t->gameObject());
        return;
    }
    RefreshTree(object);
}

void Scene::OnEnabledChanged(Component& c) {
    if (c.owner->isTemplate) return;
    if (buildDepth > 0) {
        pendingWake.push_back(&c);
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
    bool active = o.ActiveInHierarchy() && !o.destroyQueued;
    if (active && !c.awoken) {
        c.awoken = true;
        Invoke(c, "Awake", [&c] { c.Awake(); });
        active = o.ActiveInHierarchy() && !o.destroyQueued;
    }
    bool shouldLive = active && c.enabled && !c.destroyQueued;
    if (shouldLive == c.live) {
        if (!active) routines.StopAll(c);
        return;
    }
    c.live = shouldLive;
    if (shouldLive) {
        Invoke(c, "OnEnable", [&c] { c.OnEnable(); });
        if (!c.started && !c.startQueued) {
            c.startQueued = true;
            pendingStart.push_back(&c);
        }
    } else {
        Invoke(c, "OnDisable", [&c] { c.OnDisable(); });
        if (!o.ActiveInHierarchy() || c.destroyQueued || o.destroyQueued) routines.StopAll(c);
    }
}

void Scene::RefreshTree(GameObject& object) {
    // Callbacks may add components or children; walk by index and over a copy of the children.
    for (size_t i = 0; i < object.components.size(); ++i) Refresh(*object.components[i]);
    std::vector<Transform*> children = object.xform.Children();
    for (Transform* t : children) RefreshTree(t->gameObject());
}

void Scene::WakePending() {
    // Wake in scene order, whatever order the scope touched things in.
    std::vector<Component*> pending;
    pending.swap(pendingWake);
    std::sort(pending.begin(), pending.end());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    std::vector<Component*> ordered;
    ordered.reserve(pending.size());
    for (Component* c : components)
        if (c && std::binary_search(pending.begin(), pending.end(), c)) ordered.push_back(c);
    for (Component* c : ordered) Refresh(*c);
    if (!pendingWake.empty() && buildDepth == 0) WakePending();
}

void Scene::RunStarts() {
    while (!pendingStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart);
        for (Component* c : batch) {
            if (!c) continue;
            c->startQueued = false;
            if (!c->live || c->started) continue;
            c->started = true;
            Invoke(*c, "Start", [c] { c->Start(); });
        }
    }
}

void Scene::NotifyLoaded() {
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->OnLoaded();
}

GameObject& Scene::CopyTree(const GameObject& source, Transform* parent, std::unordered_map<const Object*, Object*>& map,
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
            Log::Error("cannot copy a component of unregistered type " + c->TypeName() + " on '" + source.Path() + "'");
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
    destroyObjects.push_back(&object);
}

void Scene::QueueDestroy(GameObject& object) {
    object.destroyQueued = true;
    for (Transform* t : object.xform.Children()) QueueDestroy(t->gameObject());
}

void Scene::Destroy(Component& component) {
    if (component.destroyQueued) return;
    component.destroyQueued = true;
    destroyComponents.push_back(&component);
}

void Scene::ReleaseComponent(Component& c) {
    routines.StopAll(c);
    NullOut(components, &c);
    NullOut(pendingStart, &c);
    NullOut(pendingWake, &c);
    componentsDirty = true;
}

void Scene::DestroyNow(GameObject& object) {
    // Disable the whole subtree, then tell it it is going, then free it.
    std::vector<GameObject*> tree;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        for (Transform* t : o->xform.Children()) stack.push_back(&t->gameObject());
    }
    for (GameObject* o : tree)
        for (auto& c : o->components)
            if (c->live) {
                c->live = false;
                routines.StopAll(*c);
                Invoke(*c, "OnDisable", [&c] { c->OnDisable(); });
            }
    for (GameObject* o : tree)
        for (auto& c : o->components)
            if (c->awoken) {
                c->awoken = false;
                Invoke(*c, "OnDestroy", [&c] { c->OnDestroy(); });
            }
    // Detach before releasing: detaching inside a build scope queues the tree's components for
    // a wake-up, and the release must clear those entries too.
    object.xform.SetParent(nullptr, false);
    for (GameObject* o : tree)
        for (auto& c : o->components) ReleaseComponent(*c);
    roots.erase(std::remove(roots.begin(), roots.end(), &object), roots.end());
    for (auto& [name, root] : templates)
        if (root == &object) root.Reset();
    for (GameObject* o : tree) NullOut(destroyObjects, o);
    std::sort(tree.begin(), tree.end());
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const std::unique_ptr<GameObject>& p) {
                                     return std::binary_search(tree.begin(), tree.end(), p.get());
                                 }),
                  objects.end());
}

void Scene::DestroyImmediate(GameObject& object) {
    QueueDestroy(object);
    DestroyNow(object);
    templates.erase(std::remove_if(templates.begin(), templates.end(), [](auto& t) { return !t.second; }),
                    templates.end());
}

void Scene::FlushDestroyed() {
    while (!destroyComponents.empty()) {
        std::vector<Component*> batch;
        batch.swap(destroyComponents);
        for (Component* c : batch) {
            GameObject& o = *c->owner;
            if (c->live) {
                c->live = false;
                Invoke(*c, "OnDisable", [c] { c->OnDisable(); });
            }
            if (c->awoken) Invoke(*c, "OnDestroy", [c] { c->OnDestroy(); });
            ReleaseComponent(*c);
            auto& list = o.components;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
        }
    }
    while (!destroyObjects.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(destroyObjects);
        for (GameObject* o : batch) {
            // A child queued on its own may already have gone with its parent.
            if (o) {
                NullOut(destroyObjects, o);
                DestroyNow(*o);
            }
        }
        destroyObjects.erase(std::remove(destroyObjects.begin(), destroyObjects.end(), nullptr), destroyObjects.end());
    }
    if (componentsDirty) {
        components.erase(std::remove(components.begin(), components.end(), nullptr), components.end());
        pendingStart.erase(std::remove(pendingStart.begin(), pendingStart.end(), nullptr), pendingStart.end());
        pendingWake.erase(std::remove(pendingWake.begin(), pendingWake.end(), nullptr), pendingWake.end());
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
        for (size_t i = 0; i < components.size(); ++i)
            if (Component* c = components[i]; c && c->live && c->started)
                Invoke(*c, "FixedUpdate", [c] { c->FixedUpdate(); });
        for (size_t i = 0; i < systems.size(); ++i) systems[i]->FixedStep(time.fixedDeltaTime);
    }
    if (steps == kMaxFixedSteps) fixedAccumulator = 0;
    time.deltaTime = frameDelta;

    // Start of components that became live during the fixed steps.
    RunStarts();

    // Systems before Update.
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->BeforeUpdate(frameDelta);

    // Update. Components created during the pass wait for their Start next frame.
    size_t count = components.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = components[i]; c && c->live && c->started) Invoke(*c, "Update", [c] { c->Update(); });

    // Routines whose wait is over.
    routines.ResumeDue();

    // Tweens and delayed calls.
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->AfterRoutines();

    // LateUpdate.
    count = components.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = components[i]; c && c->live && c->started)
            Invoke(*c, "LateUpdate", [c] { c->LateUpdate(); });

    for (size_t i = 0; i < systems.size(); ++i) systems[i]->AfterLateUpdate();

    // Deferred destruction.
    FlushDestroyed();
}

}  // namespace engine
