#pragma once
// The UI model: what the screen shows and how touches reach it. Drawing lives in the renderer,
// which walks this model (UiTree); headless runs keep the model, so tests read label texts.
//
//   Screen        screen size in pixels and the reference-pixel scale (540 x 960 reference)
//   RectLayout    anchor, pivot, offset and size of a screen-space element
//   Label         text, on screen or in the world
//   FillImage     a shape filled 0..1, on screen or in the world
//   Pictogram     a small picture from the PictogramBook, on screen or in the world
//   PanelGroup    opacity, interactable and touch-catching flags for a subtree; a modal one
//                 takes the keys and the gamepad while shown
//   Button        a click bound to operations of components in the scene (ButtonCall)
//   StartCalls    operations called once, before the first frame (ButtonCall)
//   EventSystem   the primary pointer, the selected object, hit testing, and the key and
//                 gamepad commands that move and press the selection of a modal panel
//   UiTree        the draw-order walk shared by the renderer and hit testing
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/pictogram.h"
#include "engine/ui/pictogram_book.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/screen.h"
#include "engine/ui/start_calls.h"
#include "engine/ui/ui_tree.h"

namespace engine {

void RegisterUiTypes();

}  // namespace engine
