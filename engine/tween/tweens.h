#pragma once
// The tweens and delayed calls of one scene, run in the frame's AfterRoutines phase, in the
// order they were created.
//
// A tween takes its start value on its first update, the next tween update after it was made,
// so a tween made during a frame starts from wherever its target is by the tween phase. That
// first update already advances it by the frame's time, so a tween killed and made again every
// frame still gets somewhere. A zero-length tween lands on its end
// value (and completes) on that first update, whatever its loops. Move tweens work in world
// space, the Local ones and the scales in the parent's space. A tween whose target transform has
// been destroyed is dropped without completing.
//
// Callbacks (completions, delayed calls) may make and kill tweens, their own included; a tween
// made inside the update starts on the next one. Tweens live in reused slots: once warmed, an
// update allocates nothing.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/scene_system.h"
#include "engine/core/transform.h"
#include "engine/tween/ease.h"
#include "engine/tween/loop_type.h"
#include "engine/tween/tween_handle.h"

namespace engine {

class Tweens : public SceneSystem {
public:
    // Its place in the frame (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::AfterRoutines, 100};
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    explicit Tweens(Scene& scene);
    ~Tweens() override;

    static Tweens& Of(Scene& scene);

    TweenHandle Move(Transform& target, glm::vec3 to, float duration);
    TweenHandle LocalMove(Transform& target, glm::vec3 to, float duration);
    // Moves to `to` while the height adds numJumps arcs of jumpPower (scene units) over the
    // duration. The ease shapes the travel; the arcs follow the clock.
    TweenHandle LocalJump(Transform& target, glm::vec3 to, float jumpPower, int numJumps, float duration);
    // Turns the local rotation to the given Euler angles (degrees) the shortest way; at exactly
    // half a turn it goes the way the angles are written (0 to -180 about y passes -90).
    TweenHandle LocalRotate(Transform& target, glm::vec3 eulerDegrees, float duration);
    TweenHandle Scale(Transform& target, float to, float duration);
    TweenHandle Scale(Transform& target, glm::vec3 to, float duration);
    // One axis of the local scale; the other two are left to whoever else sets them.
    TweenHandle ScaleX(Transform& target, float to, float duration);
    TweenHandle ScaleY(Transform& target, float to, float duration);
    TweenHandle ScaleZ(Transform& target, float to, float duration);
    // Calls fn after `delay` seconds of game time, or of real time with ignoreTimeScale.
    TweenHandle DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale = false);

    // Kills every tween of the target without completing it; returns how many there were.
    int Kill(const Transform& target);
    // Tweens and delayed calls waiting or running.
    int ActiveCount() const { return activeCount; }

    void AfterRoutines() override;

private:
    friend class TweenHandle;

    enum class Kind : uint8_t { Move, LocalMove, LocalJump, LocalRotate, Scale, ScaleAxis, Call };
    enum class State : uint8_t { Free, Waiting, Running, Dead };

    struct Tween {
        Ref<Transform> target;
        std::function<void()> call;
        std::function<void()> onComplete;
        glm::quat fromRotation{1, 0, 0, 0};
        glm::quat toRotation{1, 0, 0, 0};
        glm::vec3 from{0};
        glm::vec3 to{0};
        float duration = 0;
        float elapsed = 0;
        float jumpPower = 0;
        int numJumps = 1;
        int loops = 1;  // -1: forever
        uint32_t generation = 1;
        Kind kind = Kind::Call;
        State state = State::Free;
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        bool unscaled = false;
        uint8_t axis = 0;
    };

    // Handles resolve the system through this, so a handle that outlives its scene reads empty.
    struct Lifeline : Object {
        explicit Lifeline(Tweens& tweens) : tweens(&tweens) {}
        Tweens* tweens;
    };

    // The live tween behind a handle and the system that holds it, or nullptr.
    static Tween* Find(const TweenHandle& handle, Tweens** owner = nullptr);

    Tween& Add(Kind kind, Transform* target, glm::vec3 to, float duration);
    TweenHandle HandleOf(const Tween& tween) const;
    TweenHandle AddAxis(Transform& target, int axis, float to, float duration, const char* what);
    TweenHandle Refuse(const Transform& target, const char* what) const;
    void Retire(Tween& tween);
    static void Begin(Tween& tween, Transform& target);
    // Advances the clock; sets the linear progress of the current run (0..1, already turned
    // round for the return leg of a yoyo) and says whether the last run is over.
    static bool Step(Tween& tween, float dt, float& progress);
    static void Apply(const Tween& tween, Transform& target, float progress);
    void Complete(uint32_t index);
    void Compact();

    Lifeline lifeline;
    std::vector<Tween> slots;
    std::vector<uint32_t> live;  // slot indices in creation order; dead ones leave at Compact
    std::vector<uint32_t> freeSlots;
    int activeCount = 0;
};

}  // namespace engine
