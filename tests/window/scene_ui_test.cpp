/*
 * Draws a scene's UI over a black frame in a hidden window and judges it by the brightness of the
 * pixels read back. Each test builds its objects, then Frame() clears, draws the UI between the
 * pass's begin and end, takes a picture and swaps. On black, a white fill's brightness is its
 * opacity, and LitSpan turns one pixel row into the left and right edge of what was drawn. Pointer
 * input is fed by hand, with a scene frame run before the event system is asked what is pressed.
 */
#include "engine/render/scene_ui.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/camera.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/virtual_stick.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_pass.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"
#include "frame_capture.h"

namespace engine {
namespace {

using fixtures::Image;

constexpr glm::vec4 White{1.0f};

class SceneUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = fixtures::OpenHiddenWindow();
        // Fatal here means the test body is skipped, so nothing below runs on a null window.
        ASSERT_NE(window, nullptr) << "no display: run the window tests under scripts/with-display";
        renderer = std::make_unique<Renderer>(*window);
        ui = std::make_unique<UiPass>(*window);
        background.clearColour = glm::vec3(0.0f);
    }

    // A screen element hanging from the top left of the screen.
    GameObject& Element(const std::string& name, glm::vec2 topLeft, glm::vec2 size,
                        Transform* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent);
        RectLayout& layout = o.AddComponent<RectLayout>();
        // With anchor and pivot both at zero, the offset runs from the parent's top left corner to
        // the element's own. A child at offset (0, 0) with its parent's size therefore covers the
        // parent exactly.
        layout.anchor = layout.pivot = glm::vec2(0.0f);
        layout.offset = topLeft;
        layout.size = size;
        return o;
    }

    FillImage& WhiteFill(GameObject& o) {
        FillImage& fill = o.AddComponent<FillImage>();
        fill.colour = White;
        return fill;
    }

    // The scene's UI over a black frame, read back.
    Image Frame() {
        // The background goes first, as drawing it clears the frame. The picture is taken before
        // Swap, after which the drawn buffer's content can no longer be relied on.
        renderer->Draw(background);
        ui->BeginFrame(1.0f / 60.0f);
        sceneUi.Draw(scene, *ui, window->PixelScale());
        ui->EndFrame();
        const std::string path = fixtures::TempPng("scene_ui");
        EXPECT_TRUE(renderer->Screenshot(path));
        window->Swap();
        std::optional<Image> image = fixtures::LoadPng(path);
        std::filesystem::remove(path);
        return image.value_or(Image{});
    }

    static int Brightness(const Image& image, glm::ivec2 at) {
        // The mean of the three channels, rounded down: 255 for white and about 128 for white at
        // half opacity over black.
        const glm::ivec3 c = image.At(at.x, at.y);
        return (c.x + c.y + c.z) / 3;
    }

    // Left and right ends of the lit pixels on row `y`; (-1, -1) when none are lit.
    static glm::ivec2 LitSpan(const Image& image, int y) {
        glm::ivec2 span(-1);
        for (int x = 0; x < image.width; ++x)
            if (Brightness(image, {x, y}) > 100) {
                // The left end is set once while the right end moves on with each lit pixel, so
                // dark gaps between letters do not end the span.
                if (span.x < 0) span.x = x;
                span.y = x;
            }
        return span;
    }

    // Destruction runs from the bottom up: the scene goes first, and the window outlives the
    // renderer and UI pass made from it.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiPass> ui;
    DrawList background;
    SceneUi sceneUi;
    Scene scene;
};

TEST_F(SceneUiTest, FillsTakeTheirRectAndTheOpacityOfEveryGroupAbove) {
    struct Case {
        const char* name;
        float outer, inner;  // group alphas; negative: no group
        int brightness;
    };
    // Expected brightness is 255 times the product of the alphas: 0.5 x 0.5 x 255 is 63.75, hence
    // 64. A group at 0 blanks the fill even under a parent at 1.
    const Case cases[] = {{"no group", -1, -1, 255},
                          {"half", 0.5f, -1, 128},
                          {"half of half", 0.5f, 0.5f, 64},
                          {"faded out", 1, 0, 0}};
    int column = 0;
    {
        // The handle from Build() lives until the block closes, so building is over before the
        // frame is drawn.
        auto build = scene.Build();
        for (const Case& c : cases) {
            // Columns are 100 wide and start 130 apart. The third starts at x = 280 and is sampled
            // at its centre, 330. The outer object gets no fill, so just the inner one is seen.
            GameObject& outer =
                Element(c.name, {20.0f + 130.0f * static_cast<float>(column++), 100.0f}, {100, 100});
            if (c.outer >= 0) outer.AddComponent<PanelGroup>().alpha = c.outer;
            GameObject& inner = Element("Fill", {0, 0}, {100, 100}, &outer.transform());
            if (c.inner >= 0) inner.AddComponent<PanelGroup>().alpha = c.inner;
            WhiteFill(inner);
        }
        WhiteFill(Element("Disabled", {20, 300}, {100, 100})).SetEnabled(false);
    }
    const Image image = Frame();
    column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Brightness(image, {70 + 130 * column++, 150}), c.brightness, 6);
    }
    EXPECT_EQ(Brightness(image, {70, 350}), 0) << "a disabled fill draws nothing";
    // The columns end at y = 200 and the disabled fill starts at 300, so this pixel lies in the
    // gap between them.
    EXPECT_EQ(Brightness(image, {70, 230}), 0) << "nothing below the rects";
}

TEST_F(SceneUiTest, LabelsAlignInsideTheirRect) {
    const std::pair<TextAlignment, const char*> cases[] = {
        {TextAlignment::Left, "left"}, {TextAlignment::Centre, "centre"}, {TextAlignment::Right, "right"}};
    Label* label = nullptr;
    {
        auto build = scene.Build();
        // The rect runs from x = 100 to 440 with its centre at 270, and row 440 is its vertical
        // middle. Those are the numbers the three alignments are checked against.
        label = &Element("Caption", {100, 400}, {340, 80}).AddComponent<Label>();
        label->text = "IIII";
        label->fontSize = 40;
    }
    for (const auto& [alignment, name] : cases) {
        SCOPED_TRACE(name);
        label->alignment = alignment;
        const glm::ivec2 span = LitSpan(Frame(), 440);
        // Without this stop, a missing text would be compared as a span at -1.
        ASSERT_GE(span.x, 0) << "the text is drawn across the rect's middle";
        switch (alignment) {
            case TextAlignment::Left:
                // The slack of 8 pixels allows for the space a glyph leaves beside its stroke.
                EXPECT_NEAR(span.x, 100, 8);
                break;
            case TextAlignment::Centre:
                EXPECT_NEAR(0.5f * static_cast<float>(span.x + span.y), 270.0f, 4.0f);
                break;
            case TextAlignment::Right:
                EXPECT_NEAR(span.y, 440, 8);
                break;
        }
    }
}

TEST_F(SceneUiTest, WorldFillsStandWhereTheMainCameraSeesThemAtTheirSize) {
    FillImage* fill = nullptr;
    Camera* camera = nullptr;
    {
        auto build = scene.Build();
        GameObject& eye = scene.CreateObject("Eye");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera = &eye.AddComponent<Camera>();
        // Set by hand to the window's shape, since no scene renderer runs in this fixture to do
        // it.
        camera->aspect = 540.0f / 960.0f;
        GameObject& marker = scene.CreateObject("Marker");
        fill = &WhiteFill(marker);
        fill->worldSpace = true;
        fill->worldSize = {2.0f, 2.0f};
    }
    const Image image = Frame();
    // World size over the view's height at that distance, times the window's height. If the view
    // were 10 units high there, 2 units would take 192 pixels.
    const float expected = 2.0f / camera->ViewHeightAt(10.0f) * 960.0f;
    const glm::ivec2 across = LitSpan(image, 480);
    EXPECT_NEAR(0.5f * static_cast<float>(across.x + across.y), 270.0f, 2.0f);
    // Both ends are lit pixels, hence the + 1: from 174 to 365 is 192 pixels.
    EXPECT_NEAR(static_cast<float>(across.y - across.x + 1), expected, 3.0f);

    // As far behind the camera as it stood in front, so its size alone would not hide it; the side
    // of the camera has to decide.
    fill->transform().SetPosition({0.0f, 0.0f, -20.0f});
    EXPECT_EQ(LitSpan(Frame(), 480), glm::ivec2(-1)) << "behind the camera: nothing";
}

TEST_F(SceneUiTest, StickShowsWhileDraggedAndAPressedButtonDarkens) {
    VirtualStick* stick = nullptr;
    {
        auto build = scene.Build();
        stick = &scene.CreateObject("Stick").AddComponent<VirtualStick>();
        GameObject& button = Element("Buy", {170, 800}, {200, 100});
        WhiteFill(button);
        button.AddComponent<Button>();
    }
    scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(LitSpan(Frame(), 300), glm::ivec2(-1)) << "an idle stick is hidden";

    // The first call starts the press and the second drags it 60 pixels to the right.
    stick->FeedPointer(true, {200.0f, 300.0f});
    stick->FeedPointer(true, {260.0f, 300.0f});
    Image dragged = Frame();
    EXPECT_GT(Brightness(dragged, {260, 300}), 200) << "the knob under the finger";
    // Sampled to the left of the press, away from the knob. The two bounds together ask for a
    // translucent base: visible, but well short of white.
    const int ring = Brightness(dragged, {200 - 70, 300});
    EXPECT_GT(ring, 20) << "the stick's base around where the press began";
    EXPECT_LT(ring, 200);
    stick->FeedPointer(false, {260.0f, 300.0f});

    // Brightness before the press, at the button's centre; the pressed look is checked against
    // this and not against a fixed value.
    const int idle = Brightness(Frame(), {270, 850});
    EventSystem::Of(scene).FeedPointer(true, {270.0f, 850.0f});
    scene.Frame(1.0f / 60.0f);
    // Makes sure the darkening below is measured on a button that really holds the press.
    ASSERT_NE(EventSystem::Of(scene).Pressed(), nullptr);
    EXPECT_LT(Brightness(Frame(), {270, 850}), idle - 20);
}

}  // namespace
}  // namespace engine
