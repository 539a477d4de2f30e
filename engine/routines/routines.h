#pragma once
// Routines: work spread over frames, resumed by their scene's scheduler
// (engine/core/routine_scheduler.h).
//
//   Routine            a coroutine that waits for time, unscaled time or the next frame (routine.h)
//   coro               the standard coroutine types, wherever the library keeps them (coroutine.h)
#include "engine/routines/coroutine.h"
#include "engine/routines/routine.h"
