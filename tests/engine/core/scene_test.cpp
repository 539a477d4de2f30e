/*
 * Checks the life of components in a scene: when they wake, are enabled, start, run in each phase,
 * are disabled and are destroyed. Most tests attach a recording component that writes its object's
 * name and the callback to a journal, run short frames, and compare the exact sequence. Switching,
 * creating and destroying are also done from inside callbacks, where the scene changes while it is
 * being walked. The later tests cover fixed time steps, transforms and lookup by path.
 */
#include "engine/core/scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Null outside a JournalScope, and the components check for that before they write.
std::vector<std::string>* journal = nullptr;
// Short enough that a few frames run no fixed step.
constexpr float kShortFrame = 0.005f;

// Records every lifecycle call it gets, with its object's name.
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        // The object's name comes first, so one list shows the order between objects as well as
        // between callbacks.
        if (journal) journal->push_back(gameObject().Name() + "." + what);
    }
};

struct JournalScope {
    std::vector<std::string> lines;
    // Declare it before the Scene: locals are destroyed in reverse order, so callbacks made while
    // the scene is torn down still find a live list. Scopes must not be nested, because the inner
    // one would leave the pointer null.
    JournalScope() { journal = &lines; }
    ~JournalScope() { journal = nullptr; }
};

TEST(SceneLifecycle, BuildScopeWakesInSceneOrderThenFrameRunsPhases) {
    JournalScope j;
    Scene scene;
    {
        // While this guard lives, new components are held back; Awake and OnEnable come when it
        // goes out of scope at the end of the block.
        auto build = scene.Build();
        scene.CreateObject("A").AddComponent<Recorder>();
        scene.CreateObject("B").AddComponent<Recorder>();
        EXPECT_TRUE(j.lines.empty());
    }
    EXPECT_THAT(j.lines, ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));
    j.lines.clear();
    scene.Frame(0.025f);  // one fixed step of 0.02
    // Each phase goes through all objects before the next one begins, so B has started before A
    // gets its first FixedUpdate.
    EXPECT_THAT(j.lines, ElementsAre("A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.Update",
                                     "B.Update", "A.LateUpdate", "B.LateUpdate"));
}

TEST(SceneLifecycle, InactiveObjectGetsNothingUntilActivated) {
    JournalScope j;
    Scene scene;
    GameObject* o;
    {
        auto build = scene.Build();
        o = &scene.CreateObject("Hidden");
        // Switched off before the component is added, so that closing the build scope finds
        // nothing to wake.
        o->SetActive(false);
        o->AddComponent<Recorder>();
    }
    scene.Frame(kShortFrame);
    EXPECT_TRUE(j.lines.empty());
    // Activation wakes the component at once, without waiting for a frame.
    o->SetActive(true);
    EXPECT_THAT(j.lines, ElementsAre("Hidden.Awake", "Hidden.OnEnable"));
    o->SetActive(false);
    o->SetActive(true);
    // The second round adds OnDisable and OnEnable but no Awake, which comes once in a component's
    // life.
    EXPECT_THAT(j.lines,
                ElementsAre("Hidden.Awake", "Hidden.OnEnable", "Hidden.OnDisable", "Hidden.OnEnable"));
}

TEST(SceneLifecycle, DisabledComponentIsAwokenButNotEnabledAndStartsWhenEnabled) {
    JournalScope j;
    Scene scene;
    Recorder* r;
    {
        auto build = scene.Build();
        r = &scene.CreateObject("C").AddComponent<Recorder>();
        // Unlike an inactive object, a disabled component on an active object still gets its
        // Awake; only OnEnable and what follows wait.
        r->SetEnabled(false);
    }
    scene.Frame(kShortFrame);
    EXPECT_THAT(j.lines, ElementsAre("C.Awake"));
    r->SetEnabled(true);
    scene.Frame(kShortFrame);
    // Start was skipped in the first frame, not lost: it comes in the first frame in which the
    // component is enabled.
    EXPECT_THAT(j.lines, ElementsAre("C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.LateUpdate"));
}

// A started component switched off, by itself or by its object, gets no frame callbacks, and
// gets them again once it is switched back on.
TEST(SceneLifecycle, StartedComponentSwitchedOffAndOnAgainIsCalledAgain) {
    for (const bool byObject : {false, true}) {
        SCOPED_TRACE(byObject ? "object deactivated" : "component disabled");
        JournalScope j;
        Scene scene;
        Recorder& r = scene.CreateObject("C").AddComponent<Recorder>();
        auto switchTo = [&](bool on) { byObject ? r.gameObject().SetActive(on) : r.SetEnabled(on); };
        // Uses up Start, so that the rest of the test deals with a component that is already
        // running.
        scene.Frame(kShortFrame);
        switchTo(false);
        j.lines.clear();
        scene.Frame(kShortFrame);
        EXPECT_TRUE(j.lines.empty());
        switchTo(true);
        scene.Frame(kShortFrame);
        // No Start here: being switched off and on does not make a component start again.
        EXPECT_THAT(j.lines, ElementsAre("C.OnEnable", "C.Update", "C.LateUpdate"));
    }
}

// Switches others on and off from its Update, once.
class Switcher : public Component {
public:
    std::vector<Component*> on, off;
    bool destroySelf = false;
    void Update() override {
        if (journal) journal->push_back(gameObject().Name() + ".Update");
        for (Component* c : on) c->SetEnabled(true);
        for (Component* c : off) c->SetEnabled(false);
        // Emptied so that later frames do not repeat the switches, and so that no pointer is kept
        // to a component that may be gone by then.
        on.clear();
        off.clear();
        // Has to stay the last statement, since it destroys this very component and no member may
        // be used after it.
        if (destroySelf) scene().DestroyImmediate(gameObject());
    }
};

// A component switched on or off by an Update earlier in the same pass gets its own Update in
// that pass when it comes later in scene order, live or not by then, and none when it came
// before; a component destroying itself at once does not stop the pass.
TEST(SceneLifecycle, SwitchesDuringUpdateTakeEffectWhereThePassHasNotBeen) {
    JournalScope j;
    Scene scene;
    Recorder& before = scene.CreateObject("Before").AddComponent<Recorder>();
    Switcher& a = scene.CreateObject("A").AddComponent<Switcher>();
    Recorder& later = scene.CreateObject("Later").AddComponent<Recorder>();
    Recorder& stopped = scene.CreateObject("Stopped").AddComponent<Recorder>();
    Switcher& b = scene.CreateObject("B").AddComponent<Switcher>();
    scene.CreateObject("Last").AddComponent<Recorder>();
    // Gets all the Start calls out of the way; what the switches below add to the journal is
    // cleared before the second frame.
    scene.Frame(kShortFrame);
    before.SetEnabled(false);
    later.SetEnabled(false);
    a.on = {&before, &later};
    a.off = {&stopped};
    b.destroySelf = true;
    j.lines.clear();
    scene.Frame(kShortFrame);
    // Before is enabled too late for Update but in time for LateUpdate. Later gets both, Stopped
    // gets neither, and B is gone before LateUpdate begins.
    EXPECT_THAT(j.lines, ElementsAre("A.Update", "Before.OnEnable", "Later.OnEnable", "Stopped.OnDisable",
                                     "Later.Update", "B.Update", "Last.Update", "Before.LateUpdate",
                                     "Later.LateUpdate", "Last.LateUpdate"));
}

TEST(SceneLifecycle, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesRefs) {
    JournalScope j;
    Scene scene;
    GameObject& parent = scene.CreateObject("P");
    parent.AddComponent<Recorder>();
    GameObject& child = scene.CreateObject("K", &parent.transform());
    Recorder& childRecorder = child.AddComponent<Recorder>();
    Ref<GameObject> parentRef(parent);
    Ref<Recorder> childRef(childRecorder);
    scene.Frame(kShortFrame);
    j.lines.clear();
    // Only the parent is named, but the child and its component go with it.
    scene.Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    scene.Frame(kShortFrame);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene.Find("P"), nullptr);
    // The frame still ran for them, then they were told they were going.
    EXPECT_THAT(j.lines, ElementsAre("P.Update", "K.Update", "P.LateUpdate", "K.LateUpdate", "P.OnDisable",
                                     "K.OnDisable", "P.OnDestroy", "K.OnDestroy"));
}

// Adds a component to its own object when it is disabled (its OnDisable grows the list that the
// destroy walk is going through).
class GrowsOnDisable : public Component {
public:
    void OnDisable() override {
        added = true;
        // Runs while the object is being destroyed, so the new component must not outlive the
        // object or upset the walk.
        gameObject().AddComponent<Recorder>();
    }
    // Static, so it can still be read once the component is gone; a test has to reset it before
    // use.
    static inline bool added = false;
};

TEST(SceneLifecycle, ComponentQueuedForDestroyWhoseObjectGoesAtOnceIsSkippedAtTheFlush) {
    JournalScope j;
    Scene scene;
    GameObject& o = scene.CreateObject("O");
    Recorder& r = o.AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    scene.Frame(kShortFrame);
    j.lines.clear();
    scene.Destroy(r);
    // Destroys the component that is already queued, so the queue now holds an entry whose target
    // no longer exists.
    scene.DestroyImmediate(o);
    EXPECT_FALSE(ref);
    scene.Frame(kShortFrame);  // the queued component is gone: the flush skips it
    EXPECT_THAT(j.lines, ElementsAre("O.OnDisable", "O.OnDestroy"));
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST(SceneLifecycle, ComponentQueuedTwiceOverIsToldOnceAndTheFlushGoesOn) {
    JournalScope j;
    Scene scene;
    GameObject& a = scene.CreateObject("A");
    Recorder& ra = a.AddComponent<Recorder>();
    GameObject& b = scene.CreateObject("B");
    Recorder& rb = b.AddComponent<Recorder>();
    scene.Frame(kShortFrame);
    j.lines.clear();
    scene.Destroy(ra);
    // The component is now due twice, once by itself and once through its object, but may be told
    // only once.
    scene.Destroy(a);
    scene.Destroy(rb);
    scene.Frame(kShortFrame);
    EXPECT_THAT(j.lines, ElementsAre("A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "A.OnDisable",
                                     "A.OnDestroy", "B.OnDisable", "B.OnDestroy"));
    // Only B is left. Destroying rb took the component and not its object, whose component list is
    // now empty.
    EXPECT_EQ(scene.ObjectCount(), 1u);
    EXPECT_TRUE(b.Components().empty());
}

TEST(SceneLifecycle, ComponentAddedInOnDisableWhileItsObjectIsDestroyedGoesWithIt) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        JournalScope j;
        Scene scene;
        GameObject& o = scene.CreateObject("O");
        o.AddComponent<GrowsOnDisable>();
        o.AddComponent<Recorder>();
        GrowsOnDisable::added = false;
        scene.Frame(kShortFrame);
        // Leaves out the calls from creation and the first frame, but the deferred case still adds
        // Update and LateUpdate before the destruction.
        j.lines.clear();
        if (immediate) {
            scene.DestroyImmediate(o);
        } else {
            scene.Destroy(o);
            scene.Frame(kShortFrame);
        }
        EXPECT_TRUE(GrowsOnDisable::added);
        EXPECT_EQ(scene.ObjectCount(), 0u);
        // The late comer was never woken, so it is only taken away; the first ones were told.
        std::vector<std::string> told(j.lines.end() - 2, j.lines.end());
        // Just the last two lines are compared, because they are the same in both cases;
        // GrowsOnDisable itself writes nothing to the journal.
        EXPECT_THAT(told, ElementsAre("O.OnDisable", "O.OnDestroy"));
    }
}

TEST(SceneLifecycle, ReusedSlotLeavesTheOldRefEmpty) {
    Scene scene;
    GameObject& first = scene.CreateObject("First");
    Ref<GameObject> old(first);
    // The id is a plain value, so it can still be used after the object it names is gone.
    const ObjectId oldId = first.Id();
    scene.DestroyImmediate(first);
    GameObject& second = scene.CreateObject("Second");
    Ref<GameObject> fresh(second);
    // The freed slots are handed out again, with a new generation.
    bool reused = second.Id().index == oldId.index || second.transform().Id().index == oldId.index;
    // Object and transform each free a slot, and the test does not depend on which of the two is
    // handed out first.
    EXPECT_TRUE(reused);
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(Object::Resolve(oldId), nullptr);
    // The two may share an index, so the comparison must take the generation into account as well.
    EXPECT_FALSE(old == fresh);
    EXPECT_EQ(fresh.Get(), &second);
}

class Thrower : public Component {
public:
    void Update() override { throw std::out_of_range("state 7"); }
};

TEST(SceneLifecycle, ThrowingCallbackIsLoggedAndPlayGoesOn) {
    JournalScope j;
    Scene scene;
    // Created first, so it throws before Good has its turn; Good.Update then proves that the pass
    // went on.
    scene.CreateObject("Bad").AddComponent<Thrower>();
    scene.CreateObject("Good").AddComponent<Recorder>();
    Log::Capture capture;
    scene.Frame(kShortFrame);
    // The logged text names the callback and the object and ends with the exception's own message.
    EXPECT_TRUE(capture.Contains("Update on 'Bad': state 7"));
    EXPECT_THAT(j.lines, ::testing::Contains("Good.Update"));
}

class Spawner : public Component {
public:
    void Update() override {
        // No build scope is open, so the new component is woken and enabled right here, inside the
        // running Update.
        if (!spawned) scene().CreateObject("Spawned").AddComponent<Recorder>();
        spawned = true;
    }
    bool spawned = false;
};

TEST(SceneLifecycle, ComponentCreatedDuringUpdateStartsNextFrame) {
    JournalScope j;
    Scene scene;
    scene.CreateObject("S").AddComponent<Spawner>();
    scene.Frame(kShortFrame);
    // Although it was made before LateUpdate, it gets no callback of this frame: without Start it
    // takes no part in the frame phases.
    EXPECT_THAT(j.lines, ElementsAre("Spawned.Awake", "Spawned.OnEnable"));
    j.lines.clear();
    scene.Frame(kShortFrame);
    EXPECT_THAT(j.lines, ElementsAre("Spawned.Start", "Spawned.Update", "Spawned.LateUpdate"));
}

// A registered base that overrides LateUpdate only, and a registered type adding FixedUpdate.
class LateNoter : public Component {
public:
    static void Describe(TypeBuilder<LateNoter>&) {}
    void LateUpdate() override { Note("LateUpdate"); }

protected:
    void Note(const char* what) {
        if (journal) journal->push_back(gameObject().Name() + "." + what);
    }
};
class FixedLateNoter : public LateNoter {
public:
    static void Describe(TypeBuilder<FixedLateNoter>&) {}
    // LateUpdate is inherited, so this type takes part in two phases although it overrides just
    // one callback itself.
    void FixedUpdate() override { Note("FixedUpdate"); }
};

// A registered type is called for the per-frame callbacks it overrides, itself or through a
// base, and for no other; unregistered types for all. Scene order holds across them.
TEST(SceneLifecycle, RegisteredTypesGetTheFrameCallbacksTheyOverride) {
    TypeRegistry::Get().Register<LateNoter>("SceneTestLateNoter");
    TypeRegistry::Get().Register<FixedLateNoter>("SceneTestFixedLateNoter");
    JournalScope j;
    Scene scene;
    scene.CreateObject("A").AddComponent<FixedLateNoter>();
    scene.CreateObject("B").AddComponent<Recorder>();
    scene.CreateObject("C").AddComponent<LateNoter>();
    // Drops B's Awake and OnEnable, which were written as soon as it was added.
    j.lines.clear();
    scene.Frame(0.025f);  // one fixed step of 0.02
    // All three take part in LateUpdate and come in order of creation, A, B, C, with the
    // unregistered type in the middle. C has no FixedUpdate and so is missing from that phase.
    EXPECT_THAT(j.lines, ElementsAre("B.Start", "A.FixedUpdate", "B.FixedUpdate", "B.Update", "A.LateUpdate",
                                     "B.LateUpdate", "C.LateUpdate"));
}

TEST(SceneTime, FixedStepsComeFromAnAccumulator) {
    Scene scene;
    struct Counter : Component {
        int steps = 0;
        float seen = 0;
        void FixedUpdate() override {
            ++steps;
            // Read inside the fixed step, where deltaTime has to be the step's length and not that
            // of the surrounding frame.
            seen = FrameTime().deltaTime;
        }
    };
    Counter& c = scene.CreateObject("C").AddComponent<Counter>();
    EngineLoop::RunSeconds(scene, 1.0);
    // One second divided into steps of 0.02 gives 50.
    EXPECT_EQ(c.steps, 50);
    EXPECT_FLOAT_EQ(c.seen, 0.02f);
    EXPECT_NEAR(scene.GetTime().time, 1.0, 1e-4);
    // Scaled time stands still from here on, so no more steps come due, while unscaled time runs
    // on to 2 seconds.
    scene.GetTime().timeScale = 0;
    EngineLoop::RunSeconds(scene, 1.0);
    EXPECT_EQ(c.steps, 50);
    EXPECT_NEAR(scene.GetTime().unscaledTime, 2.0, 1e-4);
}

TEST(TransformTest, ParentingKeepsOrMovesTheWorldPose) {
    Scene scene;
    GameObject& parent = scene.CreateObject("P");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    GameObject& item = scene.CreateObject("I");
    item.transform().SetPosition({10, 0, 1});
    // True keeps the world pose: the item stays at (10, 0, 1) and its local position is worked out
    // anew.
    item.transform().SetParent(&parent.transform(), true);
    EXPECT_NEAR(glm::distance(item.transform().Position(), glm::vec3(10, 0, 1)), 0, 1e-5);
    // Parent turned 90 degrees: world +z is its local -x.
    EXPECT_NEAR(glm::distance(item.transform().LocalPosition(), glm::vec3(-1, 0, 0)), 0, 1e-5);
    // False keeps the local pose instead: (-1, 0, 0) was relative to the parent and, with no
    // parent, is now the world position.
    item.transform().SetParent(nullptr, false);
    EXPECT_NEAR(glm::distance(item.transform().Position(), glm::vec3(-1, 0, 0)), 0, 1e-5);
}

TEST(TransformTest, PositiveYawTurnsForwardTowardsRight) {
    Scene scene;
    Transform& t = scene.CreateObject("T").transform();
    t.SetEulerAngles({0, 90, 0});
    // Unturned, forward is +z; a yaw of 90 degrees takes it to +x.
    EXPECT_NEAR(glm::distance(t.Forward(), glm::vec3(1, 0, 0)), 0, 1e-5);
    t.SetForward({0, 0, -1});
    // Facing -z is a half turn. It must be reported as +180, as -180 would fail although it is the
    // same direction.
    EXPECT_NEAR(t.EulerAngles().y, 180, 1e-3);
}

TEST(SceneFind, PathsFromTheRoot) {
    Scene scene;
    GameObject& shop = scene.CreateObject("Shop");
    GameObject& counter = scene.CreateObject("Counter", &shop.transform());
    GameObject& stack = scene.CreateObject("FoodStack", &counter.transform());
    // The path names every object from the root down, separated by slashes, and Path() gives back
    // the same text.
    EXPECT_EQ(scene.Find("Shop/Counter/FoodStack"), &stack);
    EXPECT_EQ(stack.Path(), "Shop/Counter/FoodStack");
    // A path that fails at its last part yields null and not the deepest object that did match.
    EXPECT_EQ(scene.Find("Shop/Nothing"), nullptr);
    // A search from a transform is relative: ".." climbs from Counter to Shop, and the rest leads
    // down again.
    EXPECT_EQ(counter.transform().Find("../Counter/FoodStack"), &stack.transform());
}

}  // namespace
}  // namespace engine
