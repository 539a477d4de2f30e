/*
 * Exercises the Animator's parameters as two parties use them: one sets floats and fires triggers
 * by hashed id, the other reads and consumes them. Ids work without being declared, and declaring
 * parameters only adds the way back from id to name. The last test covers layer weights, where
 * values are clamped and bad layer numbers are refused with a warning.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

constexpr int kMove = Animator::StringToHash("MoveBlend");
constexpr int kSit = Animator::StringToHash("Sit");
constexpr int kStand = Animator::StringToHash("Stand");

// The build scope lasts until the return, so both the object and its component are created inside
// it. The scene must outlive the returned reference.
Animator& MakeAnimator(Scene& scene) {
    auto build = scene.Build();
    return scene.CreateObject("Customer").AddComponent<Animator>();
}

TEST(AnimatorHash, IsFnv1aSoEveryBuildAgreesAndGameNamesAreDistinct) {
    // Published FNV-1a test vectors: the renderer and the game compute ids apart.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(0x811c9dc5u));
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_EQ(Animator::StringToHash("foobar"), static_cast<int>(0xbf9cf968u));

    const std::string names[] = {"MoveBlend", "Sit", "Stand", "moveblend", "sit", "stand", "Sit ", "Stands"};
    std::set<int> ids;
    for (const std::string& n : names) ids.insert(Animator::StringToHash(n));
    // The set drops duplicates, so full size means that no two names share an id, even when they
    // differ only in case or a trailing space.
    EXPECT_EQ(ids.size(), std::size(names));
}

TEST(Animator, FloatsAndTriggersByIdIncludingUndeclaredOnes) {
    Scene scene;
    Animator& a = MakeAnimator(scene);
    EXPECT_EQ(a.GetFloat(kMove), 0.0f);
    a.SetFloat(kMove, 1);
    a.SetFloat(kMove, 0.25f);
    EXPECT_EQ(a.GetFloat(kMove), 0.25f);
    EXPECT_EQ(a.GetFloat(kSit), 0.0f);

    // Two firings before the renderer looks are counted twice but pose once.
    a.SetTrigger(kSit);
    a.SetTrigger(kSit);
    EXPECT_EQ(a.TriggerCount(kSit), 2);
    EXPECT_EQ(a.TriggerCount(kStand), 0);
    EXPECT_TRUE(a.ConsumeTrigger(kSit));
    EXPECT_FALSE(a.ConsumeTrigger(kSit));
    EXPECT_FALSE(a.ConsumeTrigger(kStand));

    a.SetTrigger(kStand);
    a.ResetTrigger(kStand);
    EXPECT_FALSE(a.ConsumeTrigger(kStand));
    // Reset withdraws the pending firing but not the tally, which still shows that it was fired
    // once.
    EXPECT_EQ(a.TriggerCount(kStand), 1);
    EXPECT_EQ(a.GetFloat(kMove), 0.25f);  // triggers leave the floats alone
}

TEST(Animator, DeclaredParametersAreKnownByName) {
    Scene scene;
    Animator* a;
    {
        auto build = scene.Build();
        a = &scene.CreateObject("Worker").AddComponent<Animator>();
        a->parameters = {"MoveBlend", "Sit"};
    }
    EXPECT_EQ(a->ParameterName(kSit), "Sit");
    EXPECT_EQ(a->ParameterName(kStand), "");
    EXPECT_EQ(a->GetFloat(kMove), 0.0f);
}

TEST(Animator, LayerWeightsDefaultClampAndRejectMissingLayers) {
    Scene scene;
    Animator& a = MakeAnimator(scene);
    EXPECT_EQ(a.GetLayerWeight(0), 1.0f);
    EXPECT_EQ(a.GetLayerWeight(1), 0.0f);

    struct Case {
        float set;
        float expected;
    };
    // NaN equals nothing, itself included, so the last case passes only if the setter replaces it
    // with 0.
    for (Case c : {Case{1, 1}, Case{0, 0}, Case{0.4f, 0.4f}, Case{1.5f, 1}, Case{-0.2f, 0}, Case{NAN, 0}}) {
        a.SetLayerWeight(1, c.set);
        EXPECT_EQ(a.GetLayerWeight(1), c.expected) << "set " << c.set;
    }
    EXPECT_EQ(a.GetLayerWeight(0), 1.0f);

    Log::Capture log;
    a.SetLayerWeight(Animator::kMaxLayers, 1);
    a.SetLayerWeight(-1, 1);
    EXPECT_EQ(a.GetLayerWeight(Animator::kMaxLayers), 0.0f);
    // Two refused writes and an out-of-range read leave one warning in total, and it names the
    // object.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("Customer"));
}

}  // namespace
}  // namespace engine
