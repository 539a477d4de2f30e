#pragma once
// A perspective camera. It looks from its transform along the transform's forward (+z), with
// the transform's up as up; scale is ignored.
//
// Viewport points: x and y run 0..1 across the view, (0, 0) at the bottom left, y up; z is the
// depth along the view direction in world units, negative behind the camera.
//
// Including this header brings the rest of the camera folder: CameraBrain (camera_brain.h),
// VirtualCamera (virtual_camera.h), VirtualCameraRegistry (virtual_camera_registry.h) and
// CameraPose (camera_pose.h). RegisterCameraTypes stays in camera_types.h, which includes this
// header for Camera.
#include <glm/glm.hpp>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_pose.h"
#include "engine/camera/virtual_camera.h"
#include "engine/camera/virtual_camera_registry.h"
#include "engine/core/component.h"
#include "engine/core/type_builder.h"

namespace engine {

class Scene;

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees [Limits: 0 < value < 180]
    float near = 0.3f;          // world units [Limits: 0 < near < far]
    float far = 1000.0f;
    // Width over height; the app sets it from the window. Headless runs use a phone portrait.
    float aspect = 540.0f / 960.0f;
    // The narrowest the view may be across, degrees; 0 leaves fieldOfView alone. On a screen
    // narrow enough (a phone held upright) the vertical angle widens until the view is this wide,
    // so what a landscape screen shows side by side still fits; never beyond kMaxFieldOfView.
    float minHorizontalFieldOfView = 0.0f;
    static constexpr float kMaxFieldOfView = 100.0f;

    // World to view space in the GL convention (the camera looks down -z, x right, y up).
    // The scene is left-handed, so this flips z: a renderer draws with front faces clockwise.
    glm::mat4 ViewMatrix() const;
    // GL clip space (depth -1..1) from the lens values.
    glm::mat4 ProjectionMatrix() const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // The vertical angle the camera sees with, degrees: fieldOfView, widened for a narrow screen.
    float VerticalFieldOfView() const;
    // World units the view spans from bottom to top at `depth`: what a world-space label of a
    // given height covers on screen.
    float ViewHeightAt(float depth) const;

    // The first live camera on an object tagged "MainCamera", or nullptr. Walks the scene:
    // keep the result in a Ref rather than calling it every frame.
    static Camera* Main(Scene& scene);

    void Awake() override;

    static void Describe(TypeBuilder<Camera>& t);

private:
    // Lens values made usable: a scene typo must not put NaN into the matrices.
    float SafeFieldOfView() const;
    float SafeNear() const;
    float SafeFar() const;
    float SafeAspect() const;
};

}  // namespace engine
