/*
 * Loads a belt from scene text, runs it with fixed frame times and compares the texture offset of
 * its materials with the distance it should have scrolled. The scene's Switch object calls
 * MoveSetter at the start, and the tests vary the text by replacing one value before loading it.
 * Load has to come first, because it finds the belt and the renderer that the checks use.
 */
#include "game/helpers/texture_animate.h"

#include <gtest/gtest.h>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/io/scene_loader.h"
#include "engine/mesh/mesh_renderer.h"
#include "support/game_fixture.h"

namespace game {
namespace {

// A belt of two materials; the second scrolls, from the offset the scene gives it.
constexpr const char* kBelt = R"({"objects": [
  {"name": "Belt", "components": [
    {"type": "MeshRenderer", "materials": [{"surface": "Lit"}, {"surface": "Stripes", "textureOffset": [0.5, 0.25]}]},
    {"type": "TextureAnimate", "matIndex": 1, "speedX": 0.4, "speedY": -1, "curMultiplier": 2}
  ]},
  {"name": "Switch", "components": [
    {"type": "StartCalls", "calls": [{"target": "Belt", "component": "TextureAnimate", "operation": "MoveSetter",
                                      "argument": true}]}
  ]}
]})";

class TextureAnimateTest : public testing::GameFixture {
protected:
    void Load(const std::string& text) {
        engine::SceneLoader::LoadText(NewScene(), text, "belt.json");
        belt = scene->Find("Belt")->GetComponent<TextureAnimate>();
        renderer = scene->Find("Belt")->GetComponent<engine::MeshRenderer>();
    }
    glm::vec2 Offset(int material) const { return renderer->GetMaterial(material).MainTextureOffset(); }
    void Run(int frames) { engine::EngineLoop::RunFrames(*scene, frames, 0.25f); }

    TextureAnimate* belt = nullptr;
    engine::MeshRenderer* renderer = nullptr;
};

// Scrolls by frame time x speed x multiplier from the material's own offset, past 1 without
// wrapping, only while switched on; the other material stays put.
TEST_F(TextureAnimateTest, ScrollsTheChosenMaterialWhileSwitchedOnAndNeverWraps) {
    std::string still = kBelt;
    // The only true in the text is the argument of MoveSetter, so the scene now switches the belt
    // off at the start.
    still.replace(still.find("true"), 4, "false");
    Load(still);
    Run(4);
    EXPECT_EQ(Offset(1), glm::vec2(0.5f, 0.25f)) << "still until MoveSetter(true)";

    belt->MoveSetter(true);
    Run(4);  // one second
    // One second at 0.4 x 2 adds 0.8 and gives 1.3; in y, -1 x 2 takes 0.25 down to -1.75.
    EXPECT_NEAR(Offset(1).x, 0.5f + 0.8f, 1e-5f) << "past 1, not wrapped";
    EXPECT_NEAR(Offset(1).y, 0.25f - 2.0f, 1e-5f);
    EXPECT_EQ(Offset(0), glm::vec2(0));

    belt->MoveSetter(false);
    const glm::vec2 held = Offset(1);
    Run(4);
    EXPECT_EQ(Offset(1), held) << "holds its offset";

    belt->MoveSetter(true);
    belt->curMultiplier = 0;
    Run(4);
    EXPECT_EQ(Offset(1), held) << "a multiplier of 0 never moves";
}

TEST_F(TextureAnimateTest, StartsScrollingWhenTheSceneSwitchesItOn) {
    Load(kBelt);
    Run(2);
    EXPECT_TRUE(belt->toMove);
    // Two frames of 0.25 s at 0.8 per second add 0.4, so the first frame already counts.
    EXPECT_NEAR(Offset(1).x, 0.5f + 0.4f, 1e-5f) << "from the first frame";
}

TEST_F(TextureAnimateTest, AMaterialIndexTheRendererLacksIsReportedOnceAndScrollsNothing) {
    std::string wrong = kBelt;
    wrong.replace(wrong.find("\"matIndex\": 1"), 13, "\"matIndex\": 2");
    // Capturing starts before the load, so an error logged while loading is counted as well as one
    // from the 8 frames.
    engine::Log::Capture log;
    Load(wrong);
    Run(8);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Belt")) << "names the object";
    EXPECT_TRUE(log.Contains("matIndex")) << "and the field";
    EXPECT_EQ(Offset(1), glm::vec2(0.5f, 0.25f));
}

}  // namespace
}  // namespace game
