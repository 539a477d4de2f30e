#pragma once
// Scene files: JSON scenes and templates loaded into a Scene through the field lists of the
// component types (engine/core/type_registry.h). Format: docs/scene-format.md.
//
//   SceneLoader   LoadFile / LoadText: objects, components, fields, templates, includes
//   SceneError    what a bad file gets: file, object path, component and field in the message
#include "engine/io/scene_error.h"
#include "engine/io/scene_loader.h"
