#include "engine/core/routine_scheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

class Stepper : public Component {
public:
    std::vector<double> stepTimes;
    Routine Steps(float delay, int count) {
        for (int i = 0; i < count; ++i) {
            stepTimes.push_back(FrameTime().time);
            co_await Wait(delay);
        }
    }
    Routine Forever() {
        for (;;) {
            stepTimes.push_back(FrameTime().time);
            co_await NextFrame();
        }
    }
    Routine StopsItself() {
        stepTimes.push_back(FrameTime().time);
        StopRoutine("Self");
        co_await NextFrame();
        stepTimes.push_back(-1);
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::out_of_range("bad state");
    }
};

TEST(Routines, FirstStepRunsInsideTheStartingCallThenAfterEachWait) {
    Scene scene;
    Stepper& s = scene.CreateObject("S").AddComponent<Stepper>();
    s.StartRoutine("Drop", s.Steps(0.1f, 10));
    ASSERT_EQ(s.stepTimes.size(), 1u);
    EXPECT_EQ(s.stepTimes[0], 0.0);
    EngineLoop::RunSeconds(scene, 2.0);
    ASSERT_EQ(s.stepTimes.size(), 10u);
    // Ten steps 0.1 s apart at 60 frames a second: the last one at about 0.9 s.
    EXPECT_NEAR(s.stepTimes.back(), 0.9, 1.0 / 60 + 1e-6);
    for (size_t i = 1; i < s.stepTimes.size(); ++i)
        EXPECT_NEAR(s.stepTimes[i] - s.stepTimes[i - 1], 0.1, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(s.IsRoutineRunning("Drop"));
}

TEST(Routines, WaitZeroResumesOnTheNextFrame) {
    Scene scene;
    Stepper& s = scene.CreateObject("S").AddComponent<Stepper>();
    s.StartRoutine("Zero", s.Steps(0.0f, 3));
    EXPECT_EQ(s.stepTimes.size(), 1u);
    scene.Frame(0.01f);
    EXPECT_EQ(s.stepTimes.size(), 2u);
    scene.Frame(0.01f);
    EXPECT_EQ(s.stepTimes.size(), 3u);
}

TEST(Routines, StopByNameAndByDeactivation) {
    Scene scene;
    GameObject& o = scene.CreateObject("S");
    Stepper& s = o.AddComponent<Stepper>();
    s.StartRoutine("A", s.Forever());
    s.StartRoutine("B", s.Forever());
    scene.Frame(0.01f);
    EXPECT_EQ(s.stepTimes.size(), 4u);
    s.StopRoutine("A");
    scene.Frame(0.01f);
    EXPECT_EQ(s.stepTimes.size(), 5u);
    o.SetActive(false);
    o.SetActive(true);
    scene.Frame(0.01f);
    EXPECT_EQ(s.stepTimes.size(), 5u);
    EXPECT_EQ(scene.Routines().Count(), 0);
}

TEST(Routines, RoutineMayStopItselfAndDestroyedOwnerEndsIt) {
    Scene scene;
    GameObject& o = scene.CreateObject("S");
    Stepper& s = o.AddComponent<Stepper>();
    s.StartRoutine("Self", s.StopsItself());
    scene.Frame(0.01f);
    EXPECT_THAT(s.stepTimes, ::testing::ElementsAre(0.0));
    s.StartRoutine("Loop", s.Forever());
    scene.Destroy(o);
    scene.Frame(0.01f);
    EXPECT_EQ(scene.Routines().Count(), 0);
}

TEST(Routines, ThrowingRoutineIsLoggedAndEnds) {
    Scene scene;
    Stepper& s = scene.CreateObject("S").AddComponent<Stepper>();
    Log::Capture capture;
    s.StartRoutine("Bad", s.Throws());
    scene.Frame(0.01f);
    EXPECT_TRUE(capture.Contains("Bad: bad state"));
    EXPECT_EQ(scene.Routines().Count(), 0);
}

TEST(Routines, InactiveObjectCannotStartOne) {
    Scene scene;
    GameObject& o = scene.CreateObject("S");
    Stepper& s = o.AddComponent<Stepper>();
    o.SetActive(false);
    s.StartRoutine("A", s.Forever());
    EXPECT_TRUE(s.stepTimes.empty());
    EXPECT_EQ(scene.Routines().Count(), 0);
}

}  // namespace
}  // namespace engine
