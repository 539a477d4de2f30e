// The HUD (the wallet, the caption and the pause button) over a bot-played shop, drawn in a
// window at a landscape and a portrait size: what the UI pass really handed to ImGui (its
// record), never what a placement rule meant to draw.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>

#include "app/headless_run.h"
#include "app/run_bot.h"
#include "app/session.h"
#include "app/window/pause_button.h"
#include "engine/app/engine_loop.h"
#include "engine/app/platform.h"
#include "engine/app/screen_fit.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window_platform.h"

namespace {

using engine::UiLayer;
using engine::UiRect;
using engine::UiShape;
using engine::UiSubmission;

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.position.x < b.position.x + b.size.x && b.position.x < a.position.x + a.size.x &&
           a.position.y < b.position.y + b.size.y && b.position.y < a.position.y + a.size.y;
}

class HudLayoutTest : public ::testing::TestWithParam<glm::ivec2> {};

// The window game's corner button, drawn over the shop as the game draws it.
class PauseButtonOverlay : public engine::UiOverlay {
public:
    void KeepWorldClear(engine::UiPass& ui, glm::vec2 windowSize) override {
        app::PauseButton::KeepClear(ui, windowSize);
    }
    void DrawOverlay(engine::UiPass& ui, glm::vec2 windowSize) override {
        app::PauseButton::Draw(ui, windowSize);
    }
};

TEST_P(HudLayoutTest, WorldLabelsStayOnTheScreenAndOffTheWalletTheCaptionAndThePauseButton) {
    const glm::ivec2 size = GetParam();
    engine::WindowPlatformOptions options;
    options.window.size = size;
    options.window.hidden = true;
    options.window.msaaSamples = 0;
    std::unique_ptr<engine::WindowPlatform> platform = engine::WindowPlatform::Open(options);
    ASSERT_NE(platform, nullptr) << "no display: run the window tests under scripts/with-display";
    ASSERT_EQ(platform->WindowSize(), size);
    engine::UiPass& ui = platform->GetUi();
    ui.RecordSubmissions(true);

    app::SessionOptions sessionOptions;
    sessionOptions.memory = true;
    sessionOptions.scenePath = app::Session::DefaultScenePath();
    app::Session session(sessionOptions);
    app::RunBot bot(app::BotProfile::Expert, session, 1);
    engine::ScreenFit fit;
    fit.Apply(session.GetScene(), platform->DrawableSize());

    const glm::vec2 screen(platform->WindowSize());
    const float frame = engine::EngineLoop::kDefaultFrameTime;
    // Every second and a half of five minutes: the onboarding, the first zones and a shop that
    // has grown round the player.
    constexpr long kEvery = 90;
    int sampled = 0, withHud = 0, worldLabels = 0, failures = 0;
    PauseButtonOverlay pauseButton;
    std::atomic<bool> stop{false};
    app::RunHeadless(
        session, engine::EngineLoop::FramesIn(300, frame), frame, &stop,
        [&](const app::RunResult& run) {
            if (run.frames % kEvery != 0) return;
            platform->Draw(session.GetScene(), frame, &pauseButton);
            ++sampled;
            const std::vector<UiSubmission>& drawn = ui.Submissions();
            std::vector<UiRect> hud;
            for (const UiSubmission& s : drawn)
                if (s.layer == UiLayer::Screen && (s.owner == "Cash" || s.owner == "Mission"))
                    hud.push_back(s.rect);
            withHud += !hud.empty();
            hud.push_back(app::PauseButton::Rect(screen));
            for (const UiSubmission& s : drawn) {
                if (s.layer != UiLayer::World) continue;
                const bool label = s.shape == UiShape::Text;
                worldLabels += label;
                const glm::vec2 lo = s.rect.position, hi = s.rect.position + s.rect.size;
                if (label && (lo.x < 0 || lo.y < 0 || hi.x > screen.x || hi.y > screen.y)) {
                    ADD_FAILURE() << "frame " << run.frames << ": the label of " << s.owner << " at (" << lo.x
                                  << ", " << lo.y << ")-(" << hi.x << ", " << hi.y << ") leaves the "
                                  << screen.x << "x" << screen.y << " screen";
                    ++failures;
                }
                for (const UiRect& h : hud)
                    if (Overlap(s.rect, h)) {
                        ADD_FAILURE() << "frame " << run.frames << ": " << (label ? "the label" : "the fill")
                                      << " of " << s.owner << " at (" << lo.x << ", " << lo.y
                                      << ") is drawn over the HUD at (" << h.position.x << ", "
                                      << h.position.y << ") size (" << h.size.x << ", " << h.size.y << ")";
                        ++failures;
                    }
            }
            if (failures > 20) stop = true;
        },
        app::BotHands(&bot));

    EXPECT_GT(sampled, 150);
    EXPECT_GT(withHud, sampled / 2) << "the wallet and the caption were drawn on most frames";
    EXPECT_GT(worldLabels, sampled) << "world labels were drawn, so the check saw some";
}

INSTANTIATE_TEST_SUITE_P(LandscapeAndPortrait, HudLayoutTest,
                         ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(720, 1280)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
