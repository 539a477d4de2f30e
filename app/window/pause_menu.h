#pragma once
// The pause menu Escape opens: resume, sound on/off, music on/off and its volume, haptics on/off,
// reset progress (asked first) and quit. It is drawn with the UI pass and answered with the
// pointer, or with the keys and the gamepad: up and down move the highlight, Enter or A presses
// it, Escape or B goes back; left and right turn the music volume while it is highlighted and
// move the highlight elsewhere. It only reports the choice; the loop acts on it.
#include <array>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <string>
#include <string_view>

#include "engine/store/settings_file.h"

namespace engine {
class UiPass;
}

namespace app {

enum class PauseChoice {
    None,
    Resume,
    ToggleSound,
    ToggleMusic,
    MusicLouder,  // a step up; from the loudest, round to the quietest
    MusicQuieter,
    ToggleHaptics,
    ResetProgress,
    Quit
};

// The music volume one menu step from `volume`, on the menu's steps: louder wraps from the loudest
// to the quietest step (a press cycles), quieter stops at the quietest.
float StepMusicVolume(float volume, PauseChoice step);

class PauseMenu {
public:
    bool IsOpen() const { return curPage != Page::Closed; }
    void Open();
    void Close();
    // Without the reset item (a replay, which must go on as it was recorded).
    void OfferReset(bool offered) { offersReset = offered; }

    // Moves the highlight by `step` items, wrapping around.
    void MoveFocus(int step);
    // Presses the highlighted item now, so keys typed quickly act in the order they came.
    PauseChoice PressFocused();
    // Left (-1) or right (+1): the music volume when it is highlighted, else the highlight moves.
    PauseChoice Sideways(int step);
    // From the question back to the menu; from the menu, closes it. Returns true when closed.
    bool Back();

    // Draws the open menu over a window of `size` points and returns what was chosen in it.
    PauseChoice Draw(engine::UiPass& ui, glm::vec2 size, const engine::PlayerSettings& settings);

private:
    enum class Page { Closed, Menu, ConfirmReset };
    enum class Item { Resume, Sound, Music, MusicVolume, Haptics, Reset, Quit, Yes, No };

    static constexpr std::array<Item, 7> kMenuItems{
        Item::Resume, Item::Sound, Item::Music, Item::MusicVolume, Item::Haptics, Item::Reset, Item::Quit};
    static constexpr std::array<Item, 6> kMenuItemsNoReset{Item::Resume,      Item::Sound,   Item::Music,
                                                           Item::MusicVolume, Item::Haptics, Item::Quit};
    static constexpr std::array<Item, 2> kConfirmItems{Item::No, Item::Yes};

    struct Look {
        const char* id;
        std::string text;
        glm::vec4 colour;
    };
    static Look LookOf(Item item, const engine::PlayerSettings& settings);
    std::span<const Item> MenuItems() const;
    int ItemCount() const;
    Item FocusedItem() const;
    PauseChoice Choose(Item item);

    bool offersReset = true;
    Page curPage = Page::Closed;
    int curFocus = 0;
};

}  // namespace app
