#pragma once
// Routines: work spread over frames, resumed by their component's scheduler.
//
//   Routine            a coroutine that waits for time, unscaled time or the next frame (routine.h)
//   RoutineScheduler   runs a component's routines each frame (routine_scheduler.h)
#include "engine/routines/routine.h"
#include "engine/routines/routine_scheduler.h"
