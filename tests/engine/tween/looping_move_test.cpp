#include "engine/tween/looping_move.h"

#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// Out to the offset in `duration`, back in as long, again and again; switched off it rests where
// it started and switched on it starts over from there.
TEST(LoopingMoveTest, BobsBetweenItsRestAndTheOffsetForeverAndRestsWhenSwitchedOff) {
    Scene scene;
    LoopingMove* bob;
    {
        auto build = scene.Build();
        GameObject& marker = scene.CreateObject("Marker");
        marker.transform().SetLocalPosition({1, 2, 3});
        bob = &marker.AddComponent<LoopingMove>();
        bob->offset = {0, 1, 0};
        bob->duration = 0.5f;
        bob->ease = Ease::Linear;
    }
    auto y = [&] { return bob->transform().LocalPosition().y; };
    EngineLoop::RunSeconds(scene, 0.25, 0.01f);
    EXPECT_NEAR(y(), 2.5f, 0.02f);
    EngineLoop::RunSeconds(scene, 0.25, 0.01f);
    EXPECT_NEAR(y(), 3.0f, 0.02f);
    EngineLoop::RunSeconds(scene, 0.5, 0.01f);
    EXPECT_NEAR(y(), 2.0f, 0.02f) << "back";
    EngineLoop::RunSeconds(scene, 10.25, 0.01f);
    EXPECT_NEAR(y(), 2.5f, 0.03f) << "still going";

    bob->SetEnabled(false);
    EngineLoop::RunSeconds(scene, 0.3, 0.01f);
    EXPECT_EQ(bob->transform().LocalPosition(), glm::vec3(1, 2, 3));
    bob->SetEnabled(true);
    EngineLoop::RunSeconds(scene, 0.25, 0.01f);
    EXPECT_NEAR(y(), 2.5f, 0.02f) << "from its rest, not from 2.5 on";
}

}  // namespace
}  // namespace engine
