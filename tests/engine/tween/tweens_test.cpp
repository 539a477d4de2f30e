/*
 * Runs tweens on small scenes frame by frame and checks where their targets stand and when their
 * callbacks fire. Tweens::Of(scene) makes a tween, the chained setters shape it before its first
 * update, and the returned TweenHandle tells whether it is still active and can kill it. Time
 * passes only through Frames, in steps of 1/64 s, so 16 frames are 0.25 s and a test can stop one
 * frame short of an end. Values in mid-flight are compared with a tolerance, while landed ones are
 * mostly compared exactly.
 */
#include "engine/tween/tweens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Exact in binary, so summed frame times land on whole fractions of a second.
constexpr float kFrame = 1.0f / 64;

// Each call carries on from where the last one stopped, so the frame counts within a test add up.
void Frames(Scene& scene, long frames) {
    EngineLoop::RunFrames(scene, frames, kFrame);
}

// For values that are blended or taken through a parent's transform, where rounding rules out an
// exact match.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(TweenJump, LinearOneJumpPeaksAtMidTimeAndLandsExactly) {
    Scene scene;
    Transform& item = scene.CreateObject("Item").transform();
    item.SetLocalPosition({1, 0.5f, 0});
    int completed = 0;
    TweenHandle hop =
        Tweens::Of(scene).LocalJump(item, {3, 0.5f, -2}, 2.0f, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
            ++completed;
        });
    Frames(scene, 16);  // 0.25 s
    // Half of the 32 frames: the base is at (2, 0.5, -1) and the arc adds its full height of 2,
    // which makes y 2.5.
    ExpectVec(item.LocalPosition(), {2, 2.5f, -1});
    EXPECT_TRUE(hop.IsActive());
    EXPECT_EQ(completed, 0);
    Frames(scene, 16);
    // Exact, since landing must put the item on the target itself and not on the last blended
    // value.
    EXPECT_EQ(item.LocalPosition(), glm::vec3(3, 0.5f, -2));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(hop.IsActive());
    // Moved by hand after the end; a tween that still held its target would pull it back.
    item.SetLocalPosition({7, 7, 7});
    Frames(scene, 8);
    EXPECT_EQ(item.LocalPosition(), glm::vec3(7, 7, 7)) << "a finished tween lets go of its target";
    EXPECT_EQ(completed, 1);
}

TEST(TweenJump, EachJumpIsAnArcOverTheRisingBase) {
    Scene scene;
    Transform& item = scene.CreateObject("Item").transform();
    // Three jumps of height 1 over 1.5 s while the base rises from 0 to 3: a jump every 32 frames.
    Tweens::Of(scene).LocalJump(item, {0, 3, 0}, 1.0f, 3, 1.5f).SetEase(Ease::Linear);
    struct Sample {
        long frame;
        float arc;
    };
    // Each arc is 4u(1 - u), with u the progress within its own jump. Frame 8 is u = 0.25 and
    // gives 0.75; frame 48 is the middle of the second jump and gives 1; frames 32, 64 and 96 are
    // the landings.
    const Sample samples[] = {{8, 0.75f}, {16, 1}, {32, 0}, {40, 0.75f}, {48, 1}, {64, 0}, {80, 1}, {96, 0}};
    long at = 0;
    for (const Sample& s : samples) {
        // The scene is not restarted between samples, so only the frames since the last one are
        // run.
        Frames(scene, s.frame - at);
        at = s.frame;
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        EXPECT_NEAR(item.LocalPosition().y, 3.0f * static_cast<float>(s.frame) / 96 + s.arc, 1e-4f);
    }
    EXPECT_EQ(item.LocalPosition(), glm::vec3(0, 3, 0));
}

TEST(TweenJump, EaseShapesTheTravelWhileTheArcFollowsTheClock) {
    Scene scene;
    Transform& item = scene.CreateObject("Item").transform();
    Tweens::Of(scene).LocalJump(item, {4, 0, 0}, 1.0f, 1, 0.5f);  // default easing, OutQuad
    Frames(scene, 16);
    // At half time OutQuad is 0.75, so x is 3, yet the arc is at its peak of 1. An arc driven by
    // the eased progress would be at 4 × 0.75 × 0.25 = 0.75.
    ExpectVec(item.LocalPosition(), {3, 1, 0});
}

TEST(TweenStart, StartValueIsTakenOnTheFirstUpdateNotAtCreation) {
    Scene scene;
    Transform& item = scene.CreateObject("Item").transform();
    Tweens::Of(scene).LocalMove(item, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    item.SetLocalPosition({2, 0, 0});  // after the tween was made, before it first runs
    Frames(scene, 32);
    // Half-way from 2 to 10. A start value taken at creation would give 5.
    ExpectVec(item.LocalPosition(), {6, 0, 0});
}

TEST(TweenStart, MoveWorksInWorldSpaceUnderAParent) {
    Scene scene;
    Transform& parent = scene.CreateObject("Shelf").transform();
    parent.SetPosition({10, 0, 0});
    parent.SetLocalScale(glm::vec3(2));
    Transform& item = scene.CreateObject("Item", &parent).transform();
    Tweens::Of(scene).Move(item, {0, 4, 0}, 0.5f);
    Frames(scene, 32);
    ExpectVec(item.Position(), {0, 4, 0});
    // The parent's position and scale are undone: (0 - 10) / 2 = -5 and 4 / 2 = 2.
    ExpectVec(item.LocalPosition(), {-5, 2, 0});
}

// Makes zero-length tweens in its first Update and notes in each LateUpdate how many have
// completed, so the test sees whether they landed in the frame's tween phase.
class SnapsInUpdate : public Component {
public:
    int completions = 0;
    // Read inside the callback, to show that the target has already landed when OnComplete runs.
    glm::vec3 seenAtCompletion{0};
    std::vector<int> completionsByLateUpdate;

    void Update() override {
        // Update runs every frame; without this guard three more tweens would be made and
        // completed in each.
        if (made) return;
        made = true;
        Tweens& tweens = Tweens::Of(scene());
        tweens.Move(transform(), {5, 0, 0}, 0).SetEase(Ease::Linear).OnComplete([this] {
            ++completions;
            seenAtCompletion = transform().Position();
        });
        tweens.LocalRotate(transform(), {0, 90, 0}, 0).OnComplete([this] { ++completions; });
        tweens.Scale(transform(), 1.0f, 0).OnComplete([this] { ++completions; });
    }
    void LateUpdate() override { completionsByLateUpdate.push_back(completions); }

private:
    bool made = false;
};

TEST(TweenZeroLength, LandsAndCompletesOnTheFirstTweenUpdateEvenWithTimeStopped) {
    Scene scene;
    // No scaled time passes at all, so these tweens cannot depend on the clock moving to finish.
    scene.GetTime().timeScale = 0;
    GameObject& effect = scene.CreateObject("Effect");
    effect.transform().SetLocalScale(glm::vec3(0.2f));
    SnapsInUpdate& snaps = effect.AddComponent<SnapsInUpdate>();
    Frames(scene, 3);
    // The first 3 means that all landed in the very frame that made them, before its LateUpdate;
    // the repeated 3 means that none completed twice.
    EXPECT_THAT(snaps.completionsByLateUpdate, ElementsAre(3, 3, 3));
    EXPECT_EQ(snaps.seenAtCompletion, glm::vec3(5, 0, 0));
    // Compares the angle between the rotations, because a quaternion and its negative stand for
    // the same rotation.
    EXPECT_LT(AngleDegrees(effect.transform().LocalRotation(), EulerDegrees({0, 90, 0})), 1e-3f);
    EXPECT_EQ(effect.transform().LocalScale(), glm::vec3(1));
    EXPECT_EQ(Tweens::Of(scene).ActiveCount(), 0);
}

TEST(TweenZeroLength, NegativeOrNanDurationsLandAtOnce) {
    Scene scene;
    Transform& item = scene.CreateObject("Item").transform();
    Tweens::Of(scene).LocalMove(item, {1, 0, 0}, -2.0f);
    // NaN compares false with everything, so a check such as duration <= 0 does not catch it. A
    // NaN that slipped through would spoil the progress and with it the scale.
    Tweens::Of(scene).ScaleY(item, 3.0f, std::nanf(""));
    Frames(scene, 1);
    EXPECT_EQ(item.LocalPosition(), glm::vec3(1, 0, 0));
    EXPECT_EQ(item.LocalScale(), glm::vec3(1, 3, 1));
}

TEST(TweenInput, NonFiniteTargetValuesAreRefusedWithAnError) {
    Scene scene;
    Transform& item = scene.CreateObject("Item").transform();
    Log::Capture log;
    const float nan = std::nanf("");
    TweenHandle move = Tweens::Of(scene).LocalMove(item, {nan, 0, 0}, 1.0f);
    // The target is finite here; the infinite height alone is enough for a refusal.
    TweenHandle jump = Tweens::Of(scene).LocalJump(item, {1, 0, 0}, INFINITY, 1, 1.0f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(jump.IsActive());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("LocalMove on 'Item'"));
    // Goes past the full second that both tweens would have taken, so a refused tween that ran
    // anyway would have moved the item.
    Frames(scene, 70);
    EXPECT_EQ(item.LocalPosition(), glm::vec3(0));
}

struct LoopCase {
    LoopType type;
    float atFrame20;  // a quarter into the second run
    float atEnd;
};

TEST(TweenLoops, TwoRunsRestartOrComeBack) {
    // Scale 1 -> 0.5 over 16 frames, linear, two runs.
    const LoopCase cases[] = {{LoopType::Yoyo, 0.625f, 1.0f}, {LoopType::Restart, 0.875f, 0.5f}};
    // Frame 20 is 4 of 16 frames into the second run. Yoyo is a quarter of the way back, 0.5 +
    // 0.125 = 0.625; Restart is a quarter of the way down again, 1 - 0.125 = 0.875.
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(EnumToString(c.type));
        Scene scene;
        Transform& button = scene.CreateObject("Button").transform();
        int completed = 0;
        TweenHandle pulse = Tweens::Of(scene)
                                .Scale(button, 0.5f, 0.25f)
                                .SetEase(Ease::Linear)
                                .SetLoops(2, c.type)
                                .OnComplete([&] { ++completed; });
        Frames(scene, 8);
        EXPECT_NEAR(button.LocalScale().x, 0.75f, 1e-5f);
        Frames(scene, 12);
        EXPECT_NEAR(button.LocalScale().x, c.atFrame20, 1e-5f);
        // The first run ended at frame 16, so OnComplete belongs to the whole set of runs and not
        // to each one.
        EXPECT_EQ(completed, 0);
        // Stops at frame 31, one short of the end of the second run.
        Frames(scene, 11);
        EXPECT_TRUE(pulse.IsActive());
        Frames(scene, 1);
        EXPECT_EQ(button.LocalScale(), glm::vec3(c.atEnd));
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(pulse.IsActive());
    }
}

TEST(TweenLoops, EasedYoyoPlaysTheReturnLegBackwards) {
    Scene scene;
    Transform& button = scene.CreateObject("Button").transform();
    Tweens::Of(scene).ScaleX(button, 2.0f, 0.25f).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Frames(scene, 8);
    const float out = button.LocalScale().x;
    // InQuad at half time is 0.25, and 1 + 0.25 × (2 - 1) = 1.25.
    EXPECT_NEAR(out, 1.25f, 1e-5f);
    Frames(scene, 16);  // as far into the return leg
    // Frame 24 is the middle of the return leg. Retracing the curve gives 1.25 again; easing the
    // way back afresh would give 2 - 0.25 = 1.75.
    EXPECT_NEAR(button.LocalScale().x, out, 1e-5f);
}

TEST(TweenLoops, EndlessYoyoKeepsGoingAndNeverCompletes) {
    Scene scene;
    Transform& pivot = scene.CreateObject("Pivot").transform();
    bool completed = false;
    TweenHandle wash = Tweens::Of(scene)
                           .ScaleX(pivot, 2.0f, 0.25f)
                           .SetEase(Ease::Linear)
                           .SetLoops(-1, LoopType::Yoyo)
                           .OnComplete([&] { completed = true; });
    Frames(scene, 64 * 30);  // half a minute: a whole number of 32-frame periods
    EXPECT_TRUE(wash.IsActive());
    EXPECT_FALSE(completed);
    // 1920 frames are 60 round trips, so the scale is back at its start; the next three checks
    // follow one more trip up to 2 and half-way back.
    EXPECT_NEAR(pivot.LocalScale().x, 1.0f, 1e-4f);
    Frames(scene, 8);
    EXPECT_NEAR(pivot.LocalScale().x, 1.5f, 1e-4f);
    Frames(scene, 8);
    EXPECT_NEAR(pivot.LocalScale().x, 2.0f, 1e-4f);
    Frames(scene, 8);
    EXPECT_NEAR(pivot.LocalScale().x, 1.5f, 1e-4f);
    // Killing is the only end an endless tween gets here, and it does not count as completion.
    wash.Kill();
    EXPECT_FALSE(wash.IsActive());
    EXPECT_FALSE(completed);
}

TEST(DelayedCall, UnscaledCallIgnoresTimeScaleZeroWhileScaledOneWaits) {
    Scene scene;
    scene.GetTime().timeScale = 0;
    Transform& item = scene.CreateObject("Item").transform();
    int real = 0, game = 0;
    Tweens& tweens = Tweens::Of(scene);
    // The last argument makes the call count real time; SetUpdate(true) below does the same for a
    // tween.
    tweens.DelayedCall(
        1.0f, [&] { ++real; }, true);
    tweens.DelayedCall(1.0f, [&] { ++game; });
    tweens.LocalMove(item, {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    // One frame short of a second, so a call that fires early is noticed.
    Frames(scene, 63);
    EXPECT_EQ(real, 0);
    Frames(scene, 1);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(item.LocalPosition(), glm::vec3(1, 0, 0));
    Frames(scene, 640);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(game, 0);
    // Each frame now adds 1/32 s of game time, so the call is due on the 32nd. It would come
    // sooner if the stopped frames had counted for anything.
    scene.GetTime().timeScale = 2;
    Frames(scene, 31);
    EXPECT_EQ(game, 0);
    Frames(scene, 1);  // one second of game time in half a real one
    EXPECT_EQ(game, 1);
}

TEST(TweenKill, KillingATargetStopsAllItsTweensWithoutCompleting) {
    Scene scene;
    Transform& door = scene.CreateObject("Door").transform();
    Transform& other = scene.CreateObject("Other").transform();
    Tweens& tweens = Tweens::Of(scene);
    int completions = 0;
    auto count = [&] { ++completions; };
    TweenHandle move = tweens.LocalMove(door, {4, 0, 0}, 0.5f).OnComplete(count);
    tweens.LocalRotate(door, {0, 90, 0}, 0.5f).OnComplete(count);
    tweens.Scale(door, 3.0f, 0.5f).OnComplete(count);
    tweens.LocalMove(other, {4, 0, 0}, 0.5f).OnComplete(count);
    bool called = false;
    tweens.DelayedCall(0.5f, [&] { called = true; });
    // A quarter of the way in, so all the tweens have started and none has finished.
    Frames(scene, 8);
    const glm::vec3 stoppedAt = door.LocalPosition();
    const glm::vec3 scaleAt = door.LocalScale();
    EXPECT_GT(stoppedAt.x, 0);
    // Returns how many tweens it stopped; a second call further down finds none left.
    EXPECT_EQ(tweens.Kill(door), 3);
    EXPECT_FALSE(move.IsActive());
    Frames(scene, 40);
    EXPECT_EQ(door.LocalPosition(), stoppedAt);
    EXPECT_EQ(door.LocalScale(), scaleAt);
    EXPECT_EQ(completions, 1) << "only the other object's tween completes";
    EXPECT_TRUE(called) << "delayed calls have no target and survive";
    EXPECT_EQ(tweens.Kill(door), 0);
}

TEST(TweenTarget, DestroyedTargetDropsItsTweensSilently) {
    Scene scene;
    GameObject& tray = scene.CreateObject("Tray");
    Transform& food = scene.CreateObject("Food", &tray.transform()).transform();
    Tweens& tweens = Tweens::Of(scene);
    bool completed = false;
    TweenHandle hop = tweens.LocalJump(food, {0, 1, 0}, 1.0f, 1, 0.5f).OnComplete([&] { completed = true; });
    tweens.Scale(tray.transform(), 2.0f, 0.5f).OnComplete([&] { completed = true; });
    Frames(scene, 4);
    Log::Capture log;
    // Takes the child along, so both the tween on the tray and the one on the food lose their
    // target.
    scene.Destroy(tray);
    // Runs well past the 32 frames the tweens had, so a late completion or an error from touching
    // a dead target would show up.
    Frames(scene, 64);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(hop.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(TweenCallbacks, CompletionMayKillAndMakeTweensDuringTheUpdate) {
    Scene scene;
    Transform& a = scene.CreateObject("A").transform();
    Transform& b = scene.CreateObject("B").transform();
    Transform& c = scene.CreateObject("C").transform();
    Tweens& tweens = Tweens::Of(scene);
    std::vector<std::string> order;
    // Declared ahead because the callback below refers to both. It runs only inside Frames, by
    // which time they have been assigned.
    TweenHandle first, later;
    first = tweens.LocalMove(a, {1, 0, 0}, 0).OnComplete([&] {
        order.push_back("first");
        first.Kill();  // itself: already done, nothing happens
        later.Kill();  // further down this update's list
        tweens.LocalMove(c, {0, 1, 0}, 0).OnComplete([&] { order.push_back("made"); });
        for (int i = 0; i < 100; ++i) tweens.DelayedCall(1.0f, [] {});  // grows the slots under the loop
    });
    later = tweens.LocalMove(b, {0, 0, 1}, 0).OnComplete([&] { order.push_back("later"); });
    tweens.LocalMove(b, {2, 0, 0}, 0).OnComplete([&] { order.push_back("last"); });
    Frames(scene, 1);
    // "later" was killed by the first callback before its turn came in the same update, while the
    // tween after it still ran.
    EXPECT_THAT(order, ElementsAre("first", "last"));
    EXPECT_EQ(b.LocalPosition(), glm::vec3(2, 0, 0)) << "the killed tween never moved it";
    EXPECT_EQ(c.LocalPosition(), glm::vec3(0)) << "a tween made in a callback waits for the next update";
    Frames(scene, 1);
    EXPECT_THAT(order, ElementsAre("first", "last", "made"));
    EXPECT_EQ(c.LocalPosition(), glm::vec3(0, 1, 0));
}

TEST(TweenCallbacks, ChainedPulseRunsOutThenBack) {
    Scene scene;
    Transform& pivot = scene.CreateObject("Pivot").transform();
    Tweens& tweens = Tweens::Of(scene);
    bool back = false;
    // The second tween is made from inside the first one's callback, so it starts with the update
    // after the first has landed and takes its start value of 0.5 there.
    tweens.ScaleZ(pivot, 0.5f, 0.125f).SetEase(Ease::InBack).OnComplete([&] {
        tweens.ScaleZ(pivot, 1.0f, 0.125f).OnComplete([&] { back = true; });
    });
    Frames(scene, 2);
    // Two of eight frames in, InBack is about -0.064, so the scale is 1 + 0.5 × 0.064, roughly
    // 1.03.
    EXPECT_GT(pivot.LocalScale().z, 1.0f) << "in-back first pulls the wrong way";
    Frames(scene, 6);
    EXPECT_EQ(pivot.LocalScale().z, 0.5f);
    Frames(scene, 4);
    EXPECT_GT(pivot.LocalScale().z, 0.5f);
    EXPECT_LT(pivot.LocalScale().z, 1.0f);
    // Frame 16: eight for the way out and eight for the way back, with no frame lost between the
    // two.
    Frames(scene, 4);
    EXPECT_TRUE(back);
    EXPECT_EQ(pivot.LocalScale(), glm::vec3(1));
}

TEST(TweenCallbacks, AThrowingCallbackIsLoggedAndTheOthersRun) {
    Scene scene;
    Transform& a = scene.CreateObject("Counter").transform();
    Tweens& tweens = Tweens::Of(scene);
    bool ran = false;
    tweens.LocalMove(a, {1, 0, 0}, 0).OnComplete([] { throw std::out_of_range("bad state"); });
    // Made after the throwing tween, so it runs only if the exception does not cut the update
    // short.
    tweens.DelayedCall(0, [&] { ran = true; });
    Log::Capture log;
    Frames(scene, 1);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(log.Contains("OnComplete of a tween on 'Counter' threw: bad state"));
}

// Each Update kills its pivot's tweens and restarts a 0.1 s scale-back, as an idle machine does.
class RestartsEveryFrame : public Component {
public:
    Ref<Transform> pivot;
    void Update() override {
        Tweens& tweens = Tweens::Of(scene());
        tweens.Kill(*pivot);
        // Starts from whatever scale the previous tween reached, and gets a single frame before
        // the next Update kills it.
        tweens.ScaleX(*pivot, 1.0f, 0.1f).SetEase(Ease::Linear);
    }
};

TEST(TweenCallbacks, TweenRestartedEveryFrameStillGetsThere) {
    Scene scene;
    Transform& pivot = scene.CreateObject("Pivot").transform();
    pivot.SetLocalScale({2, 1, 1});
    scene.CreateObject("Sink").AddComponent<RestartsEveryFrame>().pivot = pivot;
    float last = 2;
    for (int i = 0; i < 64; ++i) {
        Frames(scene, 1);
        // Each new tween must use the time of its very first frame, or nothing would ever move.
        // One frame covers (1/64) / 0.1, about 0.156 of what is left: 2, then 1.844, then 1.712,
        // closing in on 1.
        EXPECT_LT(pivot.LocalScale().x, last) << "frame " << i;
        last = pivot.LocalScale().x;
    }
    EXPECT_NEAR(last, 1.0f, 1e-3f);
    // Only the tween from the last frame is left; the killed ones do not pile up.
    EXPECT_EQ(Tweens::Of(scene).ActiveCount(), 1);
}

TEST(TweenRotate, LocalRotationGoesTheShortestWay) {
    struct Case {
        float fromYaw, toYaw, midYaw;
    };
    // From 350 to 10 is 20 degrees through 0, not 340 back through 180. The last two rows are
    // exact half turns, where both ways are equally long and the sign of the target decides: -180
    // passes -90, and 180 passes 90.
    const Case cases[] = {{350, 10, 0}, {10, 350, 0}, {90, 0, 45}, {0, -180, -90}, {0, 180, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromYaw) + " to " + std::to_string(c.toYaw));
        Scene scene;
        Transform& door = scene.CreateObject("Door").transform();
        door.SetLocalEulerAngles({0, c.fromYaw, 0});
        Tweens::Of(scene).LocalRotate(door, {0, c.toYaw, 0}, 0.5f).SetEase(Ease::Linear);
        Frames(scene, 16);
        EXPECT_LT(AngleDegrees(door.LocalRotation(), EulerDegrees({0, c.midYaw, 0})), 0.01f);
        Frames(scene, 16);
        EXPECT_LT(AngleDegrees(door.LocalRotation(), EulerDegrees({0, c.toYaw, 0})), 1e-3f);
    }
}

TEST(TweenScale, AxisTweensLeaveTheOtherAxesToEachOther) {
    Scene scene;
    Transform& pivot = scene.CreateObject("Pivot").transform();
    Tweens::Of(scene).ScaleX(pivot, 3.0f, 0.25f);
    Tweens::Of(scene).ScaleZ(pivot, 0.5f, 0.5f);
    Frames(scene, 32);
    // x landed at frame 16 and has to stay at 3 while z runs on to frame 32, so an axis tween may
    // write its own axis only; y was never touched.
    EXPECT_EQ(pivot.LocalScale(), glm::vec3(3, 1, 0.5f));
}

TEST(TweenHandles, StaleHandlesDoNothing) {
    TweenHandle outlived;
    {
        Scene scene;
        // The scene, and its tweens with it, is destroyed at the end of this block while the
        // handle lives on.
        outlived = Tweens::Of(scene).DelayedCall(5.0f, [] {});
        EXPECT_TRUE(outlived.IsActive());
    }
    EXPECT_FALSE(outlived.IsActive());
    // On a dead handle the setters do nothing but still return a handle, so a chain can run to its
    // end.
    outlived.SetEase(Ease::InBack).SetLoops(3).Kill();
    EXPECT_FALSE(TweenHandle().IsActive());

    // A finished tween's slot is reused; its old handle must not reach the new tween.
    Scene scene;
    Transform& item = scene.CreateObject("Item").transform();
    TweenHandle done = Tweens::Of(scene).LocalMove(item, {1, 0, 0}, 0);
    Frames(scene, 1);
    TweenHandle next = Tweens::Of(scene).LocalMove(item, {2, 0, 0}, 0.25f);
    Log::Capture log;
    done.Kill();
    // If this reached the new tween, the throw would be logged as an error when that tween lands,
    // and the error count at the end would not be 0.
    done.OnComplete([] { throw std::logic_error("reached the wrong tween"); });
    EXPECT_TRUE(next.IsActive());
    Frames(scene, 16);
    EXPECT_EQ(item.LocalPosition(), glm::vec3(2, 0, 0));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace engine
