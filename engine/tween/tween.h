#pragma once
// Tweens: timed changes of a transform's position, rotation or scale, and delayed calls.
//
//   Tweens       the scene system that runs them (Tweens::Of(scene)); see tweens.h for timing
//   TweenHandle  ease, loops, completion callback, scaled or real time, kill
//   Ease         the easing curves, with names for scene files ("Linear", "InBack", "OutQuad")
//   LoopType     Restart or Yoyo
//   LoopingMove  a component that moves its object back and forth forever (a bobbing marker)
#include "engine/tween/ease.h"
#include "engine/tween/loop_type.h"
#include "engine/tween/looping_move.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tweens.h"
