// Pay zones and office rows that name a pictogram draw it, large enough to read at 1280x720;
// a zone that names none (a scene written before pictures) draws nothing there and still loads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/app/screen_fit.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/io/scene_loader.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window_platform.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/pictogram_book.h"
#include "game/helpers/pictograms.h"
#include "game/registry.h"

namespace {

using engine::UiRect;
using engine::UiSubmission;

struct Drawn {
    int shapes = 0;
    glm::vec2 lo{1e9f}, hi{-1e9f};
    float Height() const { return shapes > 0 ? hi.y - lo.y : 0.0f; }
};

Drawn DrawnBy(const std::vector<UiSubmission>& submissions, std::string_view owner) {
    Drawn d;
    for (const UiSubmission& s : submissions) {
        if (s.owner != owner) continue;
        ++d.shapes;
        d.lo = glm::min(d.lo, s.rect.position);
        d.hi = glm::max(d.hi, s.rect.position + s.rect.size);
    }
    return d;
}

// A scene file loaded and drawn once in a hidden window, the UI pass recording what it submits.
class DrawnScene {
public:
    // False when no window opens (no display).
    bool Open(glm::ivec2 size, const char* file) {
        game::RegisterGameTypes();
        engine::WindowPlatformOptions options;
        options.window.size = size;
        options.window.hidden = true;
        options.window.msaaSamples = 0;
        platform = engine::WindowPlatform::Open(options);
        if (platform == nullptr) return false;
        platform->GetUi().RecordSubmissions(true);
        engine::SceneLoader::LoadFile(scene, std::string(BREADSHOP_TEST_DATA "/scenes/") + file);
        engine::ScreenFit fit;
        fit.Apply(scene, platform->DrawableSize());
        Draw();
        return true;
    }
    void Draw() {
        engine::EngineLoop::RunFrames(scene, 1, engine::EngineLoop::kDefaultFrameTime);
        platform->Draw(scene, engine::EngineLoop::kDefaultFrameTime, nullptr);
    }
    const std::vector<UiSubmission>& Submissions() const { return platform->GetUi().Submissions(); }

    std::unique_ptr<engine::WindowPlatform> platform;
    std::unique_ptr<engine::PrefsStore> prefs = engine::PrefsStore::InMemory();
    engine::Scene scene{*prefs};
};

TEST(Pictogram, AZoneThatNamesOneDrawsItAndAZoneThatNamesNoneDrawsNothing) {
    DrawnScene drawn;
    ASSERT_TRUE(drawn.Open({1280, 720}, "pictogram_zones.json"))
        << "no display: run the window tests under scripts/with-display";
    engine::Scene& scene = drawn.scene;

    const Drawn table = DrawnBy(drawn.Submissions(), "TablePicture");
    const Drawn bare = DrawnBy(drawn.Submissions(), "BarePicture");
    const Drawn row = DrawnBy(drawn.Submissions(), "RowPicture");
    EXPECT_GE(table.shapes, 4) << "the table is a picture of several shapes, not a square";
    EXPECT_GE(table.Height(), 32.0f) << "readable at 1280x720";
    EXPECT_EQ(bare.shapes, 0) << "a zone without a pictogram draws none";
    EXPECT_GE(row.shapes, 4);
    EXPECT_GE(row.Height(), 32.0f);

    // Moved right until its picture straddles the screen's edge, the zone draws none of it: a
    // picture cut in half reads as nothing.
    engine::Camera* camera = engine::Camera::Main(scene);
    ASSERT_NE(camera, nullptr);
    engine::Transform& zone = scene.Find("PicturedZone")->transform();
    const engine::Transform& picture = scene.Find("PicturedZone/Canvas/TablePicture")->transform();
    for (float x = -2.5f; x < 30 && camera->WorldToViewportPoint(picture.Position()).x < 1.0f; x += 0.05f)
        zone.SetPosition({x, 0, 0});
    drawn.Draw();
    EXPECT_EQ(DrawnBy(drawn.Submissions(), "TablePicture").shapes, 0);
}

TEST(Pictogram, EveryNamedPictureIsInTheBookAndIsMoreThanOneShape) {
    game::RegisterGameTypes();
    for (std::string_view name : game::Pictograms::Names()) {
        const engine::PictogramArt* art = engine::PictogramBook::Find(name);
        ASSERT_NE(art, nullptr) << name;
        EXPECT_GE(art->shapes.size(), 3u) << name;
    }
    EXPECT_EQ(engine::PictogramBook::Find(""), nullptr);
    EXPECT_EQ(engine::PictogramBook::Find("NoSuchPicture"), nullptr);
}

bool Overlap(const Drawn& a, const Drawn& b) {
    return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y;
}

TEST(Pictogram, OnATallScreenAFarPictureOrLabelThatWouldCoverANearerOneIsLeftOut) {
    DrawnScene shown;
    ASSERT_TRUE(shown.Open({720, 1280}, "crowded_pictures.json"))
        << "no display: run the window tests under scripts/with-display";
    engine::Scene& scene = shown.scene;

    const char* names[] = {"Near", "Middle", "Far", "Aside"};
    std::vector<Drawn> drawn;
    for (const char* name : names) drawn.push_back(DrawnBy(shown.Submissions(), name));
    EXPECT_GT(drawn[0].shapes, 0) << "the nearest is kept";
    EXPECT_EQ(drawn[1].shapes, 0) << "it would stand in the nearest one's square";
    EXPECT_GT(drawn[3].shapes, 0) << "one clear of the rest is drawn";
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
            if (drawn[i].shapes > 0 && drawn[j].shapes > 0) {
                EXPECT_FALSE(Overlap(drawn[i], drawn[j])) << names[i] << " and " << names[j];
            }

    // Labels follow the same rule, but a zone's own name and price stand together.
    EXPECT_EQ(DrawnBy(shown.Submissions(), "Sign").shapes, 0) << "the sign would stand in Near's square";
    const Drawn name = DrawnBy(shown.Submissions(), "Name"), price = DrawnBy(shown.Submissions(), "Price");
    ASSERT_GT(name.shapes, 0);
    ASSERT_GT(price.shapes, 0);
    EXPECT_TRUE(Overlap(name, price)) << "the fixture's name and price do overlap";

    // Moved well apart, every picture is drawn again.
    scene.Find("Middle")->transform().SetPosition({2, 1, 5});
    scene.Find("Far")->transform().SetPosition({0, 1, 3});
    scene.Find("Sign")->transform().SetPosition({-1, 1, 4});
    shown.Draw();
    for (const char* name : names) EXPECT_GT(DrawnBy(shown.Submissions(), name).shapes, 0) << name;
    EXPECT_GT(DrawnBy(shown.Submissions(), "Sign").shapes, 0);
}

}  // namespace
