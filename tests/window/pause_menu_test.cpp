// The pause menu answered with keys: each item's choice, the reset asked first, and no reset in a
// replay, which must go on as it was recorded.
#include "app/window/pause_menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

TEST(PauseMenuTest, EachItemChoosesItsOwnAndAReplayOffersNoReset) {
    struct Case {
        const char* name;
        bool offersReset;
        std::vector<PauseChoice> choices;  // by how far the highlight moved down from the top
    } cases[] = {
        {"playing",
         true,
         {PauseChoice::Resume, PauseChoice::ToggleSound, PauseChoice::ToggleMusic, PauseChoice::MusicLouder,
          PauseChoice::ToggleHaptics, PauseChoice::ResetProgress, PauseChoice::Quit}},
        {"a replay",
         false,
         {PauseChoice::Resume, PauseChoice::ToggleSound, PauseChoice::ToggleMusic, PauseChoice::MusicLouder,
          PauseChoice::ToggleHaptics, PauseChoice::Quit, PauseChoice::Resume}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PauseMenu menu;
        menu.OfferReset(c.offersReset);
        std::vector<PauseChoice> chosen;
        for (int step = 0; step < 7; ++step) {
            menu.Open();
            menu.MoveFocus(step);
            PauseChoice choice = menu.PressFocused();
            if (choice == PauseChoice::None) {
                // The question: "No" is highlighted first, "Yes" one along.
                EXPECT_EQ(menu.PressFocused(), PauseChoice::None);
                EXPECT_TRUE(menu.IsOpen());
                menu.PressFocused();
                menu.MoveFocus(1);
                choice = menu.PressFocused();
            }
            chosen.push_back(choice);
        }
        EXPECT_EQ(chosen, c.choices);
    }
}

TEST(PauseMenuTest, SidewaysTurnsTheMusicVolumeOnlyWhereItIsHighlighted) {
    PauseMenu menu;
    menu.Open();
    EXPECT_EQ(menu.Sideways(1), PauseChoice::None) << "on Resume, right moves the highlight";
    EXPECT_EQ(menu.PressFocused(), PauseChoice::ToggleSound);
    menu.MoveFocus(2);
    EXPECT_EQ(menu.Sideways(-1), PauseChoice::MusicQuieter);
    EXPECT_EQ(menu.Sideways(1), PauseChoice::MusicLouder);
    EXPECT_EQ(menu.PressFocused(), PauseChoice::MusicLouder) << "the highlight stayed on the volume";

    struct Case {
        float from;
        PauseChoice step;
        float to;
    } cases[] = {
        {0.6f, PauseChoice::MusicLouder, 0.8f},  {1.0f, PauseChoice::MusicLouder, 0.2f},
        {0.2f, PauseChoice::MusicQuieter, 0.2f}, {0.8f, PauseChoice::MusicQuieter, 0.6f},
        {0.0f, PauseChoice::MusicLouder, 0.2f},  {0.47f, PauseChoice::MusicLouder, 0.6f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(StepMusicVolume(c.from, c.step), c.to) << c.from;
}

}  // namespace
}  // namespace app
