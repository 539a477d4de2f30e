#pragma once
#include <cstdint>

namespace engine {

// A set of object layers (0..31), as ray casts take them. In a scene file: a bit mask, or a list
// of layer names.
struct LayerMask {
    uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u); }
    static LayerMask Of(int layer) { return LayerMask{layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
};

}  // namespace engine
