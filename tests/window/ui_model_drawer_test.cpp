#include "engine/render/ui_model_drawer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <glm/geometric.hpp>
#include <memory>
#include <string>

#include "allocation_counter.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/fx/particle_effect.h"
#include "engine/input/virtual_stick.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window_platform.h"
#include "engine/ui/ui_types.h"
#include "frame_capture.h"

namespace engine {
namespace {

using fixtures::Image;

using fixtures::Blue;
using fixtures::Red;
using fixtures::White;
// Green stands far above red here (178 levels), so the tests can recognise this face by green
// minus red even when it is shaded.
constexpr glm::vec4 Green{0.1f, 0.8f, 0.2f, 1.0f};

// Counts the clicks a button's binding delivers.
class ClickCounter : public Component {
public:
    int clicks = 0;
    void Count() { ++clicks; }
    // Publishes Count under the name a ButtonCall gives as its operation; the two strings have to
    // agree.
    static void Describe(TypeBuilder<ClickCounter>& t) { t.Operation("Count", &ClickCounter::Count); }
};

// Where two frames differ: the ink an element adds over what lies beneath.
struct Ink {
    int count = 0;
    // The bounds start inside out so that the first pixel sets both. With no pixels they keep
    // these values, so check count before using them.
    glm::vec2 lo{1e9f}, hi{-1e9f}, centre{0.0f};
    // Both bounds are pixels that belong to the ink, hence the + 1: from 10 to 19 is 10 wide.
    glm::vec2 Size() const { return hi - lo + glm::vec2(1.0f); }
    // The middle of the bounds, where centre is the mean of the pixels. They differ for lopsided
    // shapes such as a quarter of a ring.
    glm::vec2 Middle() const { return 0.5f * (lo + hi); }
};

// The pixels of a frame for which `wanted(x, y)` holds, with their bounds and centre.
template <class Wanted>
Ink Collect(int width, int height, Wanted wanted) {
    Ink ink;
    glm::vec2 sum(0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Asks once per pixel, row by row; the callers' conditions differ, but bounds and
            // centre are worked out the same way for both.
            if (!wanted(x, y)) continue;
            ++ink.count;
            const glm::vec2 p(static_cast<float>(x), static_cast<float>(y));
            ink.lo = glm::min(ink.lo, p);
            ink.hi = glm::max(ink.hi, p);
            sum += p;
        }
    // Guards the division; with nothing found, the centre stays at (0, 0).
    if (ink.count > 0) ink.centre = sum / static_cast<float>(ink.count);
    return ink;
}

Ink Difference(const Image& a, const Image& b) {
    // An image that failed to load is empty and ends up here as a test failure, before pixels are
    // read outside it.
    if (a.width != b.width || a.height != b.height) {
        ADD_FAILURE() << "frames of different sizes";
        return Ink{};
    }
    return Collect(a.width, a.height, [&](int x, int y) {
        // The channel differences are added up before the threshold: (20, 20, 20) gives 60 and is
        // ignored, while 61 in a single channel counts. Small rounding differences between frames
        // thus leave no ink.
        const glm::ivec3 d = glm::abs(a.At(x, y) - b.At(x, y));
        return d.x + d.y + d.z > 60;
    });
}

// Pixels within `tolerance` of a colour in every channel, with their centre.
Ink Matching(const Image& image, glm::vec4 colour, int tolerance = 40) {
    // Alpha is dropped and the channels are cut to whole levels: 0.82 becomes 209.
    const glm::ivec3 target(glm::vec3(colour) * 255.0f);
    return Collect(image.width, image.height, [&](int x, int y) {
        // Each channel has to be close by itself, unlike Difference, which adds them up.
        const glm::ivec3 d = glm::abs(image.At(x, y) - target);
        return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
    });
}

class UiModelDrawerTest : public ::testing::Test {
protected:
    // Runs before each test in the same process, so both registrations have to bear being
    // repeated.
    void SetUp() override {
        RegisterUiTypes();
        // The name under which button bindings find the component; the click test spells it the
        // same way.
        TypeRegistry::Get().Register<ClickCounter>("UiDrawClickCounter");
    }

    // The game's window assembly, and a little scene: a camera behind and above a cube, and a
    // screen canvas.
    void Open(glm::ivec2 size = {540, 960}) {
        // On a second call, the old window is closed before the new one opens.
        platform.reset();
        WindowPlatformOptions options;
        options.window.size = size;
        options.window.hidden = true;
        platform = WindowPlatform::Open(options);
        ASSERT_NE(platform, nullptr) << "no display: run the window tests under scripts/with-display";
        // Layout rects and the UI scale are worked out from this size, so it has to follow the
        // window that was just opened.
        Screen::Of(scene).SetSize(platform->DrawableSize());
        // The camera pointer also tells whether the scene has been built. A later call changes the
        // window and keeps the scene, so objects are not made twice.
        if (camera != nullptr) return;

        auto build = scene.Build();
        GameObject& eye = scene.CreateObject("Camera");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition({0.0f, 6.0f, -10.0f});
        // From (0, 6, -10) towards the cube's centre: the direction is (0, -5.5, 10).
        eye.transform().SetForward(glm::vec3(0.0f, 0.5f, 0.0f) - eye.transform().Position());
        camera = &eye.AddComponent<Camera>();
        camera->fieldOfView = 40.0f;
        GameObject& cube = scene.CreateObject("Cube");
        cube.transform().SetPosition({0.0f, 0.5f, 0.0f});
        MeshRenderer& mesh = cube.AddComponent<MeshRenderer>();
        mesh.mesh = MeshKind::RoundedBox;
        mesh.colour = {0.24f, 0.64f, 0.68f, 1.0f};
        // A bare object without a layout; elements given no parent hang from it.
        canvas = &scene.CreateObject("Canvas");
    }

    GameObject& Element(const std::string& name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 offset,
                        glm::vec2 size, GameObject* parent = nullptr) {
        auto build = scene.Build();
        // Anchor is a point of the parent and pivot a point of the element, both as fractions; the
        // offset leads from one to the other, with y growing downwards. Anchor and pivot (1, 1)
        // with offset (-20, -30) leave gaps of 20 on the right and 30 below. Without a parent, the
        // canvas is used.
        GameObject& object = scene.CreateObject(name, &(parent ? parent : canvas)->transform());
        RectLayout& layout = object.AddComponent<RectLayout>();
        layout.anchor = anchor;
        layout.pivot = pivot;
        layout.offset = offset;
        layout.size = size;
        return object;
    }

    // The text may start empty, which lets InkOf take a picture without it before the test fills
    // it in.
    Label& AddLabel(GameObject& object, std::string text, float fontSize, glm::vec4 colour = White) {
        auto build = scene.Build();
        Label& label = object.AddComponent<Label>();
        label.text = std::move(text);
        label.fontSize = fontSize;
        label.colour = colour;
        return label;
    }

    // A back colour with zero alpha leaves the unfilled part out. The amount goes through
    // SetFillAmount, after colours and shape are set.
    FillImage& AddFill(GameObject& object, glm::vec4 colour, glm::vec4 back,
                       FillShape shape = FillShape::Horizontal, float amount = 1.0f) {
        auto build = scene.Build();
        FillImage& fill = object.AddComponent<FillImage>();
        fill.colour = colour;
        fill.backColour = back;
        fill.shape = shape;
        fill.SetFillAmount(amount);
        return fill;
    }

    // An object in the world facing the camera, so what lies in its XY plane is seen face on.
    GameObject& WorldObject(const std::string& name, glm::vec3 position) {
        auto build = scene.Build();
        GameObject& object = scene.CreateObject(name);
        object.transform().SetPosition(position);
        // Taking over the camera's rotation makes the object's XY plane parallel to the image, so
        // sizes in the world are not foreshortened.
        object.transform().SetRotation(camera->transform().Rotation());
        return object;
    }

    // Draws without presenting, so a test can count allocations in the drawing alone.
    void DrawFrame() { platform->Draw(scene, 1.0f / 60.0f, nullptr); }

    Image Shot() {
        DrawFrame();
        const std::string path = fixtures::TempPng("uidraw");
        // The picture is taken before Present hands the frame over.
        EXPECT_TRUE(platform->Screenshot(path));
        platform->Present();
        std::optional<Image> image = fixtures::LoadPng(path);
        std::remove(path.c_str());
        return image.value_or(Image{});
    }

    // The ink `change` adds to the frame, undone afterwards by `undo`.
    Ink InkOf(const std::function<void()>& change, const std::function<void()>& undo) {
        // The scene is not stepped between the two pictures, so what differs comes from the
        // change. The undo runs once both are taken and may even destroy the object, because the
        // comparison needs just the images.
        const Image before = Shot();
        change();
        const Image after = Shot();
        undo();
        return Difference(before, after);
    }

    glm::vec2 Projected(glm::vec3 world) const {
        // Projects with the scene renderer's current frame list, so the tests ask after a frame
        // has been drawn.
        return fixtures::Project(platform->GetSceneRenderer().Frame(), world, platform->DrawableSize());
    }

    // The platform is declared last and so is destroyed first, while the scene it drew still
    // exists. The two raw pointers refer to objects owned by the scene.
    Scene scene;
    Camera* camera = nullptr;
    GameObject* canvas = nullptr;
    std::unique_ptr<WindowPlatform> platform;
};

// Screen labels follow their anchors into any window shape: a title hanging from the top
// centre and a right-aligned label in the bottom right corner.
TEST_F(UiModelDrawerTest, ScreenLabelsSitOnTheirAnchorsInPortraitAndLandscape) {
    // The second round opens another window over the same scene; the cases have removed their
    // elements by then.
    for (const glm::ivec2 size : {glm::ivec2(540, 960), glm::ivec2(1280, 720)}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        Open(size);
        struct Case {
            const char* name;
            glm::vec2 anchor, pivot, offset, size;
            TextAlignment alignment;
        };
        const Case cases[] = {
            {"Title", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 40.0f}, {320.0f, 80.0f}, TextAlignment::Centre},
            {"Corner", {1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -30.0f}, {260.0f, 70.0f}, TextAlignment::Right},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            GameObject& object = Element(c.name, c.anchor, c.pivot, c.offset, c.size);
            // Starts empty, so the text itself is the change that InkOf measures.
            Label& label = AddLabel(object, "", 48.0f);
            label.alignment = c.alignment;
            // Copied now, because the undo below destroys the object together with its layout.
            const ScreenRect rect = object.GetComponent<RectLayout>()->Rect();
            const Ink ink = InkOf([&] { label.text = "CASH 120"; }, [&] { scene.DestroyImmediate(object); });
            // Stops before the bounds of an empty ink are compared.
            ASSERT_GT(ink.count, 200);
            EXPECT_GE(ink.lo.x, rect.min.x - 2.0f);
            EXPECT_LE(ink.hi.x, rect.Max().x + 2.0f);
            EXPECT_GE(ink.lo.y, rect.min.y);
            EXPECT_LE(ink.hi.y, rect.Max().y);
            // Text rarely fills its line evenly above and below, so the middle may be off by 15
            // percent of the rect's height.
            EXPECT_NEAR(ink.Middle().y, rect.Centre().y, 0.15f * rect.size.y) << "centred vertically";
            if (c.alignment == TextAlignment::Centre) {
                EXPECT_NEAR(ink.Middle().x, rect.Centre().x, 4.0f);
            }
            if (c.alignment == TextAlignment::Right) {
                EXPECT_NEAR(ink.hi.x, rect.Max().x, 6.0f);
            }
            // Text scales with the screen: capitals fill about three quarters of the line.
            EXPECT_NEAR(ink.Size().y, 0.75f * 48.0f * Screen::Of(scene).Scale(), 0.2f * 48.0f);
        }
    }
}

// The HUD's caption stands on a plate of its own that comes and goes with its text, and while it
// shows, a price in the world that would be drawn under it is left out.
TEST_F(UiModelDrawerTest, ACaptionsPlateComesWithItsTextAndKeepsWorldLabelsOffIt) {
    Open();
    GameObject& price = WorldObject("Price", {0.0f, 1.6f, 0.0f});
    Label& priceLabel = AddLabel(price, "MAX", 0.6f, Red);
    priceLabel.worldSpace = true;
    DrawFrame();
    const glm::vec2 at = Projected({0.0f, 1.6f, 0.0f}) / Screen::Of(scene).Scale();
    GameObject& caption = Element("Caption", {0.0f, 0.0f}, {0.5f, 0.5f}, at, {400.0f, 80.0f});
    caption.GetComponent<RectLayout>()->keepWorldClear = true;
    Label& text = AddLabel(caption, "", 36.0f, {0.3f, 0.15f, 0.07f, 1.0f});
    text.plate = {1.0f, 0.96f, 0.88f, 1.0f};
    UiPass& ui = platform->GetUi();
    ui.RecordSubmissions(true);
    auto drawn = [&] {
        DrawFrame();
        std::vector<std::string> owners;
        for (const UiSubmission& s : ui.Submissions()) owners.emplace_back(s.owner);
        return owners;
    };
    EXPECT_EQ(drawn(), std::vector<std::string>{"Price"}) << "no text, no plate, nothing kept clear";
    text.text = "Build a table";
    const std::vector<std::string> withText = drawn();
    EXPECT_EQ(withText, (std::vector<std::string>{"Caption", "Caption"})) << "the plate, then its text";
    const UiSubmission& plate = ui.Submissions()[0];
    EXPECT_EQ(plate.shape, UiShape::Panel);
    const glm::vec2 extent = ui.MeasureText("Build a table", 36.0f * Screen::Of(scene).Scale());
    EXPECT_GT(plate.rect.size.x, extent.x) << "round the text";
    EXPECT_LT(plate.rect.size.x, 400.0f) << "not the whole rect";
    ui.RecordSubmissions(false);
}

// A world label stands where the renderer draws its object, sized by the view at its depth,
// and is gone behind the camera and off the screen.
TEST_F(UiModelDrawerTest, WorldLabelTracksItsObjectAndHidesBehindTheCamera) {
    Open();
    GameObject& price = WorldObject("Price", {0.0f, 1.6f, 0.0f});
    Label& label = AddLabel(price, "", 0.6f);
    label.worldSpace = true;
    auto inkAt = [&](glm::vec3 position) {
        price.transform().SetPosition(position);
        return InkOf([&] { label.text = "$50"; }, [&] { label.text.clear(); });
    };

    const Ink near = inkAt({0.0f, 1.6f, 0.0f});
    ASSERT_GT(near.count, 100);
    const glm::vec2 expected = Projected({0.0f, 1.6f, 0.0f});
    EXPECT_NEAR(near.Middle().x, expected.x, 4.0f);
    EXPECT_NEAR(near.Middle().y, expected.y, 6.0f);
    const float depth = camera->WorldToViewportPoint({0.0f, 1.6f, 0.0f}).z;
    const float lineHeight =
        0.6f / camera->ViewHeightAt(depth) * static_cast<float>(platform->DrawableSize().y);
    EXPECT_NEAR(near.Size().y, 0.75f * lineHeight, 0.2f * lineHeight);

    const Ink moved = inkAt({1.2f, 1.6f, 0.0f});
    ASSERT_GT(moved.count, 100);
    EXPECT_NEAR(moved.Middle().x, Projected({1.2f, 1.6f, 0.0f}).x, 4.0f);
    EXPECT_GT(moved.Middle().x, near.Middle().x + 40.0f) << "+x is to the camera's right";

    // Twice as deep, half as large.
    const glm::vec3 deeper = camera->transform().Position() +
                             2.0f * (glm::vec3(0.0f, 1.6f, 0.0f) - camera->transform().Position());
    const Ink far = inkAt(deeper);
    ASSERT_GT(far.count, 20);
    EXPECT_NEAR(far.Size().x / near.Size().x, 0.5f, 0.08f);
    // A least height keeps the far one as tall as the near one, where it stands.
    label.minHeight = lineHeight / Screen::Of(scene).Scale();
    const Ink held = inkAt(deeper);
    EXPECT_NEAR(held.Size().y, near.Size().y, 0.15f * near.Size().y);
    EXPECT_NEAR(held.Middle().x, Projected(deeper).x, 4.0f);
    label.minHeight = 0.0f;

    struct Hidden {
        const char* where;
        glm::vec3 position;
    };
    for (const Hidden& h : {Hidden{"behind the camera", {0.0f, 6.5f, -14.0f}},
                            Hidden{"just behind the lens", {0.0f, 6.0f, -10.05f}},
                            Hidden{"off to the side", {40.0f, 1.6f, 0.0f}}}) {
        EXPECT_EQ(inkAt(h.position).count, 0) << h.where;
    }
}

// A fill covers its share of its shape, growing from the left, from the bottom or clockwise
// from twelve o'clock, on the screen and face on in the world.
TEST_F(UiModelDrawerTest, FillsCoverTheirShare) {
    Open();
    struct Case {
        const char* what;
        bool world;
        FillShape shape;
        float amount;
        glm::vec2 side;  // where the filled part's centre lies from the shape's centre
    };
    // Signs are in image directions, with y downwards. A column filled from the bottom has its
    // centre below the middle (+1); a quarter ring from twelve o'clock lies to the right and above
    // (1, -1).
    const Case cases[] = {
        {"screen bar", false, FillShape::Horizontal, 0.25f, {-1.0f, 0.0f}},
        {"screen column", false, FillShape::Vertical, 0.75f, {0.0f, 1.0f}},
        {"screen ring", false, FillShape::Radial, 0.25f, {1.0f, -1.0f}},
        {"world bar", true, FillShape::Horizontal, 0.25f, {-1.0f, 0.0f}},
        {"world ring", true, FillShape::Radial, 0.25f, {1.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& object =
            c.world ? WorldObject("Fill", {0.0f, 3.2f, 0.0f})
                    : Element("Fill", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 200.0f}, {300.0f, 200.0f});
        FillImage& fill = AddFill(object, Red, Blue, c.shape, c.amount);
        fill.worldSpace = c.world;
        // Set for the screen cases too, where the element's layout rect gives the size.
        fill.worldSize = {2.0f, 1.4f};
        const Image image = Shot();
        // The filled part and the rest have unlike colours, so one picture yields both.
        const Ink filled = Matching(image, Red), rest = Matching(image, Blue);
        ASSERT_GT(filled.count + rest.count, 1000);
        // The share is counted in pixels over both parts, so it needs no knowledge of the size on
        // screen. A 300 by 200 bar at a quarter has 15000 of 60000.
        EXPECT_NEAR(static_cast<float>(filled.count) / static_cast<float>(filled.count + rest.count),
                    c.amount, 0.04f);
        // The middle of the whole shape, from the bounds of both parts together. For a bar 300
        // wide filled to a quarter, the filled centre is at 37.5 and the middle at 150: an offset
        // of -112.5, clearly to the left.
        const glm::vec2 whole = 0.5f * (glm::min(filled.lo, rest.lo) + glm::max(filled.hi, rest.hi));
        const glm::vec2 offset = filled.centre - whole;
        for (int axis = 0; axis < 2; ++axis) {
            if (c.side[axis] < 0.0f) {
                EXPECT_LT(offset[axis], -10.0f) << "axis " << axis;
            }
            if (c.side[axis] > 0.0f) {
                EXPECT_GT(offset[axis], 10.0f) << "axis " << axis;
            }
            // The table holds exact zeros, so comparing floats with == is sound. Zero means the
            // fill stays centred along this axis.
            if (c.side[axis] == 0.0f) {
                EXPECT_NEAR(offset[axis], 0.0f, 3.0f) << "axis " << axis;
            }
        }
        // Removed so its red and blue are not counted in the next case.
        scene.DestroyImmediate(object);
    }
}

// Panel-group opacity multiplies down the tree; a group at 0 draws nothing under it, not even
// its buttons.
TEST_F(UiModelDrawerTest, PanelOpacityMultipliesDownTheTree) {
    Open();
    // The return type is spelled out because plain deduction would return the object by value. The
    // groups get no RectLayout, and their elements still lie at canvas positions.
    auto group = [&](const std::string& name, float alpha, GameObject* parent) -> GameObject& {
        auto build = scene.Build();
        GameObject& object = scene.CreateObject(name, &(parent ? parent : canvas)->transform());
        object.AddComponent<PanelGroup>().alpha = alpha;
        return object;
    };
    GameObject& faded = group("Faded", 0.5f, nullptr);
    // Nested in the first group, so what hangs here is drawn at 0.5 x 0.5 = 0.25.
    GameObject& fainter = group("Fainter", 0.5f, &faded);
    GameObject& hidden = group("Hidden", 0.0f, nullptr);
    const glm::vec2 size{120.0f, 120.0f};
    AddFill(Element("Half", {0.0f, 0.0f}, {0.0f, 0.0f}, {40.0f, 300.0f}, size, &faded), White, {0, 0, 0, 0});
    AddFill(Element("Quarter", {0.0f, 0.0f}, {0.0f, 0.0f}, {210.0f, 300.0f}, size, &fainter), White,
            {0, 0, 0, 0});
    GameObject& gone = Element("Gone", {0.0f, 0.0f}, {0.0f, 0.0f}, {380.0f, 300.0f}, size, &hidden);
    AddFill(gone, White, {0, 0, 0, 0});
    AddLabel(gone, "BUY", 40.0f);
    {
        auto build = scene.Build();
        gone.AddComponent<Button>();
    }

    const Image drawn = Shot();
    // Switching the groups off takes out their children too, the nested group among them, and
    // leaves the picture that lay beneath.
    faded.SetActive(false);
    hidden.SetActive(false);
    const Image beneath = Shot();
    struct Spot {
        const char* name;
        glm::vec2 at;
        float alpha;
    };
    for (const Spot& s : {Spot{"Half", {100.0f, 360.0f}, 0.5f}, Spot{"Quarter", {270.0f, 360.0f}, 0.25f},
                          Spot{"Gone", {440.0f, 360.0f}, 0.0f}}) {
        const glm::ivec3 under = beneath.At(s.at);
        const glm::ivec3 over = drawn.At(s.at);
        // Blending white moves a channel from what lies beneath towards 255 by the opacity: 100 at
        // 0.25 becomes 138.75. Testing each channel against the real background works over the 3D
        // scene, which is not one flat colour.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(over[channel], under[channel] + s.alpha * (255.0f - under[channel]), 4.0f)
                << s.name << " channel " << channel;
    }
    // The region is the hidden element's whole rect, so its fill, label and button face are
    // covered by one check. Not a single pixel may change.
    EXPECT_EQ(fixtures::ChangedShare(drawn, beneath, {380, 300}, {500, 420}), 0.0)
        << "a hidden group draws nothing";
}

// The button drawn on top is the one a press lands on. While held under the pointer it looks
// pressed (its face and label sink), and drawing never clicks it: only the EventSystem does.
TEST_F(UiModelDrawerTest, ButtonsLookPressedWhileHeldAndOnlyTheEventSystemClicks) {
    Open();
    ClickCounter* counters[2];
    Button* buttons[2];
    {
        auto build = scene.Build();
        GameObject& target = scene.CreateObject("Target");
        // The counters sit on separate objects, so a click tells which button's binding was
        // followed.
        counters[0] = &target.AddComponent<ClickCounter>();
        counters[1] = &scene.CreateObject("Other").AddComponent<ClickCounter>();
    }
    const glm::vec4 faces[] = {Green, {0.98f, 0.62f, 0.18f, 1.0f}};
    for (int i = 0; i < 2; ++i) {
        // The second overlaps the first's right half and comes later, so on top.
        GameObject& object = Element(i == 0 ? "Upgrade" : "Hire", {0.5f, 1.0f}, {0.5f, 1.0f},
                                     {i == 0 ? -60.0f : 120.0f, -160.0f}, {240.0f, 90.0f});
        AddFill(object, faces[i], {0, 0, 0, 0});
        // The caption is a child of the button, which is how it can move with the face.
        AddLabel(Element("Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240.0f, 90.0f}, &object),
                 i == 0 ? "UPGRADE" : "HIRE", 36.0f);
        auto build = scene.Build();
        buttons[i] = &object.AddComponent<Button>();
        ButtonCall call;
        // A binding names its target object, then the component type and the operation as strings;
        // these match the names registered in SetUp and in Describe.
        call.target = &counters[i]->gameObject();
        call.component = "UiDrawClickCounter";
        call.operation = "Count";
        buttons[i]->onClick.push_back(call);
    }
    const ScreenRect first = buttons[0]->gameObject().GetComponent<RectLayout>()->Rect();
    const ScreenRect second = buttons[1]->gameObject().GetComponent<RectLayout>()->Rect();
    // Halfway between the second button's left edge and the first's right edge. Measured from the
    // centre line, the first spans -180 to 60 and the second 0 to 240, so the point is at 30.
    const glm::vec2 overlap{0.5f * (second.min.x + first.Max().x), first.Centre().y};
    const glm::vec2 onFirst = first.min + glm::vec2(20.0f);  // clear of its caption

    const Image idle = Shot();
    // The second face is orange, red above green, and the first is the other way round, so the
    // sign of the difference tells which one is on top.
    const glm::ivec3 atOverlap = idle.At(overlap);
    EXPECT_GT(atOverlap.x, atOverlap.y + 40) << "the later button is drawn on top";

    EventSystem& events = EventSystem::Of(scene);
    // A scene frame follows each pointer change, so the event system has acted before a test looks
    // at it.
    auto feed = [&](bool down, glm::vec2 at) {
        events.FeedPointer(down, at);
        scene.Frame(1.0f / 60.0f);
    };
    feed(true, overlap);
    EXPECT_EQ(events.Pressed(), buttons[1]) << "and takes the press";
    // Let go away from the button, so this press must not count as a click.
    feed(false, {20.0f, 20.0f});

    feed(true, onFirst);
    // The pictures below make sense just when the first button holds the press.
    ASSERT_EQ(events.Pressed(), buttons[0]);
    const Image held = Shot();
    // The face sinks into its lip: its top edge shows what lies behind, its caption moves down.
    const glm::vec2 topEdge{first.min.x + 30.0f, first.min.y + 1.0f};
    // One pixel inside the top edge while idle. The held face is read 6 pixels lower, where it has
    // sunk to, and the original spot is read again to see what it has uncovered.
    const glm::ivec3 face = idle.At(topEdge), sunk = held.At(topEdge + glm::vec2(0.0f, 6.0f));
    const glm::ivec3 uncovered = held.At(topEdge);
    // Idle green minus red is about 178, so 80 still identifies the face after dimming.
    EXPECT_GT(sunk.y - sunk.x, 80) << "the face is shifted down";
    EXPECT_LT(sunk.y, face.y - 10) << "and dimmed";
    EXPECT_LT(uncovered.y - uncovered.x, 0) << "what lies behind shows above it";
    EXPECT_GT(Difference(idle, held).count, 100);

    // Dragged off the button it no longer looks pressed; released there, nothing is clicked.
    events.FeedPointer(true, {20.0f, 20.0f});
    // No scene frame runs between the drag and this picture: the pressed look has to follow the
    // pointer's position as fed, and go back to the idle frame without a single differing pixel.
    EXPECT_EQ(Difference(idle, Shot()).count, 0);
    feed(false, {20.0f, 20.0f});

    // The UI pass sees the pointer too; however it is pressed, drawing alone clicks nothing.
    for (WindowEventType type : {WindowEventType::MouseDown, WindowEventType::MouseUp}) {
        // These events go to the UI pass alone and bypass the EventSystem. A frame is drawn after
        // each, so a click made by drawing would reach the counters.
        WindowEvent event;
        event.type = type;
        event.mouseButton = MouseButton::Left;
        event.position = onFirst;
        platform->GetUi().HandleEvent(event);
        Shot();
    }
    Shot();
    EXPECT_EQ(counters[0]->clicks + counters[1]->clicks, 0);

    // Pressed and released on the same button, in two frames.
    feed(true, onFirst);
    feed(false, onFirst);
    EXPECT_EQ(counters[0]->clicks, 1) << "the binding works: the zero above means something";
    EXPECT_EQ(counters[1]->clicks, 0);

    // A button that cannot be pressed is greyed out.
    buttons[0]->interactable = false;
    const glm::ivec3 grey = Shot().At(onFirst);
    const glm::ivec3 green = idle.At(onFirst);
    // Confirms that the sampled spot is strongly green when idle; otherwise the ratio below would
    // say little.
    EXPECT_GT(green.y - green.x, 80);
    EXPECT_LT(std::abs(grey.y - grey.x), (green.y - green.x) / 3) << "most of its colour is gone";
}

// Keys and the gamepad select a button of a modal sheet: it stands in a gold halo just around
// its face, the halo follows the selection, and the pointer's next press takes it away.
TEST_F(UiModelDrawerTest, TheButtonKeysSelectStandsInAHaloUntilThePointerIsUsed) {
    Open();
    // The halo's colour, matched with a tolerance of 30 so that other warm tones stay out.
    const glm::vec4 gold{1.0f, 0.82f, 0.25f, 1.0f};
    GameObject& sheet = Element("Sheet", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500.0f, 600.0f});
    {
        auto build = scene.Build();
        sheet.AddComponent<PanelGroup>().modal = true;
    }
    Button* buttons[2];
    for (int i = 0; i < 2; ++i) {
        GameObject& object =
            Element(i == 0 ? "First" : "Second", {0.5f, 0.0f}, {0.5f, 0.0f},
                    {0.0f, 100.0f + 220.0f * static_cast<float>(i)}, {240.0f, 96.0f}, &sheet);
        AddFill(object, Green, {0, 0, 0, 0});
        auto build = scene.Build();
        buttons[i] = &object.AddComponent<Button>();
    }
    EventSystem& events = EventSystem::Of(scene);
    // Also shows that nothing else in the picture has this colour, so later matches are the halo.
    EXPECT_EQ(Matching(Shot(), gold, 30).count, 0) << "no halo before a key";

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The first Down selects the first button, the second moves on to the next.
        ASSERT_TRUE(events.FeedCommand(UiCommand::Down));
        scene.Frame(1.0f / 60.0f);
        ASSERT_EQ(events.Selected(), &buttons[i]->gameObject());
        const ScreenRect rect = buttons[i]->gameObject().GetComponent<RectLayout>()->Rect();
        const Ink halo = Matching(Shot(), gold, 30);
        ASSERT_GT(halo.count, 500);
        // The halo reaches 6 units beyond the face, turned into pixels by the screen's scale.
        const float margin = 6.0f * Screen::Of(scene).Scale();
        EXPECT_NEAR(halo.lo.x, rect.min.x - margin, 3.0f);
        EXPECT_NEAR(halo.hi.x, rect.Max().x + margin, 3.0f);
        EXPECT_NEAR(halo.lo.y, rect.min.y - margin, 3.0f);
        EXPECT_GT(halo.hi.y, rect.Max().y + margin) << "it wraps the lip below the face too";
        // The lower edge may go further down by up to 12 percent of the height: 11.5 units for a
        // button 96 high.
        EXPECT_LT(halo.hi.y, rect.Max().y + margin + 0.12f * rect.size.y);
    }
    // A press and release on a spot outside the sheet, so no button is hit and the use of the
    // pointer alone clears the halo.
    events.FeedPointer(true, {20.0f, 20.0f});
    events.FeedPointer(false, {20.0f, 20.0f});
    scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(Matching(Shot(), gold, 30).count, 0);
}

// An object's scale (a click pulse) shrinks what it and its children draw about its pivot.
TEST_F(UiModelDrawerTest, AnObjectsScaleShrinksItsDrawingAboutItsPivot) {
    Open();
    GameObject& button = Element("Pulse", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 250.0f}, {240.0f, 100.0f});
    AddFill(button, Red, {0, 0, 0, 0});
    // Centred on the parent's top right corner, so it sticks out by half of its width and height.
    AddFill(Element("Badge", {1.0f, 0.0f}, {0.5f, 0.5f}, {0, 0}, {40.0f, 40.0f}, &button), Blue,
            {0, 0, 0, 0});
    // The badge covers a corner of the red, but the rest of the top and right edges still carries
    // the bounds to full size.
    const Ink full = Matching(Shot(), Red);
    const Ink badge = Matching(Shot(), Blue);
    // Changes the scale and not the layout: offset and size stay as they were.
    button.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    const Image shrunk = Shot();
    const Ink half = Matching(shrunk, Red), halfBadge = Matching(shrunk, Blue);
    EXPECT_NEAR(half.Size().x, 0.5f * full.Size().x, 3.0f);
    EXPECT_NEAR(half.Size().y, 0.5f * full.Size().y, 3.0f);
    // The pivot is the button's centre, so the middle must stay put while the sides come in.
    EXPECT_NEAR(half.Middle().x, full.Middle().x, 1.5f);
    EXPECT_NEAR(half.Middle().y, full.Middle().y, 1.5f);
    // The child's corner moves in towards the pivot with the parent.
    EXPECT_NEAR(halfBadge.Size().x, 0.5f * badge.Size().x, 3.0f);
    // The distance from the pivot halves as well. A badge 120 to the right of the middle comes in
    // to 60.
    EXPECT_NEAR(halfBadge.Middle().x - full.Middle().x, 0.5f * (badge.Middle().x - full.Middle().x), 2.0f);
}

// The floating stick shows only while dragged: its base where the press began, its knob at
// the drag, held to the rim.
TEST_F(UiModelDrawerTest, TheStickIsDrawnOnlyWhileDragging) {
    Open();
    VirtualStick* stick;
    {
        auto build = scene.Build();
        stick = &scene.CreateObject("Stick").AddComponent<VirtualStick>();
    }
    const Image idle = Shot();
    // Two idle frames must be equal; otherwise later differences could not be put down to the
    // stick.
    EXPECT_EQ(Difference(idle, Shot()).count, 0);

    const glm::vec2 start{270.0f, 700.0f};
    stick->FeedPointer(true, start);
    ASSERT_TRUE(stick->IsDragging());
    // Pressed but not yet moved: the knob is still in the middle, so the ink's bounds are those of
    // the base.
    const Ink base = Difference(idle, Shot());
    // Asked from the stick itself, so the checks hold whatever size it takes in this window.
    const float radius = stick->RadiusPixels();
    ASSERT_GT(base.count, 1000);
    EXPECT_NEAR(base.Middle().x, start.x, 3.0f);
    EXPECT_NEAR(base.Middle().y, start.y, 3.0f);
    EXPECT_NEAR(base.Size().x, 2.0f * radius, 0.3f * radius);

    // Dragged far to the right: the knob stops at the rim.
    stick->FeedPointer(true, start + glm::vec2(400.0f, 0.0f));
    // The pointer is now at x = 670, beyond the right edge of a window 540 wide. The knob is still
    // to be found one radius from the start.
    const Image dragged = Shot();
    const Ink knob = Matching(dragged, White, 12);  // the knob's cap, not the rim's lighter ring
    ASSERT_GT(knob.count, 50);
    // Uses the mean of the pixels, since a few stray matches could stretch the bounds but hardly
    // move the mean.
    EXPECT_NEAR(knob.centre.x, start.x + radius, 0.1f * radius);
    EXPECT_NEAR(knob.centre.y, start.y, 0.2f * radius);

    stick->FeedPointer(false, start);
    EXPECT_EQ(Difference(idle, Shot()).count, 0) << "gone on release";
}

// A played effect's particles are drawn as billboards about its projected position; once they
// have died, nothing is left. A warmed frame of the whole UI and its particles allocates nothing.
TEST_F(UiModelDrawerTest, ParticlesShowAfterPlayAndWarmFramesAllocateNothing) {
    Open();
    ParticleEffect* effect;
    {
        auto build = scene.Build();
        GameObject& spot = scene.CreateObject("Sparkles");
        spot.transform().SetPosition({1.5f, 1.2f, -2.0f});
        effect = &spot.AddComponent<ParticleEffect>();
        effect->colour = {0.2f, 0.3f, 1.0f, 1.0f};
        effect->count = 30;
        effect->size = 0.25f;
        effect->speed = 1.5f;
        effect->spread = 60.0f;
        effect->lifetime = 0.6f;
    }
    // Taken before Play, so the difference below is the particles alone.
    const Image still = Shot();
    effect->Play();
    scene.Frame(0.1f);
    const Ink sparks = Difference(still, Shot());
    ASSERT_GT(sparks.count, 100);
    const glm::vec2 at = Projected({1.5f, 1.2f, -2.0f});
    // Thrown upwards from the effect for 0.1 s at about 1.5 units a second.
    EXPECT_LT(glm::distance(sparks.centre, at), 60.0f);
    // Image y grows downwards, so rising means a smaller value.
    EXPECT_LT(sparks.centre.y, at.y) << "rising";
    EXPECT_TRUE(platform->GetSceneRenderer().Frame().billboards.empty())
        << "the caller's billboards are left as they were";

    // Brings the total to 0.7 s, past the lifetime of 0.6 s.
    scene.Frame(0.6f);
    EXPECT_EQ(Difference(still, Shot()).count, 0);

    // The whole fixture UI over a looping effect.
    effect->loop = true;
    effect->Play();
    AddLabel(Element("Title", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 40}, {320, 80}), "CASH 120", 48.0f);
    AddFill(Element("Bar", {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -120}, {300, 40}), Red, Blue,
            FillShape::Horizontal, 0.4f);
    FillImage& ring = AddFill(WorldObject("Ring", {-2.0f, 2.0f, 0.0f}), Red, Blue, FillShape::Radial, 0.6f);
    ring.worldSpace = true;
    Label& price = AddLabel(WorldObject("Price", {0.0f, 1.6f, 0.0f}), "$50", 0.6f);
    price.worldSpace = true;
    {
        auto build = scene.Build();
        // The press is fed as the stick is made and not released, so the stick is among the things
        // drawn in the counted frames.
        scene.CreateObject("Stick").AddComponent<VirtualStick>().FeedPointer(true, {100.0f, 800.0f});
    }
    // Warming up repeats the full cycle of step, draw and present, so buffers reach their size
    // before the count starts.
    for (int i = 0; i < 4; ++i) {
        scene.Frame(1.0f / 60.0f);
        DrawFrame();
        platform->Present();
    }
    long allocations = 0;
    for (int i = 0; i < 5; ++i) {
        scene.Frame(1.0f / 60.0f);
        // The counter is read right around the drawing; stepping the scene and presenting lie
        // outside and may allocate.
        const long before = fixtures::AllocationCount();
        DrawFrame();
        allocations += fixtures::AllocationCount() - before;
        platform->Present();
    }
    EXPECT_EQ(allocations, 0);
}

// The UI alone over a black frame, no 3D scene drawn: brightness reads opacity directly.
class UiModelDrawerOverBlackTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = fixtures::OpenHiddenWindow();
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
        // Zero anchor and pivot make the offset a plain position of the top left corner, which is
        // what lets the tests below sample at fixed pixels.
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

    Image Frame() {
        // Clears to black first, so nothing of the frame before shows through. The UI is then
        // drawn between the pass's begin and end, and read back before the swap.
        renderer->Draw(background);
        ui->BeginFrame(1.0f / 60.0f);
        drawer.Draw(scene, *ui);
        ui->EndFrame();
        const std::string path = fixtures::TempPng("ui_over_black");
        EXPECT_TRUE(renderer->Screenshot(path));
        window->Swap();
        std::optional<Image> image = fixtures::LoadPng(path);
        std::filesystem::remove(path);
        return image.value_or(Image{});
    }

    static int Brightness(const Image& image, glm::ivec2 at) {
        // White and grey have equal channels, so their mean is simply their level.
        const glm::ivec3 c = image.At(at.x, at.y);
        return (c.x + c.y + c.z) / 3;
    }

    // Left and right ends of the lit pixels on row `y`; (-1, -1) when none are lit.
    static glm::ivec2 LitSpan(const Image& image, int y) {
        glm::ivec2 span(-1);
        for (int x = 0; x < image.width; ++x)
            if (Brightness(image, {x, y}) > 100) {
                // Set by the first lit pixel alone; the line after it follows the last one, past
                // the gaps between letters.
                if (span.x < 0) span.x = x;
                span.y = x;
            }
        return span;
    }

    // The window comes first so that it is destroyed last, after the renderer and UI pass made
    // from it.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiPass> ui;
    DrawList background;
    UiModelDrawer drawer;
    Scene scene;
};

TEST_F(UiModelDrawerOverBlackTest, FillsTakeTheirRectAndTheOpacityOfEveryGroupAbove) {
    struct Case {
        const char* name;
        float outer, inner;  // group alphas; negative: no group
        int brightness;
    };
    // Negative means no group is added, which is not the same as a group at 0. Brightness is 255
    // times the alphas above the fill: one group at 0.5 gives 128, two give 64.
    const Case cases[] = {{"no group", -1, -1, 255},
                          {"half", 0.5f, -1, 128},
                          {"half of half", 0.5f, 0.5f, 64},
                          {"faded out", 1, 0, 0}};
    int column = 0;
    {
        auto build = scene.Build();
        for (const Case& c : cases) {
            GameObject& outer =
                Element(c.name, {20.0f + 130.0f * static_cast<float>(column++), 100.0f}, {100, 100});
            if (c.outer >= 0) outer.AddComponent<PanelGroup>().alpha = c.outer;
            // Fills the outer rect exactly, so one sample point per column serves with or without
            // groups.
            GameObject& inner = Element("Fill", {0, 0}, {100, 100}, &outer.transform());
            if (c.inner >= 0) inner.AddComponent<PanelGroup>().alpha = c.inner;
            WhiteFill(inner);
        }
        // Shares the first column's x but starts 100 below its end, leaving a strip between them
        // for the last check.
        WhiteFill(Element("Disabled", {20, 300}, {100, 100})).SetEnabled(false);
    }
    const Image image = Frame();
    // Counted again from zero, so columns are sampled in the order they were laid out: 70, 200,
    // 330 and 460.
    column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Brightness(image, {70 + 130 * column++, 150}), c.brightness, 6);
    }
    EXPECT_EQ(Brightness(image, {70, 350}), 0) << "a disabled fill draws nothing";
    EXPECT_EQ(Brightness(image, {70, 230}), 0) << "nothing below the rects";
}

TEST_F(UiModelDrawerOverBlackTest, LabelsAlignInsideTheirRect) {
    const std::pair<TextAlignment, const char*> cases[] = {
        {TextAlignment::Left, "left"}, {TextAlignment::Centre, "centre"}, {TextAlignment::Right, "right"}};
    Label* label = nullptr;
    {
        auto build = scene.Build();
        label = &Element("Caption", {100, 400}, {340, 80}).AddComponent<Label>();
        label->text = "IIII";
        label->fontSize = 40;
    }
    for (const auto& [alignment, name] : cases) {
        SCOPED_TRACE(name);
        label->alignment = alignment;
        const glm::ivec2 span = LitSpan(Frame(), 440);
        ASSERT_GE(span.x, 0) << "the text is drawn across the rect's middle";
        switch (alignment) {
            case TextAlignment::Left:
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

    // Text too wide for its rect spills out of it, unless the label fits its width.
    label->alignment = TextAlignment::Left;
    label->text = "WWWWWWWWWWWW";
    EXPECT_GT(LitSpan(Frame(), 440).y, 460) << "this text is wider than the rect";
    label->fitWidth = true;
    const glm::ivec2 fitted = LitSpan(Frame(), 440);
    EXPECT_NEAR(fitted.x, 100, 8);
    EXPECT_LE(fitted.y, 442);
    EXPECT_GT(fitted.y, 400) << "shrunk to the rect, not further";
}

TEST_F(UiModelDrawerOverBlackTest, WorldFillsStandWhereTheMainCameraSeesThemAtTheirSize) {
    FillImage* fill = nullptr;
    Camera* camera = nullptr;
    {
        auto build = scene.Build();
        GameObject& eye = scene.CreateObject("Eye");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera = &eye.AddComponent<Camera>();
        // This fixture draws no 3D scene that would set the aspect, so the test matches it to the
        // window.
        camera->aspect = 540.0f / 960.0f;
        GameObject& marker = scene.CreateObject("Marker");
        fill = &WhiteFill(marker);
        fill->worldSpace = true;
        // A square, so the width measured along one row can be checked against the view's height.
        fill->worldSize = {2.0f, 2.0f};
    }
    const Image image = Frame();
    const float expected = 2.0f / camera->ViewHeightAt(10.0f) * 960.0f;
    // The fill lies on the camera's axis, so the middle row of a window 960 high runs through it.
    const glm::ivec2 across = LitSpan(image, 480);
    EXPECT_NEAR(0.5f * static_cast<float>(across.x + across.y), 270.0f, 2.0f);
    EXPECT_NEAR(static_cast<float>(across.y - across.x + 1), expected, 3.0f);

    // Still 10 units away, but on the far side of the camera, where projecting without a look at
    // the sign would draw it again.
    fill->transform().SetPosition({0.0f, 0.0f, -20.0f});
    EXPECT_EQ(LitSpan(Frame(), 480), glm::ivec2(-1)) << "behind the camera: nothing";
}

TEST_F(UiModelDrawerOverBlackTest, StickShowsWhileDraggedAndAPressedButtonDarkens) {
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

    stick->FeedPointer(true, {200.0f, 300.0f});
    stick->FeedPointer(true, {260.0f, 300.0f});
    Image dragged = Frame();
    EXPECT_GT(Brightness(dragged, {260, 300}), 200) << "the knob under the finger";
    // One radius to the left of the press, with the knob 60 pixels to the right of it. The bounds
    // that follow ask for something visible yet translucent.
    const int rim = Brightness(dragged, {200 - static_cast<int>(stick->RadiusPixels()), 300});
    EXPECT_GT(rim, 20) << "the stick's base around where the press began";
    EXPECT_LT(rim, 200);
    stick->FeedPointer(false, {260.0f, 300.0f});

    // Read after the stick is released and before the button is pressed, as the level the pressed
    // face must fall below by more than 20.
    const int idle = Brightness(Frame(), {270, 850});
    EventSystem::Of(scene).FeedPointer(true, {270.0f, 850.0f});
    scene.Frame(1.0f / 60.0f);
    // Stops if the press reached no button, since the brightness would then say nothing about the
    // pressed look.
    ASSERT_NE(EventSystem::Of(scene).Pressed(), nullptr);
    EXPECT_LT(Brightness(Frame(), {270, 850}), idle - 20);
}

}  // namespace
}  // namespace engine
