#include "app/window/window_game.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "app/session.h"
#include "engine/core/scene.h"
#include "engine/fx/audio.h"
#include "engine/render/window.h"

namespace {

// Making the sounds takes tens of milliseconds on a slow machine: the window shows its first
// frame without waiting for them, and they are there from the next frame on.
TEST(WindowGameTest, TheFirstFrameIsShownBeforeTheSoundsAreMade) {
    ASSERT_TRUE(engine::Window::HasDisplay())
        << "no display: run the window tests under scripts/with-display";
    app::SessionOptions session;
    session.memory = true;
    session.scenePath = BREADSHOP_TEST_DATA "/scenes/window_shop.json";
    app::WindowRunOptions options;
    options.writeUserFiles = false;
    std::atomic<bool> stop{false};
    std::vector<bool> made;
    options.afterFrame = [&](app::WindowGame& game, long frame) {
        made.push_back(!engine::Audio::Of(game.GetScene()).Recipes().Empty());
        if (frame == 2) stop = true;
    };
    app::WindowGame game(session, options);
    ASSERT_TRUE(game.Run(stop));
    EXPECT_EQ(made, (std::vector<bool>{false, true, true}));
}

}  // namespace
