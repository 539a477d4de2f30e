#pragma once
// The UI model: components laid out on the screen, read by the renderer's UI drawer.
//
//   RectLayout    anchors and size of an element on the Screen (rect_layout.h)
//   Label, FillImage, Button   text, fills, pressable buttons
//   Pictogram     a small picture from the PictogramBook (pictogram_book.h)
//   PanelGroup    shows, fades and switches a subtree together (panel_group.h)
//   ButtonCall    an operation a button calls on a component, bound by name (button_call.h)
//   EventSystem   scene system: the pointer, the selected object, the button under a point
//   Screen        scene system: the screen in pixels and the reference-pixel scale (screen.h)
//   UiTree        the elements in drawing order (ui_tree.h)
//   RegisterUiTypes  makes the UI components known to the scene loader (ui_types.h)
#include "engine/ui/button.h"
#include "engine/ui/button_call.h"
#include "engine/ui/event_system.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/pictogram.h"
#include "engine/ui/pictogram_book.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/ui_types.h"
