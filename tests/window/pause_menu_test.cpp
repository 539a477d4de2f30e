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
         {PauseChoice::Resume, PauseChoice::ToggleSound, PauseChoice::ToggleHaptics,
          PauseChoice::ResetProgress, PauseChoice::Quit}},
        {"a replay",
         false,
         {PauseChoice::Resume, PauseChoice::ToggleSound, PauseChoice::ToggleHaptics, PauseChoice::Quit,
          PauseChoice::Resume}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PauseMenu menu;
        menu.OfferReset(c.offersReset);
        std::vector<PauseChoice> chosen;
        for (int step = 0; step < 5; ++step) {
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

}  // namespace
}  // namespace app
