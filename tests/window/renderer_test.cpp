#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <set>
#include <tuple>

#include "allocation_counter.h"
#include "engine/core/log.h"
#include "engine/render/ui_pass.h"
#include "frame_capture.h"
#include "little_shop.h"
#include "little_shop_ui.h"

namespace engine {
namespace {

using fixtures::Capture;
using fixtures::ChangedShare;
using fixtures::Image;

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = fixtures::OpenHiddenWindow();
        // A fatal failure here makes gtest skip the test body, so tests may use window and
        // renderer without checking for null.
        ASSERT_NE(window, nullptr) << "no display: run the window tests under scripts/with-display";
        renderer = std::make_unique<Renderer>(*window);
    }

    // Declared before the renderer on purpose: members are destroyed in reverse order, so the
    // renderer goes while its window still exists.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, LittleShopScreenshotIsWarmAndBusy) {
    DrawList shop;
    fixtures::BuildLittleShop(shop, window->DrawableSize());
    UiPass ui(*window);
    const std::string path = ::testing::TempDir() + "little_shop.png";
    // The UI goes on after the shop so that it lies on top. Frames 0 and 1 are swapped; frame 2 is
    // not, so the screenshot is taken before that frame is presented.
    for (int frame = 0; frame < 3; ++frame) {
        renderer->Draw(shop);
        ui.BeginFrame(1.0f / 60.0f);
        fixtures::DrawLittleShopUi(ui, shop, window->Size());
        ui.EndFrame();
        if (frame < 2) window->Swap();
    }
    ASSERT_TRUE(renderer->Screenshot(path));
    const std::optional<Image> image = fixtures::LoadPng(path);
    ASSERT_TRUE(image.has_value());
    // These numbers repeat the default size of OpenHiddenWindow and have to change with it.
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);

    std::set<int> colours;
    glm::dvec3 sum(0.0);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const glm::ivec3 c = image->At(x, y);
            // Packs the three 8-bit channels into one int so that equal colours share one key:
            // (255, 128, 0) becomes 0xFF8000.
            colours.insert((c.x << 16) | (c.y << 8) | c.z);
            sum += glm::dvec3(c);
        }
    EXPECT_GT(colours.size(), 3000u) << "the frame looks flat";
    // Summed in doubles over 540 x 960 = 518,400 pixels, then divided, so each component is a
    // channel's mean on the 0 to 255 scale.
    const glm::dvec3 mean = sum / static_cast<double>(image->width * image->height);
    EXPECT_GT(mean.x, mean.z + 30.0)
        << "the shop should read warm (red over blue), also catches swapped channels";
    EXPECT_GT(mean.x + mean.y + mean.z, 3 * 110.0) << "the shop should read bright";
}

// Recolouring one kind of thing shows where it is on screen: the pixels that change.
TEST_F(RendererTest, LittleShopShowsItsFloorBreadAndCash) {
    DrawList shop;
    fixtures::BuildLittleShop(shop, window->DrawableSize());
    const Image frame = Capture(*renderer, *window, shop);
    const glm::ivec2 size = window->DrawableSize();

    struct Case {
        const char* what;
        // Picks instances by exact equality of surface or colour. That works because the shop
        // copies the named colours unchanged; a loaf with a computed shade would be missed.
        std::function<bool(const DrawInstance&)> matches;
        glm::ivec2 from, to;
        // A share of the region, not of the whole frame: 0.5 of the lower half is 129,600 of
        // 259,200 pixels, while 0.003 of the full frame is about 1,555.
        double minShare;
    };
    const Case cases[] = {
        {"floor fills the lower half",
         [](const DrawInstance& i) { return i.surface == Surface::Planks; },
         {0, size.y / 2},
         size,
         0.5},
        {"golden loaves show",
         [](const DrawInstance& i) { return i.colour == fixtures::Bread; },
         {0, 0},
         size,
         0.01},
        {"banknotes show",
         [](const DrawInstance& i) { return i.colour == fixtures::Banknote; },
         {0, 0},
         size,
         0.003},
        {"walls show in the upper half",
         [](const DrawInstance& i) { return i.colour == fixtures::Cream; },
         {0, 0},
         {size.x, size.y / 2},
         0.1},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one case's marks out of the next. Things hidden behind
        // others change no pixels, so only what is really visible counts.
        DrawList marked = shop;
        // The old alpha is kept, so a recoloured instance is still opaque or see-through as before
        // and just its hue changes.
        for (DrawInstance& instance : marked.instances)
            if (c.matches(instance)) instance.colour = {1.0f, 0.0f, 1.0f, instance.colour.w};
        const Image recoloured = Capture(*renderer, *window, marked);
        EXPECT_GE(ChangedShare(frame, recoloured, c.from, c.to), c.minShare) << c.what;
    }
}

// Repeated meshes are instanced: one draw call per (mesh, surface) however many there are,
// plus one for the shadows and one for the particles.
TEST_F(RendererTest, OneDrawCallPerMeshAndSurface) {
    DrawList shop;
    fixtures::BuildLittleShop(shop, window->DrawableSize());
    // From far away the whole shop is in view, so nothing is culled.
    shop.view = glm::lookAt(glm::vec3(20.0f, 30.0f, 20.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    // The key also separates see-through instances (alpha below 1) from opaque ones. The shop
    // gives 8 keys: planks quad, striped see-through quad, and lit box, rounded box, cylinder,
    // capsule, sphere and cone. With shadows and particles that makes 10 calls.
    std::set<std::tuple<MeshKind, Surface, bool>> kinds;
    for (const DrawInstance& i : shop.instances) kinds.insert({i.mesh, i.surface, i.colour.w < 1.0f});
    const int expectedCalls = static_cast<int>(kinds.size()) + 2;
    // Shadows and billboards count as instances too, 12 of each in this shop, though each group
    // takes a single call.
    const int expectedInstances =
        static_cast<int>(shop.instances.size() + shop.shadows.size() + shop.billboards.size());

    renderer->Draw(shop);
    EXPECT_EQ(renderer->LastFrame().drawCalls, expectedCalls);
    EXPECT_EQ(renderer->LastFrame().instances, expectedInstances);

    // The notes are opaque lit boxes, a key the walls already use, so the batch grows and no call
    // is added. They make 125 piles spread over about the shop's floor area, inside the distant
    // view.
    fixtures::AddBanknoteField(shop, 5000);
    renderer->Draw(shop);
    EXPECT_EQ(renderer->LastFrame().drawCalls, expectedCalls) << "5,000 more banknotes are still one batch";
    EXPECT_EQ(renderer->LastFrame().instances, expectedInstances + 5000);
}

TEST_F(RendererTest, CullsWhatTheCameraCannotSee) {
    DrawList shop;
    fixtures::BuildLittleShop(shop, window->DrawableSize());
    renderer->Draw(shop);
    // A copy, since the next Draw replaces the counters. The normal camera may already cull part
    // of the shop, so the checks below compare against this baseline.
    const RenderStats inView = renderer->LastFrame();

    // A field of banknotes far to the side and one right behind the camera.
    const std::size_t before = shop.instances.size();
    fixtures::AddBanknoteField(shop, 400);
    // The field was appended, so everything from `before` on belongs to it. Column 3 of the model
    // matrix is the translation; adding to x moves a note 300 units and leaves its size and w
    // alone.
    for (std::size_t i = before; i < shop.instances.size(); ++i)
        shop.instances[i].model[3] += glm::vec4(300.0f, 0.0f, 0.0f, 0.0f);
    // SetCamera puts the eye at (6, 10.5, 7), looking at (0, 0, 1). This sphere is (2, 3.5, 2)
    // further along the same line, so it is straight behind the camera. With the 400 notes it
    // makes the 401 below.
    fixtures::Add(shop, MeshKind::Sphere, fixtures::Bread,
                  fixtures::Place({8.0f, 14.0f, 9.0f}, glm::vec3(0.5f)));
    renderer->Draw(shop);
    EXPECT_EQ(renderer->LastFrame().culled, inView.culled + 401);
    EXPECT_EQ(renderer->LastFrame().instances, inView.instances);
    EXPECT_EQ(renderer->LastFrame().drawCalls, inView.drawCalls);
}

// A lone instance in front of the camera, on a plain floor.
DrawList Stage(glm::ivec2 frameSize) {
    // Holds just the camera, aimed at the origin, and the floor; each test appends its own subject
    // to the list or to a copy.
    DrawList list;
    fixtures::SetCamera(list, frameSize, {0.0f, 0.0f, 0.0f});
    fixtures::Add(list, MeshKind::Quad, fixtures::Wood,
                  fixtures::Place({0.0f, 0.0f, 0.0f}, {20.0f, 1.0f, 20.0f}));
    return list;
}

// A negative scale turns the triangles inside out; the renderer must still show the outside,
// lit the same way, or mirrored furniture would show its insides.
TEST_F(RendererTest, MirroredModelLooksLikeItsTwin) {
    DrawList plain = Stage(window->DrawableSize());
    DrawList mirrored = plain;
    for (MeshKind kind : {MeshKind::Box, MeshKind::Cylinder}) {
        const glm::vec3 at{0.0f, 1.0f, 0.0f};
        fixtures::Add(plain, kind, {0.3f, 0.6f, 0.9f, 1.0f}, fixtures::Place(at, {2.0f, 2.0f, 2.0f}));
        // Negating one axis makes the determinant negative (-8 instead of 8), which reverses the
        // winding. Box and cylinder are symmetric in x, so both versions should fill the same
        // pixels; a lopsided mesh could not be compared this way.
        fixtures::Add(mirrored, kind, {0.3f, 0.6f, 0.9f, 1.0f}, fixtures::Place(at, {-2.0f, 2.0f, 2.0f}));
        const Image a = Capture(*renderer, *window, plain);
        const Image b = Capture(*renderer, *window, mirrored);
        const glm::ivec2 size = window->DrawableSize();
        EXPECT_LT(ChangedShare(a, b, {0, 0}, size), 0.002) << EnumToString(kind);
        // Clears the stage for the next kind, leaving the floor.
        plain.instances.pop_back();
        mirrored.instances.pop_back();
    }
}

// A view that mirrors the screen (a left-handed scene's camera) must still cull back faces, not
// front faces: the frame is then the plain one flipped left to right.
TEST_F(RendererTest, MirroredViewShowsTheOutsides) {
    const glm::ivec2 size = window->DrawableSize();
    DrawList plain = Stage(size);
    fixtures::Add(plain, MeshKind::Box, {0.3f, 0.6f, 0.9f, 1.0f},
                  fixtures::Place({1, 1, -1}, {2, 2, 2}, 30.0f));
    fixtures::Add(plain, MeshKind::Capsule, fixtures::Bread, fixtures::Place({-1, 0.6f, 1}, glm::vec3(1.2f)));
    plain.shadows.push_back({{-1, 0, 1}, 0.6f, 0.6f});
    DrawList flipped = plain;
    // Multiplied from the left, the scale acts after the view, in eye space: it flips the picture
    // left to right and leaves the world as it is. The box stands right of centre and the capsule
    // left, so an unflipped frame would not match.
    flipped.view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) * plain.view;
    const Image a = Capture(*renderer, *window, plain);
    const Image b = Capture(*renderer, *window, flipped);
    long differing = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // Column x is compared with its mirror, 0 with 539. Differences of up to 24 summed
            // over the channels are tolerated, so (8, 8, 8) still passes.
            const glm::ivec3 d = glm::abs(a.At(x, y) - b.At(size.x - 1 - x, y));
            differing += d.x + d.y + d.z > 24;
        }
    EXPECT_LT(static_cast<double>(differing) / (size.x * size.y), 0.002);
}

// Each overlay changes the floor where it stands and leaves the rest alone.
TEST_F(RendererTest, ShadowsDarkenAndParticlesGlowWhereTheyAre) {
    const glm::ivec2 size = window->DrawableSize();
    const DrawList floor = Stage(size);
    const Image bare = Capture(*renderer, *window, floor);
    const glm::vec3 spot{1.0f, 0.0f, -1.0f};
    const glm::vec2 centre = fixtures::Project(floor, spot, size);
    // Lands at (-2, 0, 2), left of the centre on screen while the spot is right of it, and over 4
    // units away from a shadow of radius 0.8.
    const glm::vec2 far = fixtures::Project(floor, spot + glm::vec3(-3.0f, 0.0f, 3.0f), size);

    DrawList shadowed = floor;
    shadowed.shadows.push_back({spot, 0.8f, 0.6f});
    const Image dark = Capture(*renderer, *window, shadowed);
    const glm::ivec3 before = bare.At(centre), under = dark.At(centre);
    EXPECT_LT(under.x + under.y + under.z, before.x + before.y + before.z - 60)
        << "the shadow's centre is dark";
    EXPECT_EQ(dark.At(far), bare.At(far)) << "the floor away from the shadow is untouched";

    DrawList sparkling = floor;
    sparkling.billboards.push_back({spot + glm::vec3(0.0f, 0.5f, 0.0f), 0.6f, {0.2f, 0.4f, 1.0f, 1.0f}});
    const Image glow = Capture(*renderer, *window, sparkling);
    const glm::ivec3 spark = glow.At(fixtures::Project(floor, spot + glm::vec3(0.0f, 0.5f, 0.0f), size));
    // Red and blue are compared within one pixel because the wood floor is redder than it is blue,
    // so bare floor cannot pass.
    EXPECT_GT(spark.z, spark.x + 60) << "the particle shows its blue";
    EXPECT_EQ(glow.At(far), bare.At(far));
}

TEST_F(RendererTest, UnknownMeshKindIsSkippedWithOneWarning) {
    DrawList list = Stage(window->DrawableSize());
    list.instances.push_back({static_cast<MeshKind>(42), Surface::Lit, glm::vec4(1.0f), glm::mat4(1.0f), {}});
    list.instances.push_back({MeshKind::Box, static_cast<Surface>(-1), glm::vec4(1.0f), glm::mat4(1.0f), {}});
    // Has to exist before the first Draw, which is where the warning is expected. Two bad
    // instances over two frames give four chances to warn but one message, while `skipped` covers
    // the last frame alone and stays 2.
    Log::Capture log;
    renderer->Draw(list);
    renderer->Draw(list);
    EXPECT_EQ(renderer->LastFrame().skipped, 2);
    EXPECT_EQ(renderer->LastFrame().instances, 1) << "the floor still draws";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("unknown mesh kind"));
}

TEST_F(RendererTest, ScreenshotFailuresNameTheFile) {
    Log::Capture log;
    EXPECT_FALSE(renderer->Screenshot(::testing::TempDir() + "early.png")) << "nothing drawn yet";
    EXPECT_TRUE(log.Contains("early.png"));

    // With a frame drawn, the failures below can come only from the path and no longer from having
    // nothing to save.
    renderer->Draw(Stage(window->DrawableSize()));
    const std::string missing = ::testing::TempDir() + "no_such_folder/shot.png";
    EXPECT_FALSE(renderer->Screenshot(missing));
    EXPECT_TRUE(log.Contains(missing));
    // Opened, but nothing fits: the write or the close fails, and that is a failure too.
    EXPECT_FALSE(renderer->Screenshot("/dev/full"));
    EXPECT_TRUE(log.Contains("screenshot /dev/full: cannot write: No space left on device"));
}

// The frame follows the drawable size, in landscape as well as portrait.
TEST(RendererSizeTest, LandscapeFrameMatchesTheWindow) {
    auto window = fixtures::OpenHiddenWindow({1280, 720});
    ASSERT_NE(window, nullptr);
    Renderer renderer(*window);
    DrawList shop;
    // At 1280 x 720 the camera keeps its fixed 40 degree vertical field of view; the portrait
    // window widens it to about 66.
    fixtures::BuildLittleShop(shop, window->DrawableSize());
    fixtures::AddBanknoteField(shop, 5000);
    const Image frame = Capture(renderer, *window, shop);
    EXPECT_EQ(glm::ivec2(frame.width, frame.height), window->DrawableSize());
    EXPECT_EQ(renderer.FrameSize(), window->DrawableSize());
}

TEST_F(RendererTest, WarmedFrameAllocatesNothing) {
    DrawList shop;
    const glm::ivec2 size = window->DrawableSize();
    // The list lives outside the lambda so that storage grown in one frame can serve the next; a
    // list made inside would allocate every time.
    auto frame = [&] {
        fixtures::BuildLittleShop(shop, size);
        fixtures::AddBanknoteField(shop, 5000);
        renderer->Draw(shop);
        window->Swap();
    };
    const long fresh = fixtures::AllocationCount();
    frame();
    // Proves the counter works; without this, the zero at the end could mean that nothing was
    // being counted.
    EXPECT_GT(fixtures::AllocationCount(), fresh) << "a fresh list grows, and the counter sees it";
    frame();
    frame();
    // Read after three warm-up frames and after the check above, so neither is counted. The five
    // frames together may add nothing.
    const long before = fixtures::AllocationCount();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(fixtures::AllocationCount() - before, 0);
}

// Under a pixel cap the scene is drawn smaller and stretched over the frame; the UI drawn after
// it keeps every pixel: an opaque panel's text reads the same as without the cap.
TEST(RendererSizeTest, CappedSceneKeepsTheUiSharp) {
    auto window = fixtures::OpenHiddenWindow({540, 960}, 0);
    ASSERT_NE(window, nullptr);
    Renderer renderer(*window);
    UiPass ui(*window);
    DrawList shop;
    fixtures::BuildLittleShop(shop, window->DrawableSize());
    const UiRect panel{{120.0f, 400.0f}, {300.0f, 90.0f}};
    auto frame = [&] {
        const std::string path = fixtures::TempPng("capped");
        for (int i = 0; i < 2; ++i) {
            renderer.Draw(shop);
            ui.BeginFrame(1.0f / 60.0f);
            ui.Panel(panel, {0.2f, 0.3f, 0.6f, 1.0f}, 0.0f);
            ui.Text("$1,234,567", panel.position + panel.size * 0.5f,
                    TextStyle{40.0f, {1.0f, 1.0f, 1.0f, 1.0f}, Anchor::Centre, true});
            ui.EndFrame();
            if (i == 1) {
                EXPECT_TRUE(renderer.Screenshot(path));
            }
            window->Swap();
        }
        std::optional<Image> image = fixtures::LoadPng(path);
        std::remove(path.c_str());
        return image.value_or(Image{});
    };
    const Image full = frame();
    EXPECT_EQ(renderer.SceneSize(), window->DrawableSize());

    const glm::ivec2 size = window->DrawableSize();
    renderer.SetScenePixelCap(static_cast<long>(size.x) * size.y / 4);
    const Image capped = frame();
    EXPECT_EQ(renderer.SceneSize(), size / 2);
    EXPECT_EQ(renderer.FrameSize(), size);
    ASSERT_EQ(glm::ivec2(capped.width, capped.height), size);

    const glm::ivec2 from(panel.position), to(panel.position + panel.size);
    EXPECT_EQ(ChangedShare(full, capped, from, to), 0.0) << "the panel's text is drawn at full size";
    const double scene = ChangedShare(full, capped, {0, 0}, size);
    EXPECT_GT(scene, 0.002) << "the scene itself was drawn smaller";
    EXPECT_LT(scene, 0.2) << "and stretched over the whole frame";

    // A cap the frame fits under draws it whole again.
    renderer.SetScenePixelCap(static_cast<long>(size.x) * size.y);
    frame();
    EXPECT_EQ(renderer.SceneSize(), size);
}

// Multisampled hidden frames are resolved before they are read: edges gain in-between shades.
TEST(RendererSizeTest, MultisampledFrameResolvesForScreenshots) {
    // Opened directly because OpenHiddenWindow has no parameter for msaaInSoftware.
    WindowOptions options;
    options.size = {540, 960};
    options.hidden = true;
    options.msaaInSoftware = true;
    auto smooth = Window::Open(options);
    ASSERT_NE(smooth, nullptr);
    if (smooth->MsaaSamples() == 0) GTEST_SKIP() << "no multisampling on this display";
    DrawList shop;
    fixtures::BuildLittleShop(shop, smooth->DrawableSize());
    auto distinct = [](const Image& image) {
        std::set<int> colours;
        // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap round for an
        // empty image.
        for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
            colours.insert((image.rgb[i] << 16) | (image.rgb[i + 1] << 8) | image.rgb[i + 2]);
        return colours.size();
    };
    std::size_t smoothColours = 0;
    {
        // The inner scope destroys the renderer before its window is reset below.
        Renderer renderer(*smooth);
        smoothColours = distinct(Capture(renderer, *smooth, shop));
    }
    smooth.reset();
    auto sharp = fixtures::OpenHiddenWindow({540, 960}, 0);
    ASSERT_NE(sharp, nullptr);
    Renderer renderer(*sharp);
    // Blended edges have to add more than 1,000 distinct colours over the same shop drawn with 0
    // samples.
    EXPECT_GT(smoothColours, distinct(Capture(renderer, *sharp, shop)) + 1000);
}

}  // namespace
}  // namespace engine
