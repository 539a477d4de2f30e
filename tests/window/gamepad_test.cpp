// The game played with a gamepad, in process: a virtual SDL joystick stands in for the pad, so
// its stick and buttons go through the real window, input router and pause menu, and its rumble
// callback feels what the haptics deliver. Every wait counts frames, never the clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/window/window_game.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fx/audio.h"
#include "engine/fx/haptics.h"
#include "engine/render/window.h"
#include "engine/ui/panel_group.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/offline_earnings.h"
#include "game/systems/player/player_movement.h"

namespace {

// A pad with every standard button and axis: SDL maps a virtual game controller's buttons and
// axes in the order of its masks, so with full masks index and SDL_GameController enum agree.
class VirtualPad {
public:
    VirtualPad() {
        // SDL drops a pad's events while its window lacks the focus, and on the display the
        // window tests share another test's window may hold it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    bool Attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
        desc.name = "Test pad";
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) -> int {
            if (low > 0 || high > 0) ++static_cast<VirtualPad*>(self)->rumbles;
            return 0;
        };
        // A reference of its own on the joystick subsystem: the window quits its share when it
        // closes, before the pad is detached.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
        subsystem = true;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return false;
        joystick = SDL_JoystickOpen(index);
        return joystick != nullptr;
    }
    ~VirtualPad() {
        if (joystick != nullptr) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
            SDL_JoystickClose(joystick);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // The window has opened the pad as a game controller: only then do its axes and buttons
    // reach the game as controller events.
    bool OpenedByTheWindow() const {
        return joystick != nullptr &&
               SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joystick)) != nullptr;
    }
    void Axis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }

    int rumbles = 0;

private:
    SDL_Joystick* joystick = nullptr;
    bool subsystem = false;
};

// A script of steps, one a frame at most: each acts once, then waits (up to its limit of frames)
// until its check holds before the next one acts.
struct Step {
    std::string name;
    std::function<void(app::WindowGame&)> act;
    std::function<bool(app::WindowGame&)> done;
    long maxFrames = 120;
};

class Script {
public:
    explicit Script(std::vector<Step> steps) : steps(std::move(steps)) {}

    void Frame(app::WindowGame& game) {
        if (finished()) return;
        Step& step = steps[at];
        if (!acted) {
            if (step.act) step.act(game);
            acted = true;
            waited = 0;
            return;
        }
        if (!step.done || step.done(game)) {
            ++at;
            acted = false;
        } else if (++waited > step.maxFrames) {
            failed = step.name;
            at = steps.size();
        }
        if (finished()) stop = true;
    }
    bool finished() const { return at >= steps.size(); }

    std::atomic<bool> stop{false};
    std::string failed;  // the step that timed out

private:
    std::vector<Step> steps;
    size_t at = 0;
    bool acted = false;
    long waited = 0;
};

glm::vec3 BakerPosition(app::WindowGame& game) {
    auto* baker = game.GetScene().FindObjectOfType<game::PlayerMovement>();
    return baker ? baker->gameObject().transform().Position() : glm::vec3(0.0f);
}

// A press is a frame down, then up: SDL reports the edge when it next pumps its events.
Step Press(const std::string& name, VirtualPad& pad, SDL_GameControllerButton button,
           std::function<bool(app::WindowGame&)> done) {
    return {name, [&pad, button](app::WindowGame&) { pad.Button(button, true); },
            [&pad, button, done](app::WindowGame& game) {
                pad.Button(button, false);
                return done(game);
            }};
}

bool MusicHeard(app::WindowGame& game) {
    return engine::Audio::Of(game.GetScene()).IsMusicPlaying();
}

TEST(GamepadTest, TheStickWalksStartPausesTheDPadAndAWorkTheMenuAndPulsesRumble) {
    ASSERT_TRUE(engine::Window::HasDisplay())
        << "no display: run the window tests under scripts/with-display";
    VirtualPad pad;
    glm::vec3 from(0.0f);
    int rumblesBefore = 0;
    int joined = 0;
    Script script({
        {"the pad joins", [&](app::WindowGame&) { ASSERT_TRUE(pad.Attach()) << SDL_GetError(); },
         [&](app::WindowGame&) { return pad.OpenedByTheWindow() && ++joined > 3; }},
        {"the left stick walks the baker",
         [&](app::WindowGame& game) {
             from = BakerPosition(game);
             pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
         },
         // Held, a stick reports nothing new; nudged by one step each frame it keeps reporting, so
         // a first report the window read before the game listened is not the only one.
         [&, nudge = 0](app::WindowGame& game) mutable {
             pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(SDL_JOYSTICK_AXIS_MAX - (++nudge & 1)));
             return glm::distance(BakerPosition(game), from) > 1.0f;
         },
         600},
        {"the stick let go", [&](app::WindowGame&) { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0); },
         [&](app::WindowGame& game) {
             const glm::vec3 now = BakerPosition(game);
             const bool still = glm::distance(now, from) < 1e-4f;
             from = now;
             return still;
         }},
        {"music plays in the shop", nullptr, MusicHeard, 5},
        Press("Start pauses and stops the music", pad, SDL_CONTROLLER_BUTTON_START,
              [](app::WindowGame& game) { return game.Paused() && !MusicHeard(game); }),
        {"the pause holds the baker",
         [&](app::WindowGame& game) {
             from = BakerPosition(game);
             pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
         },
         [&, frames = 0](app::WindowGame& game) mutable {
             EXPECT_EQ(BakerPosition(game), from);
             return ++frames > 10;
         }},
        {"stick released", [&](app::WindowGame&) { pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, nullptr},
        Press("down to sound", pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, [](app::WindowGame&) { return true; }),
        Press("down to music", pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, [](app::WindowGame&) { return true; }),
        Press("A turns the music off", pad, SDL_CONTROLLER_BUTTON_A,
              [](app::WindowGame& game) { return !game.Settings().music; }),
        Press("down to its volume", pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
              [](app::WindowGame&) { return true; }),
        Press("right turns it up", pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
              [](app::WindowGame& game) { return game.Settings().musicVolume > 0.7f; }),
        Press("left turns it down", pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
              [](app::WindowGame& game) { return game.Settings().musicVolume < 0.7f; }),
        Press("up to music", pad, SDL_CONTROLLER_BUTTON_DPAD_UP, [](app::WindowGame&) { return true; }),
        Press("A turns the music on", pad, SDL_CONTROLLER_BUTTON_A,
              [](app::WindowGame& game) { return game.Settings().music && !MusicHeard(game); }),
        {"haptics on: a pulse rumbles the pad",
         [&](app::WindowGame& game) {
             rumblesBefore = pad.rumbles;
             engine::Haptics::Of(game.GetScene()).RigidImpact();
         },
         [&](app::WindowGame&) { return pad.rumbles == rumblesBefore + 1; }, 2},
        Press("down to the volume again", pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
              [](app::WindowGame&) { return true; }),
        Press("down to haptics", pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, [](app::WindowGame&) { return true; }),
        Press("A turns haptics off", pad, SDL_CONTROLLER_BUTTON_A,
              [](app::WindowGame& game) { return !game.Settings().haptics; }),
        {"haptics off: no rumble",
         [&](app::WindowGame& game) {
             rumblesBefore = pad.rumbles;
             engine::Haptics::Of(game.GetScene()).RigidImpact();
         },
         [&, frames = 0](app::WindowGame&) mutable {
             EXPECT_EQ(pad.rumbles, rumblesBefore);
             return ++frames > 3;
         }},
        Press("B resumes and the music comes back", pad, SDL_CONTROLLER_BUTTON_B,
              [](app::WindowGame& game) { return !game.Paused() && MusicHeard(game); }),
        {"hidden, the music stops",
         [](app::WindowGame&) {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_MINIMIZED;
             SDL_PushEvent(&e);
         },
         [](app::WindowGame& game) { return !MusicHeard(game); }},
        {"shown again, it plays",
         [](app::WindowGame&) {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_RESTORED;
             SDL_PushEvent(&e);
         },
         MusicHeard},
    });

    app::SessionOptions session;
    session.memory = true;
    session.scenePath = BREADSHOP_TEST_DATA "/scenes/window_shop.json";
    app::WindowRunOptions options;
    options.writeUserFiles = false;
    options.afterFrame = [&](app::WindowGame& game, long) { script.Frame(game); };
    app::WindowGame game(session, options);
    ASSERT_TRUE(game.Run(script.stop));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(script.failed, "") << "timed out waiting for this step";
}

// Back after an hour by the machine's clock, with a rate from the last session: the sheet is
// up from the first frame, and the pad presses its Collect.
TEST(GamepadTest, ABakerBackAfterAnHourCollectsWhatTheHelpEarnedWithA) {
    ASSERT_TRUE(engine::Window::HasDisplay())
        << "no display: run the window tests under scripts/with-display";
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    VirtualPad pad;
    int32_t pending = 0;
    int joined = 0;
    Script script({
        {"the sheet is up", [&](app::WindowGame&) { ASSERT_TRUE(pad.Attach()) << SDL_GetError(); },
         [&](app::WindowGame& game) {
             auto* away = game.GetScene().FindObjectOfType<game::OfflineEarnings>();
             if (away == nullptr || !away->sheet) return false;
             pending = away->Pending();
             return pending > 0 && away->sheet->alpha == 1.0f && pad.OpenedByTheWindow() && ++joined > 3;
         }},
        // As on any sheet, the first press of the D-pad shows the highlight, on its one button.
        Press("the D-pad finds Collect", pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
              [](app::WindowGame&) { return true; }),
        Press("A collects", pad, SDL_CONTROLLER_BUTTON_A,
              [&](app::WindowGame& game) {
                  auto* away = game.GetScene().FindObjectOfType<game::OfflineEarnings>();
                  return away->Pending() == 0 && away->sheet->alpha == 0.0f;
              }),
    });

    app::SessionOptions session;
    session.memory = true;
    session.scenePath = BREADSHOP_ASSETS_DIR "/scenes/shop.json";
    session.startValues = {{"Added", int32_t{1}},
                           {std::string(game::PrefKeys::OfflineRate), int32_t{100}},
                           {std::string(game::PrefKeys::LastSeen),
                            static_cast<int32_t>(now - 3600 - game::OfflineEarnings::kLastSeenEpoch)}};
    app::WindowRunOptions options;
    options.writeUserFiles = false;
    options.afterFrame = [&](app::WindowGame& game, long) { script.Frame(game); };
    app::WindowGame game(session, options);
    ASSERT_TRUE(game.Run(script.stop));
    EXPECT_EQ(script.failed, "") << "timed out waiting for this step";
    // An hour away pays the cap: 10 % of $100 a minute for half an hour.
    EXPECT_NEAR(pending, 300, 1);
}

}  // namespace
