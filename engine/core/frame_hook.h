#pragma once
// The per-frame callbacks of a component (FixedUpdate, Update, LateUpdate) as bits of a mask. The
// scene calls a component of a registered type only for those its type overrides, and passes
// over the rest without touching it.
#include <cstdint>

namespace engine {

enum class FrameHook : uint8_t { FixedUpdate = 1, Update = 2, LateUpdate = 4 };
using FrameHooks = uint8_t;
inline constexpr FrameHooks kEveryFrameHook = 7;

constexpr bool Has(FrameHooks hooks, FrameHook hook) {
    return (hooks & static_cast<FrameHooks>(hook)) != 0;
}

// 0, 1, 2: a place for each callback in a table.
constexpr int HookSlot(FrameHook hook) {
    return hook == FrameHook::FixedUpdate ? 0 : hook == FrameHook::Update ? 1 : 2;
}

}  // namespace engine
