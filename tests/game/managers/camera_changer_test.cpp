/*
 * Switches between two virtual cameras by changing the priority of one, and asks the brain which
 * is live. The brain chooses while a frame runs, so each change is followed by one frame before
 * LiveCamera is read.
 */
#include "game/managers/camera_changer.h"

#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/camera/camera_brain.h"
#include "engine/core/scene.h"

namespace game {
namespace {

// The play camera at 10 lies between the highlight's two priorities, so raising the highlight
// makes it the live camera and lowering it gives the view back.
TEST(CameraChangerTest, RaisingAndLoweringTheHighlightSwitchesTheLiveCamera) {
    engine::Scene scene;
    CameraChanger* changer;
    engine::CameraBrain* brain;
    engine::VirtualCamera* play;
    engine::VirtualCamera* highlight;
    engine::Transform* place;
    {
        auto build = scene.Build();
        brain = &scene.CreateObject("Main").AddComponent<engine::CameraBrain>();
        play = &scene.CreateObject("Play").AddComponent<engine::VirtualCamera>();
        play->priority = 10;
        highlight = &scene.CreateObject("Highlight").AddComponent<engine::VirtualCamera>();
        highlight->priority = 1;
        highlight->followOffset = {0, 10, -6};
        place = &scene.CreateObject("Place").transform();
        place->SetPosition({4, 0, 4});
        changer = &scene.CreateObject("Changer").AddComponent<CameraChanger>();
        // Both cameras are assigned before the build scope closes, so the changer has them when it
        // wakes.
        changer->arcadeCamera = play;
        changer->highlightCamera = highlight;
    }
    engine::EngineLoop::RunFrames(scene, 1);
    EXPECT_EQ(brain->LiveCamera(), play);

    // 20 beats the play camera's 10, and the place becomes both the follow and the look-at target.
    changer->EnableHighLightCamera(true, place);
    EXPECT_EQ(highlight->priority, 20);
    EXPECT_EQ(highlight->follow.Get(), place);
    EXPECT_EQ(highlight->lookAt.Get(), place);
    engine::EngineLoop::RunFrames(scene, 1);
    EXPECT_EQ(brain->LiveCamera(), highlight);

    // Back to 1, below 10. Lowering clears both targets, so no place is needed and null is passed.
    changer->EnableHighLightCamera(false, nullptr);
    EXPECT_EQ(highlight->priority, 1) << "lowered, not switched off";
    EXPECT_FALSE(highlight->follow);
    EXPECT_FALSE(highlight->lookAt);
    EXPECT_EQ(play->priority, 10) << "the play camera is never changed";
    engine::EngineLoop::RunFrames(scene, 1);
    EXPECT_EQ(brain->LiveCamera(), play);
}

}  // namespace
}  // namespace game
