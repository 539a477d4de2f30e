#pragma once
// The window and drawing (window builds only; SDL and GL stay inside the .cpp files).
//
//   Window          SDL2 window with its OpenGL 3.3 core context; events in engine terms
//   Renderer        draws a DrawList: instanced batches, blob shadows, particles; PNG screenshots
//   SceneRenderer   draws a scene's live mesh renderers and particles through its main camera
//   UiPass          Dear ImGui over the frame: text, fills, panels with opacity, buttons
//   UiModelDrawer   draws the scene's UI model (labels, fills, groups, buttons, the stick) with a UiPass
//   GamepadRumble   the haptics motor of desktop: every open gamepad rumbles a pulse
//   WindowPlatform  all of them with the sound output and the clock: the windowed loop's platform
#include "engine/render/gamepad_rumble.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_model_drawer.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window.h"
#include "engine/render/window_platform.h"
