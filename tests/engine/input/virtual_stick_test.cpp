#include "engine/input/virtual_stick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {

constexpr float kDiagonal = 0.70710678f;

void ExpectValue(const VirtualStick& stick, glm::vec2 expected) {
    EXPECT_NEAR(stick.Horizontal(), expected.x, 1e-5f);
    EXPECT_NEAR(stick.Vertical(), expected.y, 1e-5f);
}

// A stick of radius 100 on the reference screen, and a button in the top left corner.
class VirtualStickTest : public ::testing::Test {
protected:
    VirtualStickTest() {
        auto build = scene.Build();
        stick = &scene.CreateObject("Joystick").AddComponent<VirtualStick>();
        stick->radius = 100;
        GameObject& pause = scene.CreateObject("Pause");
        RectLayout& r = pause.AddComponent<RectLayout>();
        r.anchor = {0, 0};
        r.pivot = {0, 0};
        r.size = {100, 100};
        pause.AddComponent<Button>();
    }

    void Drag(glm::vec2 from, glm::vec2 to) {
        stick->FeedPointer(true, from);
        stick->FeedPointer(true, to);
    }

    Scene scene;
    VirtualStick* stick;
};

TEST_F(VirtualStickTest, DragHasADeadZoneAndIsClampedToTheUnitCircle) {
    const glm::vec2 press{200, 500};
    struct Case {
        const char* name;
        glm::vec2 move;  // screen pixels, y down
        glm::vec2 value;
    } cases[] = {
        {"still", {0, 0}, {0, 0}},
        {"inside the dead zone", {6, -6}, {0, 0}},
        {"on the dead zone's edge", {10, 0}, {0, 0}},
        {"half way past the dead zone", {55, 0}, {0.5f, 0}},
        {"up the screen is up", {0, -55}, {0, 0.5f}},
        {"full deflection", {100, 0}, {1, 0}},
        {"far past the rim", {-300, 0}, {-1, 0}},
        {"diagonal past the rim", {300, 400}, {0.6f, -0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drag(press, press + c.move);
        EXPECT_TRUE(stick->IsDragging());
        EXPECT_EQ(stick->BasePosition(), press);  // it appears where the press began
        ExpectValue(*stick, c.value);
        EXPECT_LE(glm::distance(stick->KnobPosition(), press), stick->RadiusPixels() + 1e-3f);
        stick->FeedPointer(false, press + c.move);
        ExpectValue(*stick, {0, 0});
        EXPECT_FALSE(stick->IsDragging());
    }
}

TEST_F(VirtualStickTest, TheRadiusScalesWithTheScreen) {
    Screen::Of(scene).SetSize({1080, 1920});
    Drag({400, 1000}, {510, 1000});
    ExpectValue(*stick, {0.5f, 0});
}

TEST_F(VirtualStickTest, APressOnUiThatCatchesTouchesDoesNotMoveTheStick) {
    Drag({50, 50}, {150, 50});  // starts on the button
    EXPECT_FALSE(stick->IsDragging());
    ExpectValue(*stick, {0, 0});
    stick->FeedPointer(false, {150, 50});

    // The same spot once the button's panel lets touches through.
    scene.Find("Pause")->AddComponent<PanelGroup>().blocksRaycasts = false;
    Drag({50, 50}, {150, 50});
    ExpectValue(*stick, {1, 0});
}

TEST_F(VirtualStickTest, AHiddenStickReadsNothingAndForgetsItsDrag) {
    Drag({200, 500}, {300, 500});
    ExpectValue(*stick, {1, 0});
    stick->gameObject().SetActive(false);
    ExpectValue(*stick, {0, 0});
    stick->FeedPointer(true, {200, 500});  // presses while hidden start nothing
    stick->FeedPointer(false, {200, 500});
    stick->FeedPointer(true, {200, 500});
    stick->SetInput({0, 1});
    ExpectValue(*stick, {0, 0});

    // Shown again with the finger still down: nothing until it presses anew.
    stick->gameObject().SetActive(true);
    stick->FeedPointer(true, {300, 500});
    ExpectValue(*stick, {0, 0});
    stick->FeedPointer(false, {300, 500});
    Drag({200, 500}, {200, 400});
    ExpectValue(*stick, {0, 1});

    // The scripted input was forgotten with the hide.
    stick->FeedPointer(false, {200, 400});
    ExpectValue(*stick, {0, 0});
}

TEST_F(VirtualStickTest, KeysAreDigitalWithNormalisedDiagonals) {
    struct Case {
        const char* name;
        std::initializer_list<StickKey> held;
        glm::vec2 value;
    } cases[] = {
        {"W", {StickKey::W}, {0, 1}},
        {"S", {StickKey::S}, {0, -1}},
        {"arrow left", {StickKey::Left}, {-1, 0}},
        {"W and D", {StickKey::W, StickKey::D}, {kDiagonal, kDiagonal}},
        {"arrows down and right", {StickKey::Down, StickKey::Right}, {kDiagonal, -kDiagonal}},
        {"opposites cancel", {StickKey::A, StickKey::D}, {0, 0}},
        {"W and arrow up are one direction", {StickKey::W, StickKey::Up}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (StickKey k : c.held) stick->FeedKey(k, true);
        ExpectValue(*stick, c.value);
        for (StickKey k : c.held) stick->FeedKey(k, false);
        ExpectValue(*stick, {0, 0});
    }
    // Letting go of one of two keys for the same direction keeps it.
    stick->FeedKey(StickKey::W, true);
    stick->FeedKey(StickKey::Up, true);
    stick->FeedKey(StickKey::W, false);
    ExpectValue(*stick, {0, 1});
}

TEST_F(VirtualStickTest, GamepadHasARescaledDeadZone) {
    struct Case {
        glm::vec2 pad, value;
    } cases[] = {
        {{0.15f, 0}, {0, 0}}, {{0.6f, 0}, {0.5f, 0}}, {{0, -1}, {0, -1}}, {{1, 1}, {kDiagonal, kDiagonal}}};
    for (const Case& c : cases) {
        stick->FeedGamepad(c.pad);
        ExpectValue(*stick, c.value);
    }
}

TEST_F(VirtualStickTest, DragBeatsKeysBeatsGamepadBeatsScriptAndResetClearsThemAll) {
    stick->SetInput({0, -0.5f});
    ExpectValue(*stick, {0, -0.5f});
    stick->FeedGamepad({-1, 0});
    ExpectValue(*stick, {-1, 0});
    stick->FeedKey(StickKey::W, true);
    ExpectValue(*stick, {0, 1});
    Drag({200, 500}, {300, 500});
    ExpectValue(*stick, {1, 0});

    stick->Reset();
    ExpectValue(*stick, {0, 0});
    stick->FeedPointer(true, {350, 500});  // the finger still down after a reset moves nothing
    ExpectValue(*stick, {0, 0});
}

TEST_F(VirtualStickTest, ScriptedInputIsClampedAndRejectsNonNumbers) {
    stick->SetInput({3, 4});
    ExpectValue(*stick, {0.6f, 0.8f});
    stick->SetInput({std::nanf(""), 1});
    ExpectValue(*stick, {0, 0});
    stick->SetInput({0.2f, -0.1f});
    ExpectValue(*stick, {0.2f, -0.1f});
}

// A replay reads what the recorded run read, and a stick shown part way through a frame reads
// its held keys at once: so the shown value is recorded, and a recorded one is kept while hidden.
TEST_F(VirtualStickTest, ShownValueIsWhatAHiddenStickReadsOnceShownAndReplaysSo) {
    stick->gameObject().SetActive(false);
    stick->FeedKey(StickKey::W, true);
    ExpectValue(*stick, {0, 0});
    EXPECT_EQ(stick->ShownValue(), glm::vec2(0, 1));
    stick->gameObject().SetActive(true);
    EXPECT_EQ(stick->Value(), glm::vec2(0, 1));
    stick->Reset();

    // Hidden, a drag or scripted input is gone: nothing of them is read once shown.
    Drag({200, 500}, {300, 500});
    stick->SetInput({0, -1});
    stick->gameObject().SetActive(false);
    EXPECT_EQ(stick->ShownValue(), glm::vec2(0));
    stick->gameObject().SetActive(true);
    stick->FeedPointer(false, {300, 500});

    const glm::vec2 reading{0.70710677f, -0.70710677f};
    stick->gameObject().SetActive(false);
    stick->SetRecorded(reading);
    ExpectValue(*stick, {0, 0});
    stick->gameObject().SetActive(true);
    EXPECT_EQ(stick->Value(), reading) << "played back exactly";
    stick->Reset();
    EXPECT_EQ(stick->Value(), glm::vec2(0));
    stick->SetRecorded({std::nanf(""), 0});
    EXPECT_EQ(stick->Value(), glm::vec2(0));
}

}  // namespace
}  // namespace engine
