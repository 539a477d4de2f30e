#include "app/window/pause_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/ui_pass.h"

namespace app {

namespace {
constexpr glm::vec4 kShade{0.1f, 0.06f, 0.03f, 0.55f};
constexpr glm::vec4 kCard{0.99f, 0.93f, 0.82f, 0.97f};
constexpr glm::vec4 kTitle{0.42f, 0.24f, 0.1f, 1.0f};
constexpr glm::vec4 kFocus{1.0f, 1.0f, 1.0f, 0.95f};
constexpr glm::vec4 kGreen{0.36f, 0.72f, 0.3f, 1.0f};
constexpr glm::vec4 kOrange{0.98f, 0.62f, 0.18f, 1.0f};
constexpr glm::vec4 kGrey{0.55f, 0.5f, 0.46f, 1.0f};
constexpr glm::vec4 kRed{0.86f, 0.3f, 0.24f, 1.0f};
constexpr glm::vec4 kBrown{0.5f, 0.33f, 0.2f, 1.0f};

constexpr float kButtonHeight = 56.0f;  // points
constexpr float kGap = 12.0f;
constexpr float kPadding = 28.0f;
constexpr float kTitleHeight = 72.0f;
constexpr int kResetIndex = 5;   // where the question returns the highlight
constexpr int kVolumeSteps = 5;  // of PlayerSettings::kMusicVolumeStep: 20 % to 100 %
}  // namespace

float StepMusicVolume(float volume, PauseChoice step) {
    const float unit = engine::PlayerSettings::kMusicVolumeStep;
    int at = static_cast<int>(std::lround(volume / unit));
    if (step == PauseChoice::MusicLouder) at = at >= kVolumeSteps ? 1 : at + 1;
    if (step == PauseChoice::MusicQuieter) at = at - 1;
    return static_cast<float>(std::clamp(at, 1, kVolumeSteps)) * unit;
}

PauseMenu::Look PauseMenu::LookOf(Item item, const engine::PlayerSettings& settings) {
    // The id stays while the text flips between on and off, so a press survives the change.
    switch (item) {
        case Item::Resume:
            return {"resume", "Resume", kGreen};
        case Item::Sound:
            return {"sound", settings.sound ? "Sound: on" : "Sound: off", settings.sound ? kOrange : kGrey};
        case Item::Music:
            return {"music", settings.music ? "Music: on" : "Music: off", settings.music ? kOrange : kGrey};
        case Item::MusicVolume: {
            const long percent = std::lround(settings.musicVolume * 100.0f);
            return {"music-volume", "Music volume: " + std::to_string(percent) + "%",
                    settings.music ? kOrange : kGrey};
        }
        case Item::Haptics:
            return {"haptics", settings.haptics ? "Haptics: on" : "Haptics: off",
                    settings.haptics ? kOrange : kGrey};
        case Item::Reset:
            return {"reset", "Reset progress", kRed};
        case Item::Quit:
            return {"quit", "Quit", kBrown};
        case Item::Yes:
            return {"yes", "Yes", kRed};
        case Item::No:
            return {"no", "No", kGreen};
    }
    return {"?", "?", kGrey};
}

void PauseMenu::Open() {
    curPage = Page::Menu;
    curFocus = 0;
}

void PauseMenu::Close() {
    curPage = Page::Closed;
}

std::span<const PauseMenu::Item> PauseMenu::MenuItems() const {
    if (offersReset) return kMenuItems;
    return kMenuItemsNoReset;
}

int PauseMenu::ItemCount() const {
    return curPage == Page::ConfirmReset ? static_cast<int>(kConfirmItems.size())
                                         : static_cast<int>(MenuItems().size());
}

// Does no range check: it relies on curFocus lying inside the current page's list. PressFocused
// tests IsOpen first, as a closed menu would read the menu's list here.
PauseMenu::Item PauseMenu::FocusedItem() const {
    const auto index = static_cast<size_t>(curFocus);
    return curPage == Page::ConfirmReset ? kConfirmItems[index] : MenuItems()[index];
}

PauseChoice PauseMenu::PressFocused() {
    return IsOpen() ? Choose(FocusedItem()) : PauseChoice::None;
}

PauseChoice PauseMenu::Sideways(int step) {
    if (!IsOpen()) return PauseChoice::None;
    if (FocusedItem() == Item::MusicVolume)
        return step < 0 ? PauseChoice::MusicQuieter : PauseChoice::MusicLouder;
    MoveFocus(step);
    return PauseChoice::None;
}

void PauseMenu::MoveFocus(int step) {
    if (!IsOpen()) return;
    const int n = ItemCount();
    // The remainder of a negative number is negative in C++, hence the added n: from item 0 of 5,
    // step -1 gives -1, then 4.
    curFocus = ((curFocus + step) % n + n) % n;
}

bool PauseMenu::Back() {
    if (curPage == Page::ConfirmReset) {
        curPage = Page::Menu;
        curFocus = kResetIndex;
        return false;
    }
    Close();
    return true;
}

PauseChoice PauseMenu::Choose(Item item) {
    switch (item) {
        case Item::Resume:
            Close();
            return PauseChoice::Resume;
        case Item::Sound:
            return PauseChoice::ToggleSound;
        case Item::Music:
            return PauseChoice::ToggleMusic;
        case Item::MusicVolume:
            return PauseChoice::MusicLouder;
        case Item::Haptics:
            return PauseChoice::ToggleHaptics;
        case Item::Reset:
            curPage = Page::ConfirmReset;
            curFocus = 0;  // "No" first: a stray Enter must not wipe the shop
            return PauseChoice::None;
        case Item::Quit:
            return PauseChoice::Quit;
        case Item::Yes:
            Close();
            return PauseChoice::ResetProgress;
        case Item::No:
            curPage = Page::Menu;
            curFocus = kResetIndex;
            return PauseChoice::None;
    }
    return PauseChoice::None;
}

PauseChoice PauseMenu::Draw(engine::UiPass& ui, glm::vec2 size, const engine::PlayerSettings& settings) {
    if (!IsOpen()) return PauseChoice::None;
    using engine::Anchor;
    using engine::TextStyle;
    ui.Panel({{0.0f, 0.0f}, size}, kShade, 0.0f);

    const bool confirming = curPage == Page::ConfirmReset;
    // 40 points of margin, 400 wide at most, 160 at least: a window 375 wide gets 335, one 180
    // wide gets 160 rather than 140.
    const float width = std::max(160.0f, std::min(400.0f, size.x - 40.0f));
    const std::span<const Item> items = MenuItems();
    const int rows = confirming ? 1 : static_cast<int>(items.size());
    // The last row has no gap below it, so one is taken off: five rows give 56 + 72 + 5 * 78 - 14
    // = 504, the question's single row 192.
    const float height =
        2.0f * kPadding + kTitleHeight + static_cast<float>(rows) * (kButtonHeight + kGap) - kGap;
    // In a window shorter than the card, the top is pinned to 0, so the title and first rows stay
    // in view.
    const glm::vec2 card{0.5f * (size.x - width), std::max(0.0f, 0.5f * (size.y - height))};
    ui.Panel({card, {width, height}}, kCard, 28.0f);
    ui.Text(confirming ? "Reset all progress?" : "Paused",
            {card.x + 0.5f * width, card.y + kPadding + 0.5f * kTitleHeight},
            TextStyle{confirming ? 34.0f : 44.0f, kTitle, Anchor::Centre, false});

    const float inner = width - 2.0f * kPadding;
    const float top = card.y + kPadding + kTitleHeight;
    bool pressed = false;
    Item pressedItem = Item::Resume;
    // Draws the highlight first, as a rim 4 points wide behind the button. If several buttons
    // report a press in one frame the first wins, but the rest are still drawn.
    auto button = [&](Item item, int index, const engine::UiRect& rect) {
        if (index == curFocus) ui.Panel({rect.position - 4.0f, rect.size + 8.0f}, kFocus, 20.0f);
        const Look look = LookOf(item, settings);
        if (ui.Button(look.id, rect, look.text, look.colour) && !pressed) {
            pressed = true;
            pressedItem = item;
            curFocus = index;
        }
    };

    if (confirming) {
        const float half = 0.5f * (inner - kGap);
        button(kConfirmItems[0], 0, {{card.x + kPadding, top}, {half, kButtonHeight}});
        button(kConfirmItems[1], 1, {{card.x + kPadding + half + kGap, top}, {half, kButtonHeight}});
    } else {
        for (size_t i = 0; i < items.size(); ++i) {
            const float y = top + static_cast<float>(i) * (kButtonHeight + kGap);
            button(items[i], static_cast<int>(i), {{card.x + kPadding, y}, {inner, kButtonHeight}});
        }
    }
    // Choose waits until the buttons are drawn, because it may change the page and the highlight
    // they are drawn from.
    return pressed ? Choose(pressedItem) : PauseChoice::None;
}

}  // namespace app
