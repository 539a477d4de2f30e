#include "engine/render/character_pose.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/anim/ik_solver.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

constexpr std::string_view kPartNames[] = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};
const int kMoveBlend = Animator::StringToHash("MoveBlend");
constexpr int kSeatedLayer = 1;

// Characters appear (customers walking in) and vanish; the scene is walked again when its
// object count changes, and now and then in case one left as another came.
constexpr long kRescanFrames = 30;

constexpr float kStepsPerSecond = 1.7f;  // full walk cycles a second at "MoveBlend" 1
constexpr float kBobHeight = 0.07f;
constexpr float kLeanDegrees = 6.0f;
constexpr float kArmSwingDegrees = 28.0f;
constexpr float kLegSwingDegrees = 32.0f;
constexpr float kSeatLift = 0.1f;            // the seat is a little higher than the hips
constexpr float kSeatedLegDegrees = -80.0f;  // thighs forward over the seat
constexpr float kSeatedArmDegrees = -55.0f;  // hands forward onto the table
constexpr float kHandSpread = 0.8f;          // of the shoulders' spread, so hands hold a tray's sides

const glm::vec3 kRight(1, 0, 0);
const glm::vec3 kHang(0, -1, 0);

// Eases towards the target so a pose reaches 95 % of a change in kBlendSeconds.
float Ease(float value, float target, float dt) {
    const float k = 1.0f - std::exp(-3.0f * dt / CharacterPose::kBlendSeconds);
    return value + (target - value) * k;
}

float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

glm::quat Swing(float degrees) {
    return glm::angleAxis(glm::radians(degrees), kRight);
}

template <class F>
void Walk(GameObject& object, F& visit) {
    if (!object.ActiveSelf()) return;
    visit(object);
    const auto& children = object.transform().Children();
    for (size_t i = 0; i < children.size(); ++i) Walk(children[i]->gameObject(), visit);
}

}  // namespace

CharacterPose::Character CharacterPose::Capture(Animator& animator) {
    Character c;
    c.animator = animator;
    c.ik = animator.gameObject().GetComponent<IkSolver>();
    for (Transform* child : animator.transform().Children())
        for (int p = 0; p < PartCount; ++p)
            if (!c.parts[p].transform && child->gameObject().Name() == kPartNames[p]) {
                c.parts[p].transform = *child;
                c.parts[p].restPosition = child->LocalPosition();
                c.parts[p].restRotation = child->LocalRotation();
            }
    return c;
}

void CharacterPose::Rescan(Scene& scene) {
    scratch.clear();
    auto visit = [&](GameObject& object) {
        Animator* animator = object.GetComponent<Animator>();
        if (animator == nullptr) return;
        // A character seen before keeps its rest pose and where it is in its stride.
        auto known = std::find_if(characters.begin(), characters.end(),
                                  [&](const Character& c) { return c.animator.Get() == animator; });
        scratch.push_back(known != characters.end() ? *known : Capture(*animator));
    };
    for (size_t i = 0; i < scene.Roots().size(); ++i) Walk(*scene.Roots()[i], visit);
    characters.swap(scratch);
    objectCount = scene.ObjectCount();
    scanFrame = scene.GetTime().frameCount;
}

void CharacterPose::Apply(Scene& scene) {
    if (scene.ObjectCount() != objectCount || scene.GetTime().frameCount - scanFrame >= kRescanFrames)
        Rescan(scene);
    const float dt = scene.GetTime().deltaTime;
    for (Character& c : characters) {
        const Animator* animator = c.animator.Get();
        if (animator == nullptr || !animator->gameObject().ActiveInHierarchy()) continue;
        Pose(c, dt);
    }
}

void CharacterPose::Pose(Character& c, float dt) {
    const Animator& animator = *c.animator;
    const float move = Clamp01(animator.GetFloat(kMoveBlend));
    c.seated = Ease(c.seated, Clamp01(animator.GetLayerWeight(kSeatedLayer)), dt);
    const IkSolver* ik = c.ik.Get();
    c.carry = Ease(c.carry, ik != nullptr && ik->IsOn() ? Clamp01(ik->weight) : 0.0f, dt);
    c.phase = std::fmod(c.phase + dt * move * kStepsPerSecond * glm::two_pi<float>(), glm::two_pi<float>());

    const float walk = move * (1.0f - c.seated);
    const float stride = std::sin(c.phase);
    // Two bobs a cycle: the body rises over each foot.
    const float rise = std::abs(stride) * kBobHeight * walk + kSeatLift * c.seated;

    auto place = [](Part& part, glm::vec3 offset, glm::quat turn) {
        if (Transform* t = part.transform.Get()) {
            t->SetLocalPosition(part.restPosition + offset);
            t->SetLocalRotation(turn * part.restRotation);
        }
    };
    place(c.parts[Body], glm::vec3(0, rise, 0), Swing(kLeanDegrees * walk));
    place(c.parts[Head], glm::vec3(0, rise, 0), glm::quat(1, 0, 0, 0));

    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        Part& leg = c.parts[side == 0 ? LegL : LegR];
        const float legAngle = glm::mix(sign * stride * kLegSwingDegrees * walk, kSeatedLegDegrees, c.seated);
        place(leg, glm::vec3(0, kSeatLift * c.seated, 0), Swing(legAngle));

        Part& arm = c.parts[side == 0 ? ArmL : ArmR];
        const Transform* armTransform = arm.transform.Get();
        if (armTransform == nullptr) continue;
        const float armAngle =
            glm::mix(-sign * stride * kArmSwingDegrees * walk, kSeatedArmDegrees, c.seated);
        glm::quat turn = Swing(armAngle);
        if (c.carry > 0.001f) {
            const glm::vec3 shoulder = arm.restPosition + glm::vec3(0, rise, 0);
            glm::vec3 hand = shoulder + glm::vec3(0, -0.25f, 1);
            if (const Transform* target = ik != nullptr ? ik->target.Get() : nullptr)
                hand = armTransform->Parent()->InverseTransformPoint(target->Position()) +
                       glm::vec3(arm.restPosition.x * kHandSpread, 0, 0);
            const glm::vec3 reach = hand - shoulder;
            if (glm::dot(reach, reach) > 1e-6f) {
                // The turn that points the hanging arm at the hand, in the parent's space.
                const glm::vec3 rest = arm.restRotation * kHang;
                turn = glm::slerp(turn, glm::rotation(rest, glm::normalize(reach)), c.carry);
            }
        }
        place(arm, glm::vec3(0, rise, 0), turn);
    }
}

}  // namespace engine
