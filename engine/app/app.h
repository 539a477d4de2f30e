#pragma once
// Running a scene frame by frame.
//
//   EngineLoop     the headless loop: fixed frame time, stop conditions (engine_loop.h)
//   WindowedLoop   real time over a Platform, capped at the target frame rate (windowed_loop.h)
//   WindowedGame   what the windowed loop asks of the game: input, overlay, answers
//   ScreenFit      a scene fitted to the size it is shown at (screen_fit.h)
//   Platform       the seam to the window, sound output and clock (platform.h)
//   NullPlatform   a platform with no window, for tests and tools (null_platform.h)
#include "engine/app/engine_loop.h"
#include "engine/app/null_platform.h"
#include "engine/app/platform.h"
#include "engine/app/screen_fit.h"
#include "engine/app/windowed_loop.h"
