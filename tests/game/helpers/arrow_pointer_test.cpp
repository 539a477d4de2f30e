#include "game/helpers/arrow_pointer.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "support/game_fixture.h"

namespace game {
namespace {

class ArrowPointerTest : public testing::GameFixture {
protected:
    void SetUp() override {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        arrow = &s.CreateObject("Arrow").AddComponent<ArrowPointer>();
        arrow->transform().SetRotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0)));
        goal = &s.CreateObject("Goal").transform();
        goal->SetPosition({9, 0, -3});
    }
    glm::vec3 At() const { return arrow->transform().Position(); }

    ArrowPointer* arrow = nullptr;
    engine::Transform* goal = nullptr;
};

// Each frame covers frame time x 20 of the rest of the way: a third at 60 frames a second, all
// of it from 0.05 s on; the rotation is left alone.
TEST_F(ArrowPointerTest, GlidesAShareOfTheWayEachFrameAndLandsOnLongFrames) {
    scene->Frame(1.0f / 60.0f);
    EXPECT_EQ(At(), glm::vec3(0)) << "no target, no move";
    arrow->target = *goal;
    scene->Frame(1.0f / 60.0f);
    EXPECT_NEAR(glm::distance(At(), glm::vec3(3, 0, -1)), 0, 1e-4f);
    scene->Frame(1.0f / 60.0f);
    EXPECT_NEAR(glm::distance(At(), glm::vec3(5, 0, -5.0f / 3)), 0, 1e-4f);
    for (float dt : {0.05f, 0.2f}) {
        arrow->transform().SetPosition({0, 0, 0});
        scene->Frame(dt);
        EXPECT_NEAR(glm::distance(At(), goal->Position()), 0, 1e-5f) << dt << " s lands, not overshoots";
    }
    scene->GetTime().timeScale = 0;
    arrow->transform().SetPosition({0, 0, 0});
    scene->Frame(1.0f / 60.0f);
    EXPECT_EQ(At(), glm::vec3(0)) << "game time stands still";
    EXPECT_NEAR(glm::angle(arrow->transform().Rotation()), 0.5f, 1e-5f);
}

}  // namespace
}  // namespace game
