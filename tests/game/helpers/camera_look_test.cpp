#include "game/helpers/camera_look.h"

#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/camera/camera.h"
#include "support/game_fixture.h"

namespace game {
namespace {

// The scene's main camera replaces the field before the first frame; the label then faces the
// way the camera faces every late frame, wherever the camera turns.
TEST(CameraLookTest, FacesTheWayTheMainCameraFaces) {
    engine::Scene scene;
    CameraLook* look;
    engine::GameObject* camera;
    engine::GameObject* other;
    {
        auto build = scene.Build();
        camera = &scene.CreateObject("Main");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>();
        camera->transform().SetEulerAngles({50, 45, 0});
        other = &scene.CreateObject("Other");
        look = &scene.CreateObject("Label").AddComponent<CameraLook>();
        look->mainCam = other->transform();
    }
    engine::EngineLoop::RunFrames(scene, 1);
    EXPECT_EQ(look->mainCam.Get(), &camera->transform());
    EXPECT_NEAR(glm::distance(look->transform().Forward(), camera->transform().Forward()), 0, 1e-5f);
    camera->transform().SetEulerAngles({30, -120, 0});
    engine::EngineLoop::RunFrames(scene, 1);
    EXPECT_NEAR(glm::distance(look->transform().Forward(), camera->transform().Forward()), 0, 1e-5f);
}

}  // namespace
}  // namespace game
