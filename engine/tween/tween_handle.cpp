/*
 * Each call looks its tween up afresh through Tweens::Find, so a stale handle does nothing to a
 * later tween in the same slot. The setters are const because they change the tween, not the
 * handle.
 */
#include "engine/tween/tween_handle.h"

#include "engine/tween/tweens.h"

namespace engine {

TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (auto* t = Tweens::Find(*this)) t->ease = ease;
    return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
    if (auto* t = Tweens::Find(*this)) {
        t->loops = count == 0 ? 1 : count < 0 ? -1 : count;
        t->loopType = type;
    }
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> fn) const {
    if (auto* t = Tweens::Find(*this)) t->onComplete = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::SetUpdate(bool unscaled) const {
    if (auto* t = Tweens::Find(*this)) t->unscaled = unscaled;
    return *this;
}

void TweenHandle::Kill() const {
    Tweens* owner = nullptr;
    // Retire changes the slot's generation, so copies of this handle turn inactive too.
    if (auto* t = Tweens::Find(*this, &owner)) owner->Retire(*t);
}

bool TweenHandle::IsActive() const {
    return Tweens::Find(*this) != nullptr;
}

}  // namespace engine
