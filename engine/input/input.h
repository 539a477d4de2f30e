#pragma once
// Player input.
//
//   VirtualStick   the on-screen stick and its keyboard keys, read as a direction (virtual_stick.h)
//   RegisterInputTypes  makes the input components known to the scene loader (input_types.h)
#include "engine/input/input_types.h"
#include "engine/input/virtual_stick.h"
