#pragma once
// Player input.
//
//   VirtualStick   the on-screen stick and its keyboard keys, read as a direction (virtual_stick.h)
//   WindowEvent    what the window reports: quit, resize, focus, keys, mouse, touch, gamepad
//                  (window_event.h)
//   RegisterInputTypes  makes the input components known to the scene loader (input_types.h)
#include "engine/input/input_types.h"
#include "engine/input/virtual_stick.h"
#include "engine/input/window_event.h"
