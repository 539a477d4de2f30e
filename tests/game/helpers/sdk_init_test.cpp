#include "game/helpers/sdk_init.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/sdk/publisher_sdk.h"
#include "engine/sdk/sdk_pump.h"
#include "game/helpers/arrow_pointer.h"
#include "support/game_fixture.h"

namespace game {
namespace {

using ::testing::ElementsAre;

class SdkInitTest : public testing::GameFixture {
protected:
    SdkInitTest() {
        sdk.DisableLogFile();
        idle.DisableLogFile();
        engine::PublisherSdk::Use(&sdk);
    }
    ~SdkInitTest() override {
        scene.reset();
        engine::PublisherSdk::Use(nullptr);
    }
    // A scene with SdkInit and an arrow gliding to a point: something that plays.
    ArrowPointer& Build() {
        engine::Scene& s = NewScene();
        auto build = s.Build();
        s.CreateObject("Sdk").AddComponent<SdkInit>();
        ArrowPointer& arrow = s.CreateObject("Arrow").AddComponent<ArrowPointer>();
        arrow.target = s.CreateObject("Goal").transform();
        arrow.target->SetPosition({5, 0, 5});
        return arrow;
    }

    engine::SdkApp sdk;
    engine::SdkApp idle;  // never ticked: it never becomes ready
};

// Initialised at creation with the listener already in place; the ready signal on the first
// tick reports level 0 once, and nothing else is ever reported.
TEST_F(SdkInitTest, StartsTheSdkAtCreationAndReportsLevelZeroOnceItIsReady) {
    Build();
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_THAT(sdk.Events(), ElementsAre("initialize"));
    engine::EngineLoop::RunFrames(*scene, 1);
    EXPECT_THAT(sdk.Events(), ElementsAre("initialize", "ready", "level_start level=0"));
    engine::EngineLoop::RunFrames(*scene, 30);
    EXPECT_EQ(sdk.Events().size(), 3u);
}

TEST_F(SdkInitTest, TheGamePlaysTheSameWhenTheSdkNeverBecomesReady) {
    ArrowPointer* arrow = &Build();
    engine::EngineLoop::RunFrames(*scene, 5);
    const glm::vec3 ready = arrow->transform().Position();
    ASSERT_TRUE(sdk.IsReady());

    engine::SdkApp silent;
    silent.DisableLogFile();
    engine::PublisherSdk::Use(&silent);
    arrow = &Build();
    engine::SdkPump::Of(*scene).SetApp(idle);
    engine::EngineLoop::RunFrames(*scene, 5);
    EXPECT_TRUE(silent.IsInitialized());
    EXPECT_FALSE(silent.IsReady());
    EXPECT_THAT(silent.Events(), ElementsAre("initialize")) << "no level start without ready";
    EXPECT_EQ(arrow->transform().Position(), ready);
    scene.reset();
    engine::PublisherSdk::Use(&sdk);
}

}  // namespace
}  // namespace game
