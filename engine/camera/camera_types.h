#pragma once
// Cameras: what the scene is seen through.
//
//   Camera          perspective lens, view and projection matrices, world-to-viewport points,
//                   Camera::Main (the camera tagged "MainCamera")
//   VirtualCamera   a follow / look-at set-up with a priority
//   CameraBrain     on the main camera: shows the live virtual camera of highest priority,
//                   blending between them
#include "engine/camera/camera.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"

namespace engine {

void RegisterCameraTypes();

}  // namespace engine
