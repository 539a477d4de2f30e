#include "engine/render/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "app_process.h"
#include "frame_capture.h"
#include "map_watch.h"

namespace engine {
namespace {

// Throws away what the display sent on its own, so the next poll sees only the pushed event.
void Drain(Window& window) {
    // Pumping first moves what the system has pending into SDL's queue; polling until false then
    // empties it.
    WindowEvent ignored;
    SDL_PumpEvents();
    while (window.PollEvent(ignored)) {
    }
}

TEST(WindowTest, OpensPortraitWithItsDrawableSize) {
    auto window = fixtures::OpenHiddenWindow();
    ASSERT_NE(window, nullptr) << "no display: run the window tests under scripts/with-display";
    EXPECT_EQ(window->Size(), glm::ivec2(540, 960));
    EXPECT_GE(window->PixelScale(), 1.0f);
    // Adding 0.5 before the cast rounds to the nearest pixel: a scale of 1.333 gives 719.82, which
    // becomes 720 where plain truncation would give 719.
    EXPECT_EQ(window->DrawableSize().x, static_cast<int>(540 * window->PixelScale() + 0.5f));
    EXPECT_GE(window->MsaaSamples(), 0);
}

TEST(WindowTest, MultisamplingFallsBackWhenRefused) {
    // No display format has 64 samples; the window still opens, with what the driver has.
    auto window = fixtures::OpenHiddenWindow({320, 240}, 64);
    ASSERT_NE(window, nullptr);
    EXPECT_LT(window->MsaaSamples(), 64);
}

TEST(WindowTest, SoftwareRendererDrawsWithoutMultisampling) {
    auto window = fixtures::OpenHiddenWindow({320, 240}, 4);
    ASSERT_NE(window, nullptr);
    if (!window->SoftwareRenderer()) GTEST_SKIP() << "a GPU driver keeps its multisampling";
    // Four samples were asked for, so 0 shows that the request was overridden, not that it was
    // never made.
    EXPECT_EQ(window->MsaaSamples(), 0);
}

TEST(WindowTest, ReportsSdlEventsInEngineTerms) {
    auto window = fixtures::OpenHiddenWindow();
    ASSERT_NE(window, nullptr);

    // `make` fills in a zeroed event and `check` looks at what the window reported for it.
    struct Case {
        const char* what;
        std::function<void(SDL_Event&)> make;
        std::function<void(const WindowEvent&)> check;
    };
    const Case cases[] = {
        {"quit", [](SDL_Event& e) { e.type = SDL_QUIT; },
         [](const WindowEvent& w) { EXPECT_EQ(w.type, WindowEventType::Quit); }},
        {"background", [](SDL_Event& e) { e.type = SDL_APP_WILLENTERBACKGROUND; },
         [](const WindowEvent& w) { EXPECT_EQ(w.type, WindowEventType::EnterBackground); }},
        {"focus lost",
         [](SDL_Event& e) {
             // SDL uses one type for all window events; the kind is in `window.event`.
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
         },
         [](const WindowEvent& w) { EXPECT_EQ(w.type, WindowEventType::FocusLost); }},
        {"resize",
         [](SDL_Event& e) {
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
             e.window.data1 = 960;
             e.window.data2 = 540;
         },
         [](const WindowEvent& w) {
             EXPECT_EQ(w.type, WindowEventType::Resized);
             EXPECT_EQ(w.size, glm::ivec2(960, 540));
         }},
        {"key",
         [](SDL_Event& e) {
             e.type = SDL_KEYDOWN;
             e.key.keysym.sym = SDLK_w;
             e.key.repeat = 1;
         },
         [](const WindowEvent& w) {
             EXPECT_EQ(w.type, WindowEventType::KeyDown);
             EXPECT_EQ(w.key, Key::W);
             EXPECT_TRUE(w.repeat);
         }},
        {"arrow up",
         [](SDL_Event& e) {
             // A release of the left arrow, not a press of the up arrow.
             e.type = SDL_KEYUP;
             e.key.keysym.sym = SDLK_LEFT;
         },
         [](const WindowEvent& w) {
             EXPECT_EQ(w.type, WindowEventType::KeyUp);
             EXPECT_EQ(w.key, Key::Left);
         }},
        {"mouse",
         [](SDL_Event& e) {
             e.type = SDL_MOUSEBUTTONDOWN;
             e.button.button = SDL_BUTTON_LEFT;
             e.button.x = 10;
             e.button.y = 20;
         },
         [](const WindowEvent& w) {
             EXPECT_EQ(w.type, WindowEventType::MouseDown);
             EXPECT_EQ(w.mouseButton, MouseButton::Left);
             EXPECT_EQ(w.position, glm::vec2(10.0f, 20.0f));
         }},
        {"touch in window points",
         [](SDL_Event& e) {
             e.type = SDL_FINGERDOWN;
             // SDL gives finger positions as fractions of the window: 0.5 * 540 = 270 and 0.25 *
             // 960 = 240. The resize case above only pushed an event, so the real size still
             // applies here.
             e.tfinger.x = 0.5f;
             e.tfinger.y = 0.25f;
             e.tfinger.fingerId = 7;
         },
         [](const WindowEvent& w) {
             EXPECT_EQ(w.type, WindowEventType::TouchDown);
             EXPECT_EQ(w.position, glm::vec2(270.0f, 240.0f));
             EXPECT_EQ(w.fingerId, 7);
         }},
        {"full stick left",
         [](SDL_Event& e) {
             e.type = SDL_CONTROLLERAXISMOTION;
             e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
             // The axis range is lopsided, -32768 to 32767, yet both ends must come out as exactly
             // -1 and 1. One divisor cannot do that: 32767 would overshoot on this side, and 32768
             // would fall short on the other.
             e.caxis.value = -32768;
         },
         [](const WindowEvent& w) {
             EXPECT_EQ(w.type, WindowEventType::GamepadAxis);
             EXPECT_EQ(w.gamepadAxis, GamepadAxis::LeftX);
             EXPECT_EQ(w.axisValue, -1.0f);
         }},
        {"full stick down",
         [](SDL_Event& e) {
             e.type = SDL_CONTROLLERAXISMOTION;
             e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
             e.caxis.value = 32767;
         },
         [](const WindowEvent& w) { EXPECT_EQ(w.axisValue, 1.0f); }},
        {"gamepad button",
         [](SDL_Event& e) {
             e.type = SDL_CONTROLLERBUTTONDOWN;
             e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
         },
         [](const WindowEvent& w) {
             EXPECT_EQ(w.type, WindowEventType::GamepadButtonDown);
             EXPECT_EQ(w.gamepadButton, GamepadButton::A);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drain(*window);
        // Zeroed so that fields a case leaves alone hold no garbage, such as a mouse `which` that
        // happens to mark a touch.
        SDL_Event e{};
        c.make(e);
        // 1 means queued; 0 would mean an event filter swallowed it, and a negative value an
        // error.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        WindowEvent got;
        ASSERT_TRUE(window->PollEvent(got));
        c.check(got);
    }
}

// SDL also turns each touch into mouse events; reporting both would press everything twice.
TEST(WindowTest, MouseEventsMadeFromTouchesAreDropped) {
    auto window = fixtures::OpenHiddenWindow();
    ASSERT_NE(window, nullptr);
    Drain(*window);
    SDL_Event fromTouch{};
    fromTouch.type = SDL_MOUSEBUTTONDOWN;
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    fromTouch.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&fromTouch);
    // A key queued behind the dropped event: a single `PollEvent` call must pass over the mouse
    // press and return this, since a false there would end a caller's polling loop early.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
    WindowEvent got;
    ASSERT_TRUE(window->PollEvent(got));
    EXPECT_EQ(got.type, WindowEventType::KeyDown);
    EXPECT_EQ(got.key, Key::Space);
    EXPECT_FALSE(window->PollEvent(got));
}

TEST(WindowTest, F11TogglesFullscreen) {
    WindowOptions options;
    options.size = {320, 480};
    auto window = Window::Open(options);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->Fullscreen());
    // The second round starts from the fullscreen state the first one left, so the same key must
    // switch both ways.
    for (bool expected : {true, false}) {
        Drain(*window);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&e);
        // A shown window also hears from the display (focus, exposure) in between.
        WindowEvent got;
        bool reported = false;
        // Stops at F11 or at an empty queue, whichever comes first.
        while (!reported && window->PollEvent(got))
            reported = got.type == WindowEventType::KeyDown && got.key == Key::F11;
        EXPECT_TRUE(reported) << "the key is still reported";
        // The test never asks for the switch itself; the window makes it in response to the key.
        EXPECT_EQ(window->Fullscreen(), expected);
    }
}

// A window opened to find out the renderer and closed again is never shown: whoever looks for the
// game's window (a task bar, a test driving the game) sees one window come up, the one that stays.
// A software rasteriser asked for multisampling gets such a probe.
TEST(WindowTest, OnlyTheWindowThatStaysIsEverShown) {
    fixtures::PrivateDisplay display;
    ASSERT_TRUE(display.Ready()) << "Xvfb could not start a display";
    fixtures::MapWatch watch(display.Name());
    ASSERT_TRUE(watch.Ready());
    const char* shared = std::getenv("DISPLAY");
    const std::optional<std::string> before = shared ? std::optional<std::string>(shared) : std::nullopt;
    setenv("DISPLAY", display.Name().c_str(), 1);
    WindowOptions options;
    options.size = {320, 480};
    options.msaaSamples = 4;
    auto window = Window::Open(options);
    if (before)
        setenv("DISPLAY", before->c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_NE(window, nullptr);
    const auto shown = watch.Mapped();
    ASSERT_EQ(shown.size(), 1u) << (window->SoftwareRenderer() ? "the probe was shown" : "");
    const std::optional<std::string> named = display.Xdotool({"search", "--onlyvisible", "--name", "."});
    EXPECT_EQ(named, std::to_string(shown[0]) + "\n") << "the window shown is the one that stays";
}

}  // namespace
}  // namespace engine
