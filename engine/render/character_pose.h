#pragma once
// Poses the procedural characters from their animation state just before a frame is drawn.
//
// A character is an object with an Animator; its parts are its direct children named "Body",
// "Head", "ArmL", "ArmR", "LegL" and "LegR" (any may be missing). Arms and legs hang from their
// object's origin (the shoulder, the hip) along their local -y. The pose, eased so it never jumps:
//   walking   "MoveBlend" (0..1) bobs the body and head and swings arms and legs in step
//   seated    the weight of animation layer 1 lifts the body onto the seat and points the legs
//             forward, hands on the table
//   carrying  while the character's IkSolver is on, both arms reach for its target (forward at
//             chest height without one), blended by the solver's weight
//
// The parts' local transforms are written every drawn frame from the rest pose they had when the
// character was first seen, so game code must not move them (hang carried items and hand-off
// points from the character's root instead). Headless runs draw nothing and never pose.
#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

class Animator;
class IkSolver;
class Scene;

class CharacterPose {
public:
    // Seconds the seated and carrying poses take to blend in or out (about 95 %).
    static constexpr float kBlendSeconds = 0.3f;

    // Poses every active character for the scene's current frame.
    void Apply(Scene& scene);

    int CharacterCount() const { return static_cast<int>(characters.size()); }

private:
    struct Part {
        Ref<Transform> transform;
        glm::vec3 restPosition{0};
        glm::quat restRotation{1, 0, 0, 0};
    };
    enum PartIndex { Body, Head, ArmL, ArmR, LegL, LegR, PartCount };

    struct Character {
        Ref<Animator> animator;
        Ref<IkSolver> ik;
        Part parts[PartCount];
        float phase = 0;   // the walk cycle, radians
        float seated = 0;  // eased layer-1 weight
        float carry = 0;   // eased IK weight
    };

    void Rescan(Scene& scene);
    static Character Capture(Animator& animator);
    static void Pose(Character& c, float dt);

    std::vector<Character> characters;
    std::vector<Character> scratch;
    size_t objectCount = static_cast<size_t>(-1);
    long scanFrame = 0;
};

}  // namespace engine
