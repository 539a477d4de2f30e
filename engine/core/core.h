#pragma once
// The scene runtime: objects, transforms, components and their lifecycle, checked references,
// frame time, seeded random numbers, the log, and the field lists of component types.
//
//   Scene          owns objects, runs the frame (see scene.h for the order of calls)
//   GameObject     name, tag, layer, active flag, transform, components
//   Transform      local and world pose, parenting
//   Component      base of behaviours: lifecycle callbacks, routines
//   Ref<T>         weak handle that reads empty once its object is destroyed
//   Prefab         a template of the scene, copied by Scene::Instantiate (prefab.h)
//   RoutineScheduler  resumes the routines of a scene's components each frame
//   TypeRegistry   field lists and bindable operations of component types (type_registry.h)
//   EnumNames      member names of enumerations (enum_names.h)
//   WallClock      calendar seconds: simulated, or the machine's clock
//   Time, Random, Log, LayerMask, math helpers (math_util.h)
#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/frame_hook.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"
#include "engine/core/scene_system.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/wall_clock.h"
#include "engine/routines/routine.h"
