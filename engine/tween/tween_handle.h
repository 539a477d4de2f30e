#pragma once
// A checked handle to one tween or delayed call of a Tweens system. Once the tween has
// completed, been killed or dropped (or its scene is gone), the handle reads inactive and every
// setter does nothing. Setters return the handle so they chain:
//
//   Tweens::Of(scene).LocalJump(item, {0, y, 0}, 1.0f, 1, 0.2f).SetEase(Ease::Linear).OnComplete(fn);
#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/loop_type.h"

namespace engine {

class Tweens;

class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle SetEase(Ease ease) const;
    // count runs in all: 1 plays once, 2 twice (there and back for Yoyo), -1 forever. 0 counts as
    // 1 and any other negative count as forever.
    TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
    // Called once, after the last loop; never for a killed or dropped tween.
    TweenHandle OnComplete(std::function<void()> fn) const;
    // unscaled: count real seconds, ignoring the scene's time scale (even 0).
    TweenHandle SetUpdate(bool unscaled) const;
    // Stops the tween where it is, without completing it.
    void Kill() const;
    // Waiting for its first update or running.
    bool IsActive() const;

private:
    friend class Tweens;
    TweenHandle(ObjectId system, uint32_t index, uint32_t generation)
        : system(system), index(index), generation(generation) {}

    ObjectId system;
    uint32_t index = 0;
    uint32_t generation = 0;
};

}  // namespace engine
