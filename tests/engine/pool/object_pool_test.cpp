/*
 * Checks how ObjectPool lends out copies of a template: Take gives an active copy at a pose,
 * Return deactivates it and keeps it for the next Take of the same template. PoolScene supplies
 * the scene, a template and a parent to move copies under, and the tests compare addresses and
 * object counts to see whether a copy was reused or newly made. The later tests run frames, so
 * that destruction and tweens take effect, and end with notes that return themselves from their
 * own tween callback.
 */
#include "engine/pool/object_pool.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/tween/tweens.h"

namespace engine {
namespace {

// A power of two, so a float holds it exactly and adding up frames brings no rounding error: 32
// frames are exactly 0.5 s.
constexpr float kFrame = 1.0f / 64;

// A banknote template (scaled, with a child) and a pile to park copies under.
struct PoolScene {
    // Declared first and so destroyed last. The pile pointer below refers to an object that this
    // scene owns.
    Scene scene;
    Prefab note;
    Transform* pile = nullptr;
    PoolScene() {
        GameObject& t = scene.CreateTemplate("Banknote");
        // Not 1, so that a reused copy with the template's scale can be told from one that was
        // merely reset to unit scale.
        t.transform().SetLocalScale(glm::vec3(0.5f));
        // Makes each copy two objects, the note and its child, which matters wherever ObjectCount
        // is compared.
        scene.CreateObject("Print", &t.transform());
        note = scene.FindTemplate("Banknote");
        GameObject& p = scene.CreateObject("Pile");
        p.transform().SetPosition({3, 0, 3});
        pile = &p.transform();
    }
    ObjectPool& Pool() { return ObjectPool::Of(scene); }
};

TEST(ObjectPool, TakeReusesAReturnedCopyAtTheNewPose) {
    PoolScene s;
    const glm::quat facingRight = EulerDegrees({0, 90, 0});
    GameObject& first = s.Pool().Take(s.note, {1, 2, 3}, facingRight);
    EXPECT_TRUE(first.ActiveInHierarchy());
    EXPECT_FALSE(first.IsTemplate());
    EXPECT_EQ(first.transform().Parent(), nullptr);
    EXPECT_EQ(first.transform().Position(), glm::vec3(1, 2, 3));
    EXPECT_LT(AngleDegrees(first.transform().Rotation(), facingRight), 1e-3f);
    EXPECT_EQ(first.transform().ChildCount(), 1u);
    // Counted after the first Take, so any later growth means that another copy was made.
    const size_t objects = s.scene.ObjectCount();

    first.transform().SetParent(s.pile, false);
    // Changes the parent and the scale while the copy is out, as a user might. Neither may survive
    // into the next Take.
    first.transform().SetLocalScale(glm::vec3(2));
    s.Pool().Return(first);
    EXPECT_FALSE(first.ActiveSelf());
    EXPECT_EQ(first.transform().Parent(), nullptr) << "a pooled copy does not linger under its last parent";
    EXPECT_EQ(s.pile->ChildCount(), 0u);
    EXPECT_EQ(s.Pool().FreeCount(s.note), 1);

    // glm's quaternion constructor takes w first, so (1, 0, 0, 0) is no rotation.
    GameObject& again = s.Pool().Take(s.note, {-1, 0, 5}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.ActiveInHierarchy());
    EXPECT_EQ(again.transform().Parent(), nullptr);
    EXPECT_EQ(again.transform().Position(), glm::vec3(-1, 0, 5));
    EXPECT_LT(AngleDegrees(again.transform().Rotation(), glm::quat(1, 0, 0, 0)), 1e-3f);
    EXPECT_EQ(again.transform().LocalScale(), glm::vec3(0.5f)) << "the template's scale, as a fresh copy has";
    EXPECT_EQ(s.scene.ObjectCount(), objects);

    // The only copy is out again, so the pool has to make a new one, and the object count rises.
    GameObject& second = s.Pool().Take(s.note, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_NE(&second, &first);
    EXPECT_GT(s.scene.ObjectCount(), objects);
}

// Free copies are kept apart by template. Taking a coin while a note is free must give a new coin
// and leave the note in the pool.
TEST(ObjectPool, CopiesOfOtherTemplatesAreNotHandedOut) {
    PoolScene s;
    s.scene.CreateTemplate("Coin");
    Prefab coin = s.scene.FindTemplate("Coin");
    GameObject& note = s.Pool().Take(s.note, {}, glm::quat(1, 0, 0, 0));
    s.Pool().Return(note);
    GameObject& taken = s.Pool().Take(coin, {}, glm::quat(1, 0, 0, 0));
    EXPECT_NE(&taken, &note);
    EXPECT_EQ(taken.Name(), "Coin");
    EXPECT_EQ(s.Pool().FreeCount(s.note), 1);
}

TEST(ObjectPool, ReturningTwiceDoesNotHandTheCopyOutTwice) {
    PoolScene s;
    GameObject& note = s.Pool().Take(s.note, {}, glm::quat(1, 0, 0, 0));
    s.Pool().Return(note);
    Log::Capture log;
    // A second Return is accepted without an error. If it added the copy to the free list again,
    // the count would be 2 and both Takes below would give the same object.
    s.Pool().Return(note);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(s.Pool().FreeCount(s.note), 1);
    GameObject& a = s.Pool().Take(s.note, {}, glm::quat(1, 0, 0, 0));
    GameObject& b = s.Pool().Take(s.note, {}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(&a, &note);
    EXPECT_NE(&b, &note);
}

// An object the pool did not hand out is deactivated but keeps its parent and does not join the
// free copies, so a later Take cannot return it.
TEST(ObjectPool, ReturningAStrangerLogsAndOnlyDeactivatesIt) {
    PoolScene s;
    GameObject& stranger = s.scene.CreateObject("Stranger", s.pile);
    Log::Capture log;
    s.Pool().Return(stranger);
    EXPECT_TRUE(log.Contains("'Pile/Stranger' was not taken from the pool"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FALSE(stranger.ActiveSelf());
    EXPECT_EQ(stranger.transform().Parent(), s.pile);
    EXPECT_NE(&s.Pool().Take(s.note, {}, glm::quat(1, 0, 0, 0)), &stranger);
}

TEST(ObjectPool, ACopyDestroyedWhilePooledIsReplaced) {
    PoolScene s;
    GameObject& note = s.Pool().Take(s.note, {}, glm::quat(1, 0, 0, 0));
    s.Pool().Return(note);
    s.scene.Destroy(note);
    // Lets the frame carry out the destruction. The reference to the old note must not be used
    // after this, which is why only the new copy is examined.
    s.scene.Frame(kFrame);
    EXPECT_EQ(s.Pool().FreeCount(s.note), 0);
    GameObject& fresh = s.Pool().Take(s.note, {1, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(fresh.ActiveInHierarchy());
    EXPECT_EQ(fresh.transform().Position(), glm::vec3(1, 0, 0));
}

TEST(ObjectPool, MissingTemplateThrows) {
    PoolScene s;
    EXPECT_THROW(s.Pool().Take(Prefab{}, {}, glm::quat(1, 0, 0, 0)), std::invalid_argument);
}

TEST(ObjectPool, ReturnKillsTheCopysTweens) {
    PoolScene s;
    GameObject& note = s.Pool().Take(s.note, {}, glm::quat(1, 0, 0, 0));
    bool landed = false;
    // The jump lasts 0.5 s, or 32 frames. It is cut off after 8 of them, a quarter of the way, and
    // the 64 frames that follow would be plenty for it to finish.
    TweenHandle flight =
        Tweens::Of(s.scene).LocalJump(note.transform(), {0, 0, 4}, 1.0f, 1, 0.5f).OnComplete([&] {
            landed = true;
        });
    EngineLoop::RunFrames(s.scene, 8, kFrame);
    s.Pool().Return(note);
    // Read after Return, because returning a copy may detach it and so change its world position.
    const glm::vec3 parkedAt = note.transform().Position();
    EngineLoop::RunFrames(s.scene, 64, kFrame);
    EXPECT_FALSE(flight.IsActive());
    EXPECT_FALSE(landed);
    EXPECT_EQ(note.transform().Position(), parkedAt);
}

// Every few frames sends a note from the spawn point onto the pile; each note goes back to the
// pool from its own landing callback, as collected cash does.
class SendsNotes : public Component {
public:
    Prefab note;
    Ref<Transform> pile;
    int sent = 0;
    int landed = 0;
    int landedOnTarget = 0;
    void Update() override {
        // Starts a note every third frame until 30 are sent. That takes about 90 frames, and the
        // last flight ends some 10 frames later, within the 120 frames the test runs.
        if (FrameTime().frameCount % 3 != 0 || sent == 30) return;
        ++sent;
        ObjectPool& pool = ObjectPool::Of(scene());
        GameObject& copy = pool.Take(note, transform().Position(), glm::quat(1, 0, 0, 0));
        // Parented before the tween starts, so that the local target (0, 0, 0) means the origin of
        // the pile.
        copy.transform().SetParent(pile.Get(), true);
        Ref<GameObject> flying = copy;
        Tweens::Of(scene())
            .LocalJump(copy.transform(), {0, 0, 0}, 1.0f, 1, 0.15f)
            .SetEase(Ease::Linear)
            .OnComplete([this, flying] {
                ++landed;
                // Compares exactly: the tween has to write its final value before it calls back.
                // This must come before Return, which takes the note off the pile.
                if (flying->transform().LocalPosition() == glm::vec3(0)) ++landedOnTarget;
                // Return kills the tweens of the copy, and here that includes the one whose
                // callback is running, so the pool and the tweens must both cope with it.
                ObjectPool::Of(scene()).Return(*flying);
            });
    }
};

TEST(ObjectPool, NotesReturnedFromTheirOwnLandingAreReused) {
    PoolScene s;
    GameObject& spawn = s.scene.CreateObject("Spawn");
    spawn.transform().SetPosition({-2, 1, 0});
    SendsNotes& sender = spawn.AddComponent<SendsNotes>();
    sender.note = s.note;
    sender.pile = *s.pile;
    const size_t before = s.scene.ObjectCount();
    EngineLoop::RunFrames(s.scene, 120, kFrame);
    EXPECT_EQ(sender.sent, 30);
    EXPECT_EQ(sender.landed, 30);
    EXPECT_EQ(sender.landedOnTarget, 30);
    // A flight lasts 10 frames and one starts every 3: at most four notes are ever in the air.
    const size_t made = (s.scene.ObjectCount() - before) / 2;
    EXPECT_LE(made, 4u);
    // Every note made is free again, so none was lost or returned twice.
    EXPECT_EQ(s.Pool().FreeCount(s.note), static_cast<int>(made));
    EXPECT_EQ(s.pile->ChildCount(), 0u);
}

}  // namespace
}  // namespace engine
