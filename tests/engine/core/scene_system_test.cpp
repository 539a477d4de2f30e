/*
 * Checks the order in which a scene calls its systems and components within a frame. Each test
 * system declares a phase and a priority, and its hooks write a line to a shared journal that the
 * tests compare with the expected sequence. The order must come from the declared places alone:
 * attaching in another sequence changes nothing, a place already taken is refused, and a system
 * attached in the middle of a phase joins that pass only if its place is still ahead. The last
 * test fixes the order of the engine's own systems.
 */
#include "engine/core/scene_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/camera/virtual_camera_registry.h"
#include "engine/core/scene.h"
#include "engine/fx/audio.h"
#include "engine/fx/haptics.h"
#include "engine/fx/particle_effect_system.h"
#include "engine/mesh/mesh_renderer_system.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/pool/object_pool.h"
#include "engine/sdk/sdk_pump.h"
#include "engine/tween/tweens.h"
#include "engine/ui/event_system.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Shared by all systems and components here, so a test that reads it has to clear it first or it
// sees lines left by an earlier one.
std::vector<std::string> journal;

// One recording system a phase (two before Update), each named for its place.
struct Stepper : SceneSystem {
    // The phase picks the hook's place in the frame, and the number orders systems within a phase,
    // the lower one first.
    static constexpr SystemOrder kOrder{SystemPhase::FixedStep, 10};
    using SceneSystem::SceneSystem;
    void FixedStep(float) override { journal.push_back("system.FixedStep"); }
};
struct EarlyBefore : SceneSystem {
    static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, 10};
    using SceneSystem::SceneSystem;
    void BeforeUpdate(float) override { journal.push_back("early.BeforeUpdate"); }
};
struct LateBefore : SceneSystem {
    static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, 20};
    using SceneSystem::SceneSystem;
    void BeforeUpdate(float) override { journal.push_back("late.BeforeUpdate"); }
};
struct AfterRoutinesSystem : SceneSystem {
    static constexpr SystemOrder kOrder{SystemPhase::AfterRoutines, 10};
    using SceneSystem::SceneSystem;
    void AfterRoutines() override { journal.push_back("system.AfterRoutines"); }
};
struct AfterLateSystem : SceneSystem {
    static constexpr SystemOrder kOrder{SystemPhase::AfterLateUpdate, 10};
    using SceneSystem::SceneSystem;
    void AfterLateUpdate() override { journal.push_back("system.AfterLateUpdate"); }
};
struct Registry : SceneSystem {
    // With the phase None it has no turn in the frame, but it is still listed and still hears
    // OnLoaded.
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    using SceneSystem::SceneSystem;
    void OnLoaded() override { journal.push_back("registry.OnLoaded"); }
};

class Newcomer : public Component {
public:
    void Start() override { journal.push_back("newcomer.Start"); }
    void Update() override { journal.push_back("newcomer.Update"); }
};

// Records its callbacks; its first fixed step brings a newcomer to life, and its Update starts a
// routine that ends in the next frame.
class Player : public Component {
public:
    void Start() override { journal.push_back("player.Start"); }
    void FixedUpdate() override {
        journal.push_back("player.FixedUpdate");
        // Made after this frame's player.Start, yet the newcomer still gets its Start and its
        // first Update in the same frame.
        if (!spawned) scene().CreateObject("Newcomer").AddComponent<Newcomer>();
        spawned = true;
    }
    void Update() override {
        journal.push_back("player.Update");
        // The flag limits this to one routine, so a single player.routine line can appear over
        // both frames.
        if (!routineStarted) StartRoutine("Later", Later());
        routineStarted = true;
    }
    void LateUpdate() override { journal.push_back("player.LateUpdate"); }
    void OnDestroy() override { journal.push_back("player.OnDestroy"); }

private:
    Routine Later() {
        // A wait of zero seconds still suspends: the line below is written in the second frame,
        // not in the one that started the routine.
        co_await Wait(0);
        journal.push_back("player.routine");
    }
    bool spawned = false;
    bool routineStarted = false;
};

template <class... T>
void AttachAll(Scene& scene) {
    (scene.System<T>(), ...);
}

// Two frames of a scene whose systems were attached in the given order: one fixed step in the
// first frame, none in the second, the player destroyed at the end of the second.
std::vector<std::string> RunTwoFrames(void (*attach)(Scene&)) {
    // Drops lines left by an earlier run, so that the two runs of one test can be compared.
    journal.clear();
    Scene scene;
    attach(scene);
    GameObject& player = scene.CreateObject("Player");
    player.AddComponent<Player>();
    // With steps of 0.02, this frame runs one and leaves 0.005 over. The next frame adds 0.01,
    // which makes 0.015 and is too little for another step.
    scene.Frame(0.025f);
    // Queued before the second frame but carried out at its end, so the player still gets all of
    // that frame's callbacks.
    scene.Destroy(player);
    scene.Frame(0.01f);
    std::vector<std::string> out;
    // Takes the lines and leaves the shared journal empty. The scene is still alive here, so
    // anything its teardown writes is not part of the result.
    out.swap(journal);
    return out;
}

TEST(FramePhases, EachCallbackAndSystemRunsInItsPhase) {
    std::vector<std::string> lines =
        RunTwoFrames(AttachAll<Stepper, EarlyBefore, LateBefore, AfterRoutinesSystem, AfterLateSystem>);
    EXPECT_THAT(lines, ElementsAre(
                           // Frame 1: Start, then the fixed step; the newcomer made in it starts
                           // before the systems of BeforeUpdate.
                           "player.Start", "player.FixedUpdate", "system.FixedStep", "newcomer.Start",
                           "early.BeforeUpdate", "late.BeforeUpdate", "player.Update", "newcomer.Update",
                           "system.AfterRoutines", "player.LateUpdate", "system.AfterLateUpdate",
                           // Frame 2: no fixed step; the routine resumes after Update; the
                           // destruction comes last.
                           "early.BeforeUpdate", "late.BeforeUpdate", "player.Update", "newcomer.Update",
                           "player.routine", "system.AfterRoutines", "player.LateUpdate",
                           "system.AfterLateUpdate", "player.OnDestroy"));
}

TEST(FramePhases, AttachmentOrderDoesNotChangeTheFrame) {
    std::vector<std::string> forwards =
        RunTwoFrames(AttachAll<Stepper, EarlyBefore, LateBefore, AfterRoutinesSystem, AfterLateSystem>);
    // The same five systems in reverse. AttachAll folds over the comma operator, which attaches
    // strictly from left to right, so the order of the template arguments is the order of
    // attachment.
    std::vector<std::string> backwards =
        RunTwoFrames(AttachAll<AfterLateSystem, AfterRoutinesSystem, LateBefore, EarlyBefore, Stepper>);
    EXPECT_THAT(backwards, ElementsAreArray(forwards));
}

struct LoadedLate : SceneSystem {
    static constexpr SystemOrder kOrder{SystemPhase::AfterLateUpdate, 50};
    using SceneSystem::SceneSystem;
    void AfterLateUpdate() override {}
    void OnLoaded() override { journal.push_back("late.OnLoaded"); }
};

TEST(FramePhases, LoadedNewsReachesEverySystemInFrameOrder) {
    journal.clear();
    Scene scene;
    // Attached out of order on purpose: Registry goes in first but must be listed last, since None
    // sorts behind the real phases.
    AttachAll<Registry, LoadedLate, LateBefore, EarlyBefore>(scene);
    scene.NotifyLoaded();
    // Four systems are attached, but the two of BeforeUpdate do not override OnLoaded and so leave
    // no line.
    EXPECT_THAT(journal, ElementsAre("late.OnLoaded", "registry.OnLoaded"));
    std::vector<SystemPhase> phases;
    for (SceneSystem* s : scene.Systems()) phases.push_back(s->Order().phase);
    EXPECT_THAT(phases, ElementsAre(SystemPhase::BeforeUpdate, SystemPhase::BeforeUpdate,
                                    SystemPhase::AfterLateUpdate, SystemPhase::None));
    // Both leading systems share a phase, so this checks the priority: 10 comes before 20 although
    // it was attached later.
    EXPECT_EQ(scene.Systems()[0], scene.FindSystem<EarlyBefore>());
}

struct Rival : SceneSystem {
    static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, 10};  // EarlyBefore's place
    using SceneSystem::SceneSystem;
    void BeforeUpdate(float) override {}
};

TEST(FramePhases, TwoSystemsCannotShareAPlace) {
    Scene scene;
    scene.System<EarlyBefore>();
    EXPECT_THROW(scene.System<Rival>(), std::logic_error);
    // The refusal must leave no trace: the rival cannot be found and the list still holds just the
    // first system.
    EXPECT_EQ(scene.FindSystem<Rival>(), nullptr);
    EXPECT_EQ(scene.Systems().size(), 1u);
}

// Attaches another system from inside its hook, the first time.
template <int Priority, class Other>
struct Attacher : SceneSystem {
    // The priority is a template argument, so each use below is a system type of its own with its
    // own place.
    static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, Priority};
    using SceneSystem::SceneSystem;
    void BeforeUpdate(float) override {
        journal.push_back("attacher" + std::to_string(Priority));
        // Runs in every frame. From the second one on the system is already there, and the journal
        // shows that it is not attached or called twice.
        scene.System<Other>();
    }
};

TEST(FramePhases, ASystemAttachedDuringItsPhaseRunsOnlyIfItComesLater) {
    journal.clear();
    Scene scene;
    // Attaching from within the hook changes the list the pass is going through, and the pass has
    // to cope with both an insertion ahead of it and one behind it.
    scene.System<Attacher<5, LateBefore>>();    // 20 comes after 5: it runs in this pass
    scene.System<Attacher<30, EarlyBefore>>();  // 10 comes before 30: from the next frame on
    scene.Frame(0.005f);
    EXPECT_THAT(journal, ElementsAre("attacher5", "late.BeforeUpdate", "attacher30"));
    journal.clear();
    scene.Frame(0.005f);
    // Both newcomers now run in their sorted places, 5, 10, 20, 30, once each.
    EXPECT_THAT(journal, ElementsAre("attacher5", "early.BeforeUpdate", "late.BeforeUpdate", "attacher30"));
}

TEST(FramePhases, EngineSystemsTakeTheOrderWrittenInTheSceneHeader) {
    Scene scene;
    AttachAll<Audio, Tweens, EventSystem, NavSystem, SdkPump, PhysicsSystem, MeshRendererSystem, Screen,
              ParticleEffectSystem, Haptics, ObjectPool, VirtualCameraRegistry>(scene);
    std::vector<std::type_index> order;
    // Dereferencing gives the dynamic type of the system, whereas the type of the pointer would be
    // the same for all of them.
    for (SceneSystem* s : scene.Systems()) order.emplace_back(typeid(*s));
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(order[0], typeid(PhysicsSystem));
    EXPECT_EQ(order[1], typeid(SdkPump));
    EXPECT_EQ(order[2], typeid(NavSystem));
    EXPECT_EQ(order[3], typeid(EventSystem));
    EXPECT_EQ(order[4], typeid(Tweens));
    EXPECT_EQ(order[5], typeid(Audio));
    // The remaining six have no turn in the frame, so only their phase is checked and not their
    // order among themselves.
    for (size_t i = 6; i < order.size(); ++i) EXPECT_EQ(scene.Systems()[i]->Order().phase, SystemPhase::None);
}

}  // namespace
}  // namespace engine
