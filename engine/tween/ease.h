#pragma once
// Easing curves: map a tween's linear progress t in [0, 1] to the eased progress. Every curve
// gives exactly 0 at t = 0 and exactly 1 at t = 1; the Back and Elastic curves overshoot in
// between. Formulas are the usual Penner family (Back overshoot 1.70158).
#include <string_view>

#include "engine/core/enum_names.h"

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

template <>
struct EnumNames<Ease> {
    static constexpr std::string_view names[] = {
        "Linear",       "InSine",   "OutSine",   "InOutSine",   "InQuad",    "OutQuad",
        "InOutQuad",    "InCubic",  "OutCubic",  "InOutCubic",  "InQuart",   "OutQuart",
        "InOutQuart",   "InBack",   "OutBack",   "InOutBack",   "InElastic", "OutElastic",
        "InOutElastic", "InBounce", "OutBounce", "InOutBounce",
    };
};

// The eased progress for linear progress t; t is clamped to [0, 1].
float EaseValue(Ease ease, float t);

}  // namespace engine
