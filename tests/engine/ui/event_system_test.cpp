#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts its button's clicks through a bound operation.
class ClickCounter : public Component {
public:
    int clicks = 0;
    void Count() { ++clicks; }
    static void Describe(TypeBuilder<ClickCounter>& t) { t.Operation("Count", &ClickCounter::Count); }
};

// What a late-frame watcher (the button pulse) sees in each frame.
class LateWatcher : public Component {
public:
    std::vector<std::string> seen;
    void LateUpdate() override {
        EventSystem& events = EventSystem::Of(scene());
        GameObject* selected = events.Selected();
        seen.push_back(std::string(events.PointerDownThisFrame() ? "down " : "- ") +
                       (selected ? selected->Name() : "none"));
    }
};

// On a 540 x 960 screen: Buy (upper middle, 200 x 100), Sell drawn over Buy's right half, Back in
// the top left, and a Popup panel over the bottom half with its own OK button.
class EventSystemTest : public ::testing::Test {
public:
    EventSystemTest() {
        TypeRegistry::Get().Register<ClickCounter>("UiClickCounter");
        auto build = scene.Build();
        GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<RectLayout>().stretch = true;
        buy = &MakeButton(canvas, "Buy", {0.5f, 0.3f}, {0, 0}, {200, 100});
        sell = &MakeButton(canvas, "Sell", {0.5f, 0.3f}, {100, 0}, {200, 100});
        back = &MakeButton(canvas, "Back", {0, 0}, {60, 60}, {100, 100});
        popup = &scene.CreateObject("Popup", &canvas.transform());
        RectLayout& area = popup->AddComponent<RectLayout>();
        area.anchor = {0.5f, 1};
        area.pivot = {0.5f, 1};
        area.size = {540, 480};
        area.raycastTarget = true;
        popupGroup = &popup->AddComponent<PanelGroup>();
        ok = &MakeButton(*popup, "OK", {0.5f, 0.5f}, {0, 0}, {200, 100});
        watcher = &scene.CreateObject("Watcher").AddComponent<LateWatcher>();
    }

    Button& MakeButton(GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 offset,
                       glm::vec2 size) {
        GameObject& o = scene.CreateObject(name, &parent.transform());
        o.SetTag("Button");
        RectLayout& r = o.AddComponent<RectLayout>();
        r.anchor = anchor;
        r.offset = offset;
        r.size = size;
        o.AddComponent<ClickCounter>();
        Button& b = o.AddComponent<Button>();
        ButtonCall call;
        call.target = o;
        call.component = "UiClickCounter";
        call.operation = "Count";
        b.onClick = {call};
        return b;
    }

    int Clicks(Button* b) { return b->GetComponent<ClickCounter>()->clicks; }
    void Tap(glm::vec2 p) {
        events.FeedPointer(true, p);
        events.FeedPointer(false, p);
        scene.Frame(kFrame);
    }

    Scene scene;
    EventSystem& events = EventSystem::Of(scene);
    Button *buy, *sell, *back, *ok;
    GameObject* popup;
    PanelGroup* popupGroup;
    LateWatcher* watcher;
};

TEST_F(EventSystemTest, HitTestFindsTheTopMostInteractableButton) {
    const glm::vec2 buyOnly{200, 288}, overlap{300, 288}, backPoint{70, 70}, okPoint{270, 720},
        floor{270, 400};
    struct Case {
        const char* name;
        void (*set)(EventSystemTest&);
        glm::vec2 point;
        Button* EventSystemTest::*expected;
    } cases[] = {
        {"a lone button", nullptr, buyOnly, &EventSystemTest::buy},
        {"the later sibling is on top", nullptr, overlap, &EventSystemTest::sell},
        {"the corner button", nullptr, backPoint, &EventSystemTest::back},
        {"nothing there", nullptr, floor, nullptr},
        {"a button on a popup", nullptr, okPoint, &EventSystemTest::ok},
        {"the popup's background catches the touch", nullptr, {20, 940}, nullptr},
        {"a greyed-out top button blocks the one under it",
         [](EventSystemTest& t) { t.sell->interactable = false; }, overlap, nullptr},
        {"an inactive button lets the touch through",
         [](EventSystemTest& t) { t.sell->gameObject().SetActive(false); }, overlap, &EventSystemTest::buy},
        {"a disabled button lets the touch through", [](EventSystemTest& t) { t.sell->SetEnabled(false); },
         overlap, &EventSystemTest::buy},
        {"a panel that is not interactable", [](EventSystemTest& t) { t.popupGroup->interactable = false; },
         okPoint, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set) c.set(*this);
        Button* expected = c.expected ? this->*c.expected : nullptr;
        EXPECT_EQ(events.HitTest(c.point), expected);
        sell->interactable = true;
        sell->SetEnabled(true);
        sell->gameObject().SetActive(true);
        popupGroup->interactable = true;
    }
}

TEST_F(EventSystemTest, AHiddenPanelLetsTouchesThroughToWhatIsUnderIt) {
    GameObject& under = scene.CreateObject("Under", popup->transform().Parent());
    under.transform().SetSiblingIndex(0);  // drawn first, beneath the popup
    RectLayout& r = under.AddComponent<RectLayout>();
    r.anchor = {0.5f, 1};
    r.pivot = {0.5f, 1};
    r.size = {540, 100};
    under.AddComponent<Button>();
    EXPECT_EQ(events.Raycast({270, 940}), popup);
    // The game hides a panel by fading it out and letting touches through.
    popupGroup->alpha = 0;
    popupGroup->interactable = false;
    popupGroup->blocksRaycasts = false;
    EXPECT_EQ(events.HitTest({270, 940}), under.GetComponent<Button>());
    EXPECT_EQ(events.HitTest({270, 720}), nullptr);  // the hidden OK button is not there to press
}

TEST_F(EventSystemTest, PressSelectsAndReleaseOnTheSameButtonClicks) {
    events.FeedPointer(true, {200, 288});
    scene.Frame(kFrame);
    EXPECT_EQ(events.Selected(), &buy->gameObject());
    EXPECT_EQ(events.Pressed(), buy);
    EXPECT_TRUE(events.IsPointerDown());
    EXPECT_EQ(Clicks(buy), 0);
    events.FeedPointer(true, {210, 280});  // a move while held is no new press
    scene.Frame(kFrame);
    events.FeedPointer(false, {210, 280});
    scene.Frame(kFrame);
    EXPECT_EQ(Clicks(buy), 1);
    EXPECT_EQ(events.Pressed(), nullptr);
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"down Buy", "- Buy", "- Buy"}));

    // Dragged off before the release: no click, the selection stays.
    events.FeedPointer(true, {200, 288});
    events.FeedPointer(false, {70, 70});
    scene.Frame(kFrame);
    EXPECT_EQ(Clicks(buy), 1);
    EXPECT_EQ(Clicks(back), 0);
    EXPECT_EQ(events.Selected(), &buy->gameObject());

    // A press on nothing clears the selection; a tap inside one frame clicks once.
    Tap({270, 400});
    EXPECT_EQ(events.Selected(), nullptr);
    Tap({70, 70});
    EXPECT_EQ(Clicks(back), 1);
    EXPECT_EQ(events.Selected(), &back->gameObject());
    EXPECT_EQ(watcher->seen.back(), "down Back");
}

TEST_F(EventSystemTest, AButtonThatTurnsNonInteractableWhileHeldIsNotClicked) {
    events.FeedPointer(true, {270, 720});
    scene.Frame(kFrame);
    EXPECT_EQ(events.Pressed(), ok);
    popupGroup->interactable = false;
    events.FeedPointer(false, {270, 720});
    scene.Frame(kFrame);
    EXPECT_EQ(Clicks(ok), 0);
}

// A modal sheet like the shop's upgrade sheets, 500 x 620 in the middle of the screen: a close
// button in its top right corner, then three price buttons in a column, the middle one greyed.
class ModalSheetTest : public EventSystemTest {
public:
    ModalSheetTest() {
        auto build = scene.Build();
        sheet = &scene.CreateObject("Sheet");
        RectLayout& r = sheet->AddComponent<RectLayout>();
        r.size = {500, 620};
        r.raycastTarget = true;
        sheetGroup = &sheet->AddComponent<PanelGroup>();
        sheetGroup->modal = true;
        close = &MakeButton(*sheet, "Close", {1, 0}, {-48, 48}, {68, 68});
        close->cancel = true;
        for (int i = 0; i < 3; ++i)
            rows.push_back(&MakeButton(*sheet, ("Row" + std::to_string(i)).c_str(), {1, 0},
                                       {-112, 191.0f + 164.0f * static_cast<float>(i)}, {156, 96}));
        rows[1]->interactable = false;
    }

    std::string SelectedName() const {
        GameObject* o = events.Selected();
        return o ? o->Name() : "none";
    }
    // Feeds each command and runs a frame; returns the selection after each.
    std::vector<std::string> Run(std::initializer_list<UiCommand> commands) {
        std::vector<std::string> names;
        for (UiCommand c : commands) {
            EXPECT_TRUE(events.FeedCommand(c));
            scene.Frame(kFrame);
            names.push_back(SelectedName());
        }
        return names;
    }

    GameObject* sheet;
    PanelGroup* sheetGroup;
    Button* close;
    std::vector<Button*> rows;
};

TEST_F(ModalSheetTest, ArrowsMoveTheSelectionAlongTheSheetAndSubmitPressesIt) {
    using C = UiCommand;
    // The first key only shows the focus, on the first row rather than the close button; the
    // greyed row is passed over; past the last row the selection comes round to the top, and
    // from the top to the bottom; nothing lies left.
    EXPECT_EQ(Run({C::Down, C::Down, C::Down, C::Up, C::Left, C::Up}),
              (std::vector<std::string>{"Row0", "Row2", "Close", "Row2", "Row2", "Row0"}));
    EXPECT_TRUE(events.FocusVisible());
    EXPECT_EQ(Clicks(close), 0);
    EXPECT_EQ(Clicks(rows[0]), 0);
    Run({C::Submit});
    EXPECT_EQ(Clicks(rows[0]), 1);

    // The pointer takes the selection and hides the mark; the next key marks what the pointer
    // picked, and only the one after presses it.
    const glm::vec2 onRow2 = RectLayout::RectOf(rows[2]->gameObject()).Centre();
    Tap(onRow2);
    EXPECT_EQ(Clicks(rows[2]), 1);
    EXPECT_FALSE(events.FocusVisible());
    EXPECT_EQ(Run({C::Submit}), (std::vector<std::string>{"Row2"}));
    EXPECT_TRUE(events.FocusVisible());
    EXPECT_EQ(Clicks(rows[2]), 1);
    Run({C::Submit});
    EXPECT_EQ(Clicks(rows[2]), 2);

    // Closed with Cancel, the sheet keeps its selection unmarked: Submit marks before it presses.
    Run({C::Cancel});
    EXPECT_EQ(Clicks(close), 1);
    EXPECT_FALSE(events.FocusVisible());
    Run({C::Submit});
    EXPECT_EQ(Clicks(rows[2]), 2);

    // A press on nothing clears it: Submit then only selects again.
    Tap({5, 5});
    EXPECT_EQ(Run({C::Submit}), (std::vector<std::string>{"Row0"}));
    EXPECT_EQ(Clicks(rows[0]), 1);
    EXPECT_EQ(Clicks(close), 1);
}

TEST_F(ModalSheetTest, OnlyAShownModalSheetTakesCommandsAndCancelPressesItsCloseButton) {
    struct Case {
        const char* name;
        void (*set)(ModalSheetTest&);
    } cases[] = {
        {"not modal", [](ModalSheetTest& t) { t.sheetGroup->modal = false; }},
        {"faded out", [](ModalSheetTest& t) { t.sheetGroup->alpha = 0; }},
        {"not interactable", [](ModalSheetTest& t) { t.sheetGroup->interactable = false; }},
        {"inactive", [](ModalSheetTest& t) { t.sheet->SetActive(false); }},
        {"its group switched off", [](ModalSheetTest& t) { t.sheetGroup->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*this);
        for (UiCommand command : {UiCommand::Down, UiCommand::Submit, UiCommand::Cancel})
            EXPECT_FALSE(events.FeedCommand(command));
        scene.Frame(kFrame);
        EXPECT_EQ(events.Selected(), nullptr);
        sheetGroup->modal = true;
        sheetGroup->alpha = 1;
        sheetGroup->interactable = true;
        sheet->SetActive(true);
        sheetGroup->SetEnabled(true);
    }

    EXPECT_TRUE(events.FeedCommand(UiCommand::Cancel));
    scene.Frame(kFrame);
    EXPECT_EQ(Clicks(close), 1);
    // Without a close button to press, Escape is left to the app (its pause menu).
    close->interactable = false;
    EXPECT_FALSE(events.FeedCommand(UiCommand::Cancel));
    close->interactable = true;
    close->cancel = false;
    EXPECT_FALSE(events.FeedCommand(UiCommand::Cancel));
    scene.Frame(kFrame);
    EXPECT_EQ(Clicks(close), 1);
}

}  // namespace
}  // namespace engine
