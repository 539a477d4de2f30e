#pragma once
// Player input.
//
//   VirtualStick   the steering stick: drag, keys, gamepad or scripted input; axes -1..1
#include "engine/input/virtual_stick.h"

namespace engine {

void RegisterInputTypes();

}  // namespace engine
