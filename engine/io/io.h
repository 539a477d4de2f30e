#pragma once
// Scene files: JSON scenes and templates loaded into a Scene through the field lists of the
// component types (engine/core/type_registry.h), format docs/scene-format.md; and the other
// programs the game and its tools start.
//
//   SceneLoader   LoadFile / LoadText: objects, components, fields, templates, includes
//   SceneError    what a bad file gets: file, object path, component and field in the message
//   ChildProcess  another program started from an argument vector, waited on with a time limit
#include "engine/io/child_process.h"
#include "engine/io/scene_error.h"
#include "engine/io/scene_loader.h"
