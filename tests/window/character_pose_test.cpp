// Posing needs no window: it moves the parts' transforms before the frame is collected.
#include "engine/render/character_pose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/ik_solver.h"
#include "engine/core/scene.h"

namespace {

using engine::Animator;
using engine::CharacterPose;
using engine::GameObject;
using engine::Transform;

// One step at 60 Hz, so Frames(60) advances the scene by one second.
constexpr float kFrame = 1.0f / 60.0f;
const int kMove = Animator::StringToHash("MoveBlend");

// Handles into a character the scene owns. Parts are looked up by name under the root on each
// call.
struct Figure {
    GameObject* root = nullptr;
    Animator* animator = nullptr;
    engine::IkSolver* ik = nullptr;
    Transform* StackPos() const { return root->transform().Find("StackPos"); }
    Transform* Part(const char* name) const { return root->transform().Find(name); }
};

// A character as the shop's templates build one: parts at shoulders and hips, a hold point in
// front at waist height.
Figure MakeFigure(engine::Scene& scene, const std::string& name, glm::vec3 at) {
    Figure f;
    f.root = &scene.CreateObject(name);
    f.root->transform().SetPosition(at);
    f.animator = &f.root->AddComponent<Animator>();
    f.ik = &f.root->AddComponent<engine::IkSolver>();
    // Off from the start, so a figure carries nothing until a test enables the solver.
    f.ik->SetEnabled(false);
    // Parts are children of the root, so the heights tests compare are local and don't depend on
    // where the figure stands.
    auto part = [&](const char* partName, glm::vec3 position) {
        scene.CreateObject(partName, &f.root->transform()).transform().SetLocalPosition(position);
    };
    part("Body", {0, 0.78f, 0});
    part("Head", {0, 1.45f, 0});
    part("ArmL", {-0.36f, 1.08f, 0});
    part("ArmR", {0.36f, 1.08f, 0});
    part("LegL", {-0.14f, 0.42f, 0});
    part("LegR", {0.14f, 0.42f, 0});
    part("StackPos", {0, 0.9f, 0.55f});
    // Has to follow the creation of StackPos, which is found by name.
    f.ik->target = *f.StackPos();
    return f;
}

// The direction a limb points in its parent's space. With no rotation it is (0, -1, 0), straight
// down; positive z is forward, the side the hold point is on.
glm::vec3 Hang(const Transform& limb) {
    return limb.LocalRotation() * glm::vec3(0, -1, 0);
}

class CharacterPoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Held while the figure is made and released when SetUp returns, before the first frame.
        auto build = scene.Build();
        guest = MakeFigure(scene, "Guest", {2, 0, 3});
    }
    // Apply runs after each scene frame, so the transforms a test reads are the posed ones.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene.Frame(kFrame);
            pose.Apply(scene);
        }
    }
    // Checks local heights against those given in MakeFigure; a dot product above 0.999 means a
    // limb is within about 2.6 degrees of straight down.
    void ExpectAtRest(const char* when) {
        EXPECT_NEAR(guest.Part("Body")->LocalPosition().y, 0.78f, 1e-4f) << when;
        EXPECT_NEAR(guest.Part("Head")->LocalPosition().y, 1.45f, 1e-4f) << when;
        for (const char* limb : {"ArmL", "ArmR", "LegL", "LegR"})
            EXPECT_GT(glm::dot(Hang(*guest.Part(limb)), glm::vec3(0, -1, 0)), 0.999f) << when << ", " << limb;
    }

    engine::Scene scene;
    CharacterPose pose;
    Figure guest;
};

TEST_F(CharacterPoseTest, StandingStillKeepsTheRestPose) {
    Frames(30);
    EXPECT_EQ(pose.CharacterCount(), 1);
    ExpectAtRest("standing");
}

TEST_F(CharacterPoseTest, WalkingBobsTheBodyAndSwingsLimbsInStepThenSettlesWhenStopped) {
    guest.animator->SetFloat(kMove, 1);
    // The limits start outside any height the body reaches, so the first frame replaces both.
    float lowest = 10, highest = -10, legSpread = 0;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        const float y = guest.Part("Body")->LocalPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        // The legs swing opposite ways, and each arm opposite its own side's leg.
        const float left = Hang(*guest.Part("LegL")).z, right = Hang(*guest.Part("LegR")).z;
        EXPECT_NEAR(left, -right, 1e-4f);
        // As the legs pass each other both z values are near zero and their signs tell nothing, so
        // the arm is compared only once the leg is about 3 degrees out.
        if (std::abs(left) > 0.05f) {
            EXPECT_LT(left * Hang(*guest.Part("ArmL")).z, 0.0f) << "frame " << i;
        }
        legSpread = std::max(legSpread, std::abs(left - right));
        EXPECT_NEAR(guest.Part("Head")->LocalPosition().y - 1.45f, y - 0.78f, 1e-4f)
            << "the head rides the body";
    }
    // The bob only lifts the body; it never dips below the rest height.
    EXPECT_GE(lowest, 0.78f - 1e-4f);
    EXPECT_GT(highest - lowest, 0.04f) << "the body bobs";
    EXPECT_GT(legSpread, 0.5f) << "the legs swing";

    guest.animator->SetFloat(kMove, 0);
    // Two frames are enough here: stopping a walk is not drawn out the way standing up from a seat
    // is.
    Frames(2);
    ExpectAtRest("stopped");
}

TEST_F(CharacterPoseTest, SittingLiftsTheBodyAndPointsTheLegsForwardUntilTheLayerIsOff) {
    guest.animator->SetFloat(kMove, 1);  // a seated guest does not walk, whatever the blend says
    // Weight 1 on layer 1 is what seats the character; weight 0 lets it stand.
    guest.animator->SetLayerWeight(1, 1);
    Frames(60);
    EXPECT_NEAR(guest.Part("Body")->LocalPosition().y, 0.78f + 0.1f, 0.01f);
    // Above 0.9 is within about 26 degrees of straight ahead; the arms' 0.7 allows about 46.
    for (const char* leg : {"LegL", "LegR"}) EXPECT_GT(Hang(*guest.Part(leg)).z, 0.9f) << leg;
    for (const char* arm : {"ArmL", "ArmR"}) EXPECT_GT(Hang(*guest.Part(arm)).z, 0.7f) << arm;

    guest.animator->SetFloat(kMove, 0);
    guest.animator->SetLayerWeight(1, 0);
    // About 83 ms, in which the body must not yet have come down from 0.88 to 0.80.
    Frames(5);
    EXPECT_GT(guest.Part("Body")->LocalPosition().y, 0.78f + 0.02f) << "stands up eased, not in one frame";
    Frames(60);
    for (const char* leg : {"LegL", "LegR"})
        EXPECT_GT(glm::dot(Hang(*guest.Part(leg)), glm::vec3(0, -1, 0)), 0.99f) << leg;
    // Looser than ExpectAtRest, to leave room for a small remainder of the easing.
    EXPECT_NEAR(guest.Part("Body")->LocalPosition().y, 0.78f, 2e-3f);
}

TEST_F(CharacterPoseTest, CarryingPointsBothArmsAtTheHoldPointWhileTheSolverIsOn) {
    guest.ik->SetEnabled(true);
    Frames(60);
    for (const char* arm : {"ArmL", "ArmR"}) {
        const Transform& limb = *guest.Part(arm);
        // Each hand aims at 0.8 of its shoulder's sideways offset. For ArmL that is (-0.288, 0.9,
        // 0.55), so from the shoulder at (-0.36, 1.08, 0) the reach is (0.072, -0.18, 0.55):
        // forward, slightly down and inwards.
        const glm::vec3 hand =
            guest.StackPos()->LocalPosition() + glm::vec3(limb.LocalPosition().x * 0.8f, 0, 0);
        const glm::vec3 reach = glm::normalize(hand - limb.LocalPosition());
        EXPECT_GT(glm::dot(Hang(limb), reach), 0.99f) << arm;
    }
    // Hands meet the hold point's sides: the arms turn in, towards each other.
    EXPECT_GT(Hang(*guest.Part("ArmL")).x, 0.0f);
    EXPECT_LT(Hang(*guest.Part("ArmR")).x, 0.0f);

    // Without a target the arms reach straight ahead; switched off they hang again.
    guest.ik->target = nullptr;
    // A full second for the arms to move from the old aim to the new one before they are checked.
    Frames(60);
    EXPECT_GT(Hang(*guest.Part("ArmL")).z, 0.9f);
    guest.ik->SetEnabled(false);
    Frames(60);
    ExpectAtRest("put down");
}

TEST_F(CharacterPoseTest, CharactersMadeLaterArePosedAndMissingPartsAreFine) {
    // Lets the pose run once before the second character exists, so the later count of 2 shows
    // that it picks up newcomers.
    Frames(1);
    GameObject* late = nullptr;
    {
        auto build = scene.Build();
        // Has only an Animator and a Body: no head, limbs, hold point or solver, and posing must
        // cope with that.
        late = &scene.CreateObject("Late");
        late->AddComponent<Animator>().SetFloat(kMove, 1);
        scene.CreateObject("Body", &late->transform()).transform().SetLocalPosition({0, 0.78f, 0});
    }
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        // The bob rises and falls, so the peak over 40 frames is kept rather than the height at
        // one moment.
        highest = std::max(highest, late->transform().Find("Body")->LocalPosition().y);
    }
    EXPECT_EQ(pose.CharacterCount(), 2);
    EXPECT_GT(highest, 0.78f + 0.03f);

    // A character switched off is left alone, and posed again when it comes back.
    guest.animator->SetFloat(kMove, 1);
    // The guest is still at rest here, so with the walk value at 1 any pose applied while it is
    // off would show.
    guest.root->SetActive(false);
    Frames(20);
    ExpectAtRest("switched off");
    guest.root->SetActive(true);
    Frames(20);
    EXPECT_GT(std::abs(Hang(*guest.Part("LegL")).z), 0.01f);
}

}  // namespace
