#include "engine/render/ui_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "frame_capture.h"

namespace engine {
namespace {

using fixtures::Image;

using fixtures::Blue;
using fixtures::Red;
using fixtures::White;

class UiPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = fixtures::OpenHiddenWindow();
        // A fatal failure here leaves SetUp before the window is dereferenced, and GoogleTest then
        // skips the test body.
        ASSERT_NE(window, nullptr) << "no display: run the window tests under scripts/with-display";
        renderer = std::make_unique<Renderer>(*window);
        // Black matters to the checks: LitBounds treats anything brighter as drawn, and the
        // opacity test reads blended white directly as a share of 255.
        background.clearColour = glm::vec3(0.0f);
    }

    // One frame of UI over a black background, read back.
    Image Frame(UiPass& ui, const std::function<void()>& draw) {
        // The background goes first so that the UI lands on top of it, and the capture waits for
        // EndFrame so that the whole UI pass has been submitted.
        renderer->Draw(background);
        ui.BeginFrame(1.0f / 60.0f);
        draw();
        ui.EndFrame();
        const std::string path = fixtures::TempPng("ui");
        // Frame returns a value, so the fatal ASSERT macros cannot be used here. A failed capture
        // is recorded, and an image that cannot be loaded comes back as a default Image.
        EXPECT_TRUE(renderer->Screenshot(path));
        window->Swap();
        std::optional<Image> image = fixtures::LoadPng(path);
        std::filesystem::remove(path);
        return image.value_or(Image{});
    }

    // Bounding box of the pixels that are not black.
    static std::pair<glm::ivec2, glm::ivec2> LitBounds(const Image& image) {
        // The corners start inverted, so the first lit pixel sets both. If nothing is lit, hi
        // stays at -1 and hi minus lo is negative for a non-empty image, which fails a
        // minimum-width check.
        glm::ivec2 lo(image.width, image.height), hi(-1);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const glm::ivec3 c = image.At(x, y);
                // The channel sum must exceed 60, so a faint (20, 20, 20) still counts as
                // background.
                if (c.x + c.y + c.z > 60) {
                    lo = glm::min(lo, glm::ivec2(x, y));
                    hi = glm::max(hi, glm::ivec2(x, y));
                }
            }
        return {lo, hi};
    }

    // Sends press and release back to back with no frame between them. The one event is reused
    // with only its type changed, so both halves share position and button.
    void Tap(UiPass& ui, WindowEventType down, WindowEventType up, glm::vec2 at) {
        WindowEvent press;
        press.type = down;
        press.mouseButton = MouseButton::Left;
        press.position = at;
        ui.HandleEvent(press);
        press.type = up;
        ui.HandleEvent(press);
    }

    // Members are destroyed in reverse order, so the renderer, which was built on the window, goes
    // before it.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    DrawList background;
};

TEST_F(UiPassTest, MissingFontFallsBackToTheBuiltInOne) {
    // The capture has to exist before the pass is constructed, since the font is loaded, and its
    // failure logged, during construction.
    Log::Capture log;
    UiPass ui(*window, "/no/such/folder/Font.ttf");
    EXPECT_FALSE(ui.FontLoaded());
    EXPECT_TRUE(log.Contains("/no/such/folder/Font.ttf"));
    const Image image = Frame(ui, [&] {
        ui.Text("$120", {270.0f, 480.0f}, {40.0f, White, Anchor::Centre, false});
    });
    const auto [lo, hi] = LitBounds(image);
    EXPECT_GT(hi.x - lo.x, 40) << "the fallback font still draws";
}

TEST_F(UiPassTest, LoadsTheGameFont) {
    UiPass ui(*window);
    // Compared with the file's presence rather than with true, so the test also holds on a
    // checkout that lacks the font.
    EXPECT_EQ(ui.FontLoaded(), std::filesystem::exists(UiPass::DefaultFontPath));
}

// The atlas's pixels live on in its texture: the memory copy goes once that is made, and text
// still draws in the frames after.
TEST_F(UiPassTest, TheFontsPixelsAreLetGoOnceUploaded) {
    UiPass ui(*window);
    const auto text = [&] { ui.Text("$120", {270.0f, 480.0f}, {40.0f, White, Anchor::Centre, false}); };
    const Image first = Frame(ui, text);
    EXPECT_FALSE(ui.KeepsFontPixels());
    const Image second = Frame(ui, text);
    const auto [lo, hi] = LitBounds(second);
    EXPECT_GT(hi.x - lo.x, 40);
    EXPECT_EQ(LitBounds(first), LitBounds(second));
}

TEST_F(UiPassTest, TextSitsOnItsAnchor) {
    UiPass ui(*window);
    const glm::vec2 at{270.0f, 480.0f};
    const glm::vec2 extent = ui.MeasureText("BREAD", 48.0f);
    // Guards the cases below: with a tiny extent the expected centres would nearly coincide and
    // the tolerances could not tell the anchors apart.
    ASSERT_GT(extent.x, 60.0f);
    struct Case {
        Anchor anchor;
        glm::vec2 expectedCentre;  // of the text's box
    };
    const Case cases[] = {
        {Anchor::Centre, at},
        {Anchor::TopLeft, at + 0.5f * extent},
        {Anchor::BottomRight, at - 0.5f * extent},
        {Anchor::Left, at + glm::vec2(0.5f * extent.x, 0.0f)},
    };
    for (const Case& c : cases) {
        const Image image = Frame(ui, [&] { ui.Text("BREAD", at, {48.0f, White, c.anchor, false}); });
        const auto [lo, hi] = LitBounds(image);
        const glm::vec2 centre = 0.5f * glm::vec2(lo + hi);
        // Glyph ink sits inside the line box, so only the box's middle is compared, loosely.
        EXPECT_NEAR(centre.x, c.expectedCentre.x, 6.0f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(centre.y, c.expectedCentre.y, 8.0f) << static_cast<int>(c.anchor);
    }
}

// World-space UI never lands on the HUD or half off the screen; the screen's own UI is not held
// to that. What was left out is neither drawn nor recorded.
TEST_F(UiPassTest, WorldShapesOverTheHudOrOffTheScreenAreLeftOut) {
    UiPass ui(*window);
    ui.RecordSubmissions(true);
    const UiRect hud{{100.0f, 100.0f}, {200.0f, 100.0f}};
    auto red = [](glm::ivec3 c) { return c.x > 120 && c.y < 60 && c.z < 60; };
    auto count = [](const Image& image, glm::ivec2 lo, glm::ivec2 hi, auto test) {
        int n = 0;
        for (int y = lo.y; y < hi.y; ++y)
            for (int x = lo.x; x < hi.x; ++x) n += test(image.At(x, y));
        return n;
    };
    const glm::vec2 square[] = {{250.0f, 180.0f}, {330.0f, 180.0f}, {330.0f, 260.0f}, {250.0f, 260.0f}};
    const Image image = Frame(ui, [&] {
        ui.KeepClear(hud);
        ui.SetLayer(UiLayer::World);
        ui.SetOwner("under");
        ui.Text("MAX", {200.0f, 150.0f}, {40.0f, Red, Anchor::Centre, false});
        ui.SetOwner("corner");
        ui.Polygon(square, Red);  // only its corner reaches under the HUD
        ui.SetOwner("edge");
        ui.Text("TRAYS", {535.0f, 500.0f}, {40.0f, Red, Anchor::Centre, false});
        ui.SetOwner("clear");
        ui.Text("MAX", {270.0f, 700.0f}, {40.0f, Red, Anchor::Centre, false});
        ui.SetLayer(UiLayer::Screen);
        ui.SetOwner("hud");
        ui.Text("$9", {150.0f, 150.0f}, {40.0f, White, Anchor::Centre, false});
    });
    EXPECT_EQ(count(image, {100, 100}, {340, 270}, red), 0) << "nothing red on or by the HUD";
    EXPECT_EQ(count(image, {440, 450}, {540, 550}, red), 0) << "the label cut by the edge";
    EXPECT_GT(count(image, {200, 670}, {340, 730}, red), 50) << "the label in the clear";
    EXPECT_GT(count(image, {100, 100}, {300, 200}, [](glm::ivec3 c) { return c.x > 200 && c.y > 200; }), 20)
        << "the HUD's own text";

    std::vector<std::string> recorded;
    for (const UiSubmission& s : ui.Submissions()) recorded.emplace_back(s.owner);
    EXPECT_EQ(recorded, (std::vector<std::string>{"clear", "hud"}));
    EXPECT_EQ(ui.Submissions()[0].layer, UiLayer::World);
    EXPECT_EQ(ui.Submissions()[0].shape, UiShape::Text);
}

TEST_F(UiPassTest, FillsShowTheirShare) {
    UiPass ui(*window);
    // Spans x 70 to 470 and y 280 to 680, centred on (270, 480). Half horizontally ends at x 270,
    // so 170 is filled and 370 is not; a quarter vertically rises from the bottom edge to y 580,
    // so 640 is filled and 400 is not.
    const UiRect box{{70.0f, 280.0f}, {400.0f, 400.0f}};
    struct Case {
        FillMethod method;
        float amount;
        glm::vec2 filledSpot, emptySpot;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0.5f, {170.0f, 480.0f}, {370.0f, 480.0f}},
        {FillMethod::Vertical, 0.25f, {270.0f, 640.0f}, {270.0f, 400.0f}},
        {FillMethod::Radial, 0.25f, {370.0f, 380.0f}, {170.0f, 580.0f}},  // clockwise from twelve
        {FillMethod::Radial, 0.75f, {170.0f, 580.0f}, {170.0f, 380.0f}},
        {FillMethod::Horizontal, 1.5f, {460.0f, 480.0f}, {-1.0f, -1.0f}},  // clamped to full
    };
    for (const Case& c : cases) {
        const Image image = Frame(ui, [&] { ui.Fill(box, c.amount, Blue, Red, c.method, 0.0f); });
        const glm::ivec3 filled = image.At(c.filledSpot);
        EXPECT_GT(filled.x, 200) << static_cast<int>(c.method) << " " << c.amount;
        EXPECT_LT(filled.z, 50);
        // A negative x marks a case with no empty part to sample, as when 1.5 fills the whole box.
        if (c.emptySpot.x < 0.0f) continue;
        const glm::ivec3 empty = image.At(c.emptySpot);
        EXPECT_GT(empty.z, 200) << static_cast<int>(c.method) << " " << c.amount;
        EXPECT_LT(empty.x, 50);
    }
}

TEST_F(UiPassTest, PanelOpacitiesMultiplyAndUnwind) {
    UiPass ui(*window);
    const Image image = Frame(ui, [&] {
        // Nested opacities multiply: 0.5 times 0.5 leaves white at about 64, one pop brings it
        // back to about 128, and the second to 255. The samples are the panel centres.
        ui.PushOpacity(0.5f);
        ui.PushOpacity(0.5f);
        ui.Panel({{20.0f, 20.0f}, {100.0f, 100.0f}}, White, 0.0f);
        ui.PopOpacity();
        ui.Panel({{220.0f, 20.0f}, {100.0f, 100.0f}}, White, 0.0f);
        ui.PopOpacity();
        ui.Panel({{420.0f, 20.0f}, {100.0f, 100.0f}}, White, 0.0f);
        ui.PushOpacity(0.0f);
        ui.Panel({{20.0f, 220.0f}, {100.0f, 100.0f}}, White, 0.0f);
        ui.PopOpacity();
    });
    EXPECT_NEAR(image.At(70, 70).x, 64, 6);
    EXPECT_NEAR(image.At(270, 70).x, 128, 6);
    EXPECT_NEAR(image.At(470, 70).x, 255, 2);
    EXPECT_EQ(image.At(70, 270).x, 0) << "a hidden group draws nothing";
}

// A button reports one click when the pointer is released over it, by mouse or by touch, even
// when press and release fall between two frames.
TEST_F(UiPassTest, ButtonClicksOnceOnRelease) {
    UiPass ui(*window);
    const UiRect rect{{170.0f, 700.0f}, {200.0f, 80.0f}};
    const glm::vec2 inside = rect.position + 0.5f * rect.size;
    int clicks = 0;
    auto frame = [&] {
        // The image is discarded; the frame runs only so that Button is evaluated once and its
        // result added to the count.
        Frame(ui, [&] { clicks += ui.Button("upgrade", rect, "UPGRADE", {0.3f, 0.75f, 0.3f, 1.0f}); });
    };

    struct Case {
        const char* how;
        WindowEventType down, up;
        glm::vec2 at;
        int expected;
    };
    const Case cases[] = {
        {"mouse inside", WindowEventType::MouseDown, WindowEventType::MouseUp, inside, 1},
        {"touch inside", WindowEventType::TouchDown, WindowEventType::TouchUp, inside, 1},
        {"mouse outside", WindowEventType::MouseDown, WindowEventType::MouseUp, {20.0f, 20.0f}, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        // The button is drawn once before the tap, so the pass has already seen it when the events
        // arrive. The three frames afterwards would expose a click that is repeated or arrives
        // late.
        frame();
        Tap(ui, c.down, c.up, c.at);
        frame();
        frame();
        frame();
        EXPECT_EQ(clicks, c.expected) << c.how;
    }

    // Held down, nothing yet; the click comes with the release.
    clicks = 0;
    WindowEvent press;
    press.type = WindowEventType::MouseDown;
    press.mouseButton = MouseButton::Left;
    press.position = inside;
    ui.HandleEvent(press);
    frame();
    frame();
    EXPECT_EQ(clicks, 0);
    // While the press is held over the button, the pass claims the pointer even though no click
    // has been reported.
    EXPECT_TRUE(ui.WantsPointer());
    press.type = WindowEventType::MouseUp;
    ui.HandleEvent(press);
    frame();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine
