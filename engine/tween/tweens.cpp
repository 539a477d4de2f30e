/*
 * Keeps tweens in reused slots and walks them once per update. The move, rotate and scale calls
 * check the target value, fill a slot through Add and return a handle made of system id, slot
 * index and generation. AfterRoutines takes the live slots in creation order through Begin on
 * their first update, then Step for the clock, Apply for the transform and Complete once the last
 * run is over. Retire only marks a slot dead; Compact frees it after the pass, so the indices in
 * live hold while callbacks make and kill tweens.
 */
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
// A run ends on the first update at or after its end time. The slack absorbs the rounding of
// summed frame times (nine frames of 1/60 s are a hair short of 0.15 s).
constexpr float kTimeSlack = 1e-5f;

// Negative, NaN and zero durations all mean "land on the first update".
float ValidDuration(float seconds) {
    // A comparison with NaN is false, so NaN takes the 0 branch as well.
    return seconds > 0 ? seconds : 0;
}

// Exceptions stop here, so one failing callback does not cut the pass short and Compact still
// runs.
void RunCallback(const std::function<void()>& fn, const char* what, const Ref<Transform>& target) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        std::string on = target ? " of a tween on '" + target->gameObject().Path() + "'" : std::string();
        Log::Error(std::string("Tweens: ") + what + on + " threw: " + e.what());
    } catch (...) {
        Log::Error(std::string("Tweens: ") + what + " threw an unknown exception");
    }
}
}  // namespace

Tweens::Tweens(Scene& scene) : SceneSystem(scene), lifeline(*this) {
    scene.Objects().Add(lifeline);
}

Tweens::~Tweens() = default;

Tweens& Tweens::Of(Scene& scene) {
    return scene.System<Tweens>();
}

Tweens::Tween* Tweens::Find(const TweenHandle& handle, Tweens** owner) {
    // Only a Lifeline's id is ever stored in a handle, so the cast is safe while it resolves.
    auto* life = static_cast<Lifeline*>(Object::Resolve(handle.system));
    if (!life) return nullptr;
    Tweens& tweens = *life->tweens;
    if (handle.index >= tweens.slots.size()) return nullptr;
    Tween& t = tweens.slots[handle.index];
    // A handle made at generation 4 meets 5 once its tween has ended, so it cannot reach the
    // slot's next tween.
    if (t.generation != handle.generation || (t.state != State::Waiting && t.state != State::Running))
        return nullptr;
    if (owner) *owner = &tweens;
    return &t;
}

// The returned reference holds only until the next Add, which may reallocate slots. Callers set
// their extra fields and turn it into a handle at once.
Tweens::Tween& Tweens::Add(Kind kind, Transform* target, glm::vec3 to, float duration) {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    Tween& t = slots[index];
    // The generation must survive the reset: back at its default of 1, the slot would match a
    // handle to its very first tween again.
    uint32_t generation = t.generation;
    t = Tween{};
    t.generation = generation;
    t.kind = kind;
    t.state = State::Waiting;
    t.target = target;
    t.to = to;
    t.duration = ValidDuration(duration);
    live.push_back(index);
    ++activeCount;
    return t;
}

TweenHandle Tweens::HandleOf(const Tween& tween) const {
    // The index is the distance from the start of slots, so the tween passed in must be the
    // element itself, not a copy.
    return TweenHandle(lifeline.Id(), static_cast<uint32_t>(&tween - slots.data()), tween.generation);
}

TweenHandle Tweens::Refuse(const Transform& target, const char* what) const {
    Log::Error(std::string("Tweens.") + what + " on '" + target.gameObject().Path() +
               "': the target value is not a finite number; no tween made");
    // An empty handle has generation 0, which no slot carries, so setters chained onto a refused
    // tween change nothing.
    return {};
}

TweenHandle Tweens::Move(Transform& target, glm::vec3 to, float duration) {
    if (!IsFinite(to)) return Refuse(target, "Move");
    return HandleOf(Add(Kind::Move, &target, to, duration));
}

TweenHandle Tweens::LocalMove(Transform& target, glm::vec3 to, float duration) {
    if (!IsFinite(to)) return Refuse(target, "LocalMove");
    return HandleOf(Add(Kind::LocalMove, &target, to, duration));
}

TweenHandle Tweens::LocalJump(Transform& target, glm::vec3 to, float jumpPower, int numJumps,
                              float duration) {
    if (!IsFinite(to) || !std::isfinite(jumpPower)) return Refuse(target, "LocalJump");
    Tween& t = Add(Kind::LocalJump, &target, to, duration);
    t.jumpPower = jumpPower;
    // Zero or a negative count still makes one arc.
    t.numJumps = std::max(numJumps, 1);
    return HandleOf(t);
}

TweenHandle Tweens::LocalRotate(Transform& target, glm::vec3 eulerDegrees, float duration) {
    if (!IsFinite(eulerDegrees)) return Refuse(target, "LocalRotate");
    Tween& t = Add(Kind::LocalRotate, &target, eulerDegrees, duration);
    t.toRotation = EulerDegrees(eulerDegrees);
    return HandleOf(t);
}

TweenHandle Tweens::Scale(Transform& target, float to, float duration) {
    return Scale(target, glm::vec3(to), duration);
}

TweenHandle Tweens::Scale(Transform& target, glm::vec3 to, float duration) {
    if (!IsFinite(to)) return Refuse(target, "Scale");
    return HandleOf(Add(Kind::Scale, &target, to, duration));
}

TweenHandle Tweens::AddAxis(Transform& target, int axis, float to, float duration, const char* what) {
    if (!std::isfinite(to)) return Refuse(target, what);
    // The scalar fills all three components; Apply reads x whichever axis is being scaled.
    Tween& t = Add(Kind::ScaleAxis, &target, glm::vec3(to), duration);
    t.axis = static_cast<uint8_t>(axis);
    return HandleOf(t);
}

TweenHandle Tweens::ScaleX(Transform& target, float to, float duration) {
    return AddAxis(target, 0, to, duration, "ScaleX");
}
TweenHandle Tweens::ScaleY(Transform& target, float to, float duration) {
    return AddAxis(target, 1, to, duration, "ScaleY");
}
TweenHandle Tweens::ScaleZ(Transform& target, float to, float duration) {
    return AddAxis(target, 2, to, duration, "ScaleZ");
}

TweenHandle Tweens::DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale) {
    // The delay is kept as the duration. With no target, the call is passed over by Kill(target)
    // and can be stopped only through its handle.
    Tween& t = Add(Kind::Call, nullptr, glm::vec3(0), delay);
    t.call = std::move(fn);
    t.unscaled = ignoreTimeScale;
    return HandleOf(t);
}

int Tweens::Kill(const Transform& target) {
    const ObjectId id = target.Id();
    int killed = 0;
    // Callbacks may get here in the middle of a pass: live is not changed, and the pass skips dead
    // slots when it reaches them.
    for (uint32_t index : live) {
        Tween& t = slots[index];
        if ((t.state == State::Waiting || t.state == State::Running) && t.kind != Kind::Call &&
            t.target.Id() == id) {
            Retire(t);
            ++killed;
        }
    }
    return killed;
}

// Expects a waiting or running tween, because activeCount drops on each call. The slot stays in
// live as Dead until Compact; freed here, it could be reused by Add while its old entry remained,
// and the new tween would be stepped twice an update.
void Tweens::Retire(Tween& t) {
    t.state = State::Dead;
    // Skips 0 on wrap-around, since that value belongs to empty handles.
    if (++t.generation == 0) t.generation = 1;
    t.target.Reset();
    t.call = nullptr;
    t.onComplete = nullptr;
    --activeCount;
}

void Tweens::Begin(Tween& t, Transform& target) {
    switch (t.kind) {
        case Kind::Move:
            t.from = target.Position();
            break;
        case Kind::LocalMove:
        case Kind::LocalJump:
            t.from = target.LocalPosition();
            break;
        case Kind::LocalRotate:
            // q and -q are the same rotation, but the sign decides the path. A dot of -0.71 means
            // a 270 degree turn; with the target negated it is 0.71 and the turn 90 degrees.
            t.fromRotation = target.LocalRotation();
            // The shortest way; an exact half turn keeps the target as written.
            if (glm::dot(t.fromRotation, t.toRotation) < -1e-6f) t.toRotation = -t.toRotation;
            break;
        case Kind::Scale:
            t.from = target.LocalScale();
            break;
        case Kind::ScaleAxis:
            t.from = glm::vec3(target.LocalScale()[t.axis]);
            break;
        case Kind::Call:
            break;
    }
}

bool Tweens::Step(Tween& t, float dt, float& progress) {
    const bool yoyo = t.loopType == LoopType::Yoyo;
    // Where the last run of a finite tween ends: back at the start after an even yoyo count.
    const float endProgress = yoyo && t.loops > 0 && t.loops % 2 == 0 ? 0.0f : 1.0f;
    // Handled first because the code below divides by the duration.
    if (t.duration <= 0) {
        progress = endProgress;
        return true;
    }
    t.elapsed += dt;
    // Three runs of 0.5 s end once elapsed reaches 1.49999.
    if (t.loops > 0 && t.elapsed >= t.duration * static_cast<float>(t.loops) - kTimeSlack) {
        progress = endProgress;
        return true;
    }
    if (t.loops < 0) {
        // Keep the clock small so a pulse that runs all day stays smooth.
        const float period = yoyo ? 2 * t.duration : t.duration;
        // A yoyo wraps after two runs, there and back; wrapping after one would lose whether it is
        // on its return leg.
        if (t.elapsed >= period) t.elapsed = std::fmod(t.elapsed, period);
    }
    // With duration 0.5 and elapsed 0.8, runs is 1.6: run 1, 0.6 of the way through. A yoyo is
    // then returning at progress 0.4, while a restarting loop is at 0.6.
    const float runs = t.elapsed / t.duration;
    const float run = std::floor(runs);
    const float within = std::clamp(runs - run, 0.0f, 1.0f);
    const bool returning = yoyo && std::fmod(run, 2.0f) >= 1.0f;
    progress = returning ? 1 - within : within;
    return false;
}

void Tweens::Apply(const Tween& t, Transform& target, float progress) {
    const float e = EaseValue(t.ease, progress);
    switch (t.kind) {
        case Kind::Move:
            target.SetPosition(glm::mix(t.from, t.to, e));
            break;
        case Kind::LocalMove:
            target.SetLocalPosition(glm::mix(t.from, t.to, e));
            break;
        case Kind::LocalJump: {
            glm::vec3 p = glm::mix(t.from, t.to, e);
            // One parabola a jump, 0 at both ends and jumpPower at its middle.
            const float phase = progress * static_cast<float>(t.numJumps);
            const float f = phase - std::floor(phase);
            // With two jumps, progress 0.25 gives phase 0.5, and 4 * 0.5 * 0.5 = 1 adds the full
            // jumpPower. At progress 1 the fraction is 0, so the jump lands without extra height.
            p.y += t.jumpPower * 4 * f * (1 - f);
            target.SetLocalPosition(p);
            break;
        }
        case Kind::LocalRotate:
            // mix, not slerp: slerp would pick its own way round at a half turn.
            target.SetLocalRotation(e == 1.0f   ? t.toRotation
                                    : e == 0.0f ? t.fromRotation
                                                : glm::mix(t.fromRotation, t.toRotation, e));
            break;
        case Kind::Scale:
            target.SetLocalScale(glm::mix(t.from, t.to, e));
            break;
        case Kind::ScaleAxis: {
            // Read anew on each update, so tweens on the other axes and outside changes to them
            // are kept.
            glm::vec3 s = target.LocalScale();
            s[t.axis] = glm::mix(t.from.x, t.to.x, e);
            target.SetLocalScale(s);
            break;
        }
        case Kind::Call:
            break;
    }
}

void Tweens::Complete(uint32_t index) {
    Tween& t = slots[index];
    // Take the callbacks out first: they may make tweens (moving the slots) or kill this one.
    Ref<Transform> target = t.target;
    std::function<void()> call = std::move(t.call);
    std::function<void()> onComplete = std::move(t.onComplete);
    // Retired before the callbacks run, so there the tween's own handle already reads inactive and
    // killing it cannot lower activeCount a second time.
    Retire(t);
    RunCallback(call, "a delayed call", target);
    RunCallback(onComplete, "OnComplete", target);
}

void Tweens::AfterRoutines() {
    const Time& time = scene.GetTime();
    // A negative or NaN frame time counts as 0, so no clock runs backwards.
    const float scaledDt = time.deltaTime > 0 ? time.deltaTime : 0;
    const float unscaledDt = time.unscaledDeltaTime > 0 ? time.unscaledDeltaTime : 0;
    // Tweens made by callbacks during this pass are appended and wait for the next update.
    const size_t count = live.size();
    for (size_t k = 0; k < count; ++k) {
        const uint32_t index = live[k];
        // Not to be used after Complete, whose callbacks may add tweens and move the slots.
        Tween& t = slots[index];
        if (t.state != State::Waiting && t.state != State::Running) continue;
        Transform* target = nullptr;
        if (t.kind != Kind::Call) {
            target = t.target.Get();
            if (!target) {
                Retire(t);
                continue;
            }
        }
        if (t.state == State::Waiting) {
            if (target) Begin(t, *target);
            t.state = State::Running;
        }
        float progress = 0;
        const bool done = Step(t, t.unscaled ? unscaledDt : scaledDt, progress);
        // Applied before Complete, so callbacks find the target at its end value.
        if (target) Apply(t, *target, progress);
        if (done) Complete(index);
    }
    Compact();
}

// Closes the gaps while keeping creation order: live 4, 7, 9 with 7 dead becomes 4, 9, and slot 7
// goes to freeSlots. The write position never passes the read position, so one list serves for
// both.
void Tweens::Compact() {
    size_t kept = 0;
    for (uint32_t index : live) {
        Tween& t = slots[index];
        if (t.state == State::Dead) {
            t.state = State::Free;
            freeSlots.push_back(index);
        } else {
            live[kept++] = index;
        }
    }
    live.resize(kept);
}

}  // namespace engine
