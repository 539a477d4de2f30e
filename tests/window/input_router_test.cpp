// The window's devices handed to the scene, without a window: key, button and pointer events
// fed to the router as the window loop does, read back from the stick and the scene's UI.
#include "app/window/input_router.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/input/virtual_stick.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/rect_layout.h"

namespace app {
namespace {

using engine::GamepadButton;
using engine::Key;
using engine::WindowEvent;
using engine::WindowEventType;

constexpr float kFrame = 1.0f / 60.0f;

class RouterClicks : public engine::Component {
public:
    int clicks = 0;
    void Count() { ++clicks; }
    static void Describe(engine::TypeBuilder<RouterClicks>& t) { t.Operation("Count", &RouterClicks::Count); }
};

WindowEvent KeyEvent(Key key, bool down, bool repeat = false) {
    WindowEvent e;
    e.type = down ? WindowEventType::KeyDown : WindowEventType::KeyUp;
    e.key = key;
    e.repeat = repeat;
    return e;
}

WindowEvent PadButton(GamepadButton button) {
    WindowEvent e;
    e.type = WindowEventType::GamepadButtonDown;
    e.gamepadButton = button;
    return e;
}

WindowEvent Mouse(WindowEventType type, glm::vec2 at) {
    WindowEvent e;
    e.type = type;
    e.mouseButton = engine::MouseButton::Left;
    e.position = at;
    return e;
}

// The stick, and a modal sheet in the middle of the 540 x 960 screen with a close button in its
// top right corner and one price button below it.
class InputRouterTest : public ::testing::Test {
protected:
    InputRouterTest() {
        engine::TypeRegistry::Get().Register<RouterClicks>("RouterClicks");
        auto build = scene.Build();
        stick = &scene.CreateObject("Stick").AddComponent<engine::VirtualStick>();
        sheet = &scene.CreateObject("Sheet");
        auto& area = sheet->AddComponent<engine::RectLayout>();
        area.size = {500, 620};
        area.raycastTarget = true;
        group = &sheet->AddComponent<engine::PanelGroup>();
        group->modal = true;
        close = &MakeButton("Close", {-48, 48});
        close->cancel = true;
        buy = &MakeButton("Buy", {-112, 191});
        router.SetScene(scene);
    }

    engine::Button& MakeButton(const char* name, glm::vec2 offset) {
        engine::GameObject& o = scene.CreateObject(name, &sheet->transform());
        auto& r = o.AddComponent<engine::RectLayout>();
        r.anchor = {1, 0};
        r.offset = offset;
        r.size = {120, 90};
        o.AddComponent<RouterClicks>();
        auto& b = o.AddComponent<engine::Button>();
        engine::ButtonCall call;
        call.target = o;
        call.component = "RouterClicks";
        call.operation = "Count";
        b.onClick = {call};
        return b;
    }

    void Hide() {
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    int Clicks(engine::Button* b) { return b->GetComponent<RouterClicks>()->clicks; }
    // Handles the event and runs the frame that acts on it; returns whether the UI took it.
    bool Send(const WindowEvent& e) {
        const bool taken = router.Handle(e);
        scene.Frame(kFrame);
        return taken;
    }
    std::string Selected() {
        engine::GameObject* o = engine::EventSystem::Of(scene).Selected();
        return o ? o->Name() : "none";
    }

    engine::Scene scene;
    InputRouter router;
    engine::VirtualStick* stick = nullptr;
    engine::GameObject* sheet = nullptr;
    engine::PanelGroup* group = nullptr;
    engine::Button* close = nullptr;
    engine::Button* buy = nullptr;
};

TEST_F(InputRouterTest, AShownSheetTakesTheArrowsEnterAndEscapeAndTheStickStaysStill) {
    // The first arrow shows the focus on the price button, not the close button.
    EXPECT_TRUE(Send(KeyEvent(Key::Down, true)));
    EXPECT_EQ(Selected(), "Buy");
    EXPECT_EQ(stick->Value(), glm::vec2(0));
    EXPECT_FALSE(Send(KeyEvent(Key::Down, false)));
    EXPECT_TRUE(Send(KeyEvent(Key::Down, true)));
    EXPECT_EQ(Selected(), "Close");
    // Held, the arrow repeats round the sheet; an arrow whose press went elsewhere does not.
    EXPECT_TRUE(Send(KeyEvent(Key::Down, true, true)));
    EXPECT_EQ(Selected(), "Buy");
    EXPECT_FALSE(Send(KeyEvent(Key::Down, false)));
    EXPECT_FALSE(Send(KeyEvent(Key::Up, true, true)));
    EXPECT_EQ(Selected(), "Buy");
    EXPECT_TRUE(Send(KeyEvent(Key::Enter, true)));
    EXPECT_EQ(Clicks(buy), 1);
    EXPECT_EQ(stick->Value(), glm::vec2(0));
    EXPECT_TRUE(Send(KeyEvent(Key::Escape, true)));
    EXPECT_EQ(Clicks(close), 1);
    EXPECT_EQ(Clicks(buy), 1);

    // The gamepad the same way (the close left nothing marked, so the first press marks the
    // selection again); Start stays with the window (the pause menu).
    EXPECT_TRUE(Send(PadButton(GamepadButton::DPadUp)));
    EXPECT_EQ(Selected(), "Buy");
    EXPECT_TRUE(Send(PadButton(GamepadButton::DPadUp)));
    EXPECT_EQ(Selected(), "Close");
    EXPECT_TRUE(Send(PadButton(GamepadButton::DPadDown)));
    EXPECT_TRUE(Send(PadButton(GamepadButton::A)));
    EXPECT_EQ(Clicks(buy), 2);
    EXPECT_TRUE(Send(PadButton(GamepadButton::B)));
    EXPECT_EQ(Clicks(close), 2);
    EXPECT_FALSE(Send(PadButton(GamepadButton::Start)));

    // A press on the sheet presses its button and never starts the stick.
    const glm::vec2 onBuy = engine::RectLayout::RectOf(buy->gameObject()).Centre();
    EXPECT_FALSE(Send(Mouse(WindowEventType::MouseDown, onBuy)));
    Send(Mouse(WindowEventType::MouseMove, onBuy + glm::vec2(-200, 0)));
    EXPECT_EQ(stick->Value(), glm::vec2(0));
    EXPECT_FALSE(stick->IsDragging());
    Send(Mouse(WindowEventType::MouseUp, onBuy + glm::vec2(-200, 0)));
    EXPECT_EQ(Clicks(buy), 2);  // let go off the button
}

TEST_F(InputRouterTest, WithoutASheetKeysSteerAndEscapeIsLeftToTheWindow) {
    Hide();
    EXPECT_FALSE(Send(KeyEvent(Key::Up, true)));
    EXPECT_EQ(stick->Vertical(), 1.0f);
    EXPECT_FALSE(Send(KeyEvent(Key::Escape, true)));
    EXPECT_FALSE(Send(KeyEvent(Key::Enter, true)));
    EXPECT_FALSE(Send(PadButton(GamepadButton::B)));
    EXPECT_EQ(Selected(), "none");

    // The sheet opens under the held arrow: its repeats do not wander through the sheet, and
    // the next press does.
    group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
    EXPECT_FALSE(Send(KeyEvent(Key::Up, true, true)));
    EXPECT_EQ(Selected(), "none");
    EXPECT_FALSE(Send(KeyEvent(Key::Up, false)));
    EXPECT_EQ(stick->Vertical(), 0.0f);
    EXPECT_TRUE(Send(KeyEvent(Key::Up, true)));
    EXPECT_EQ(Selected(), "Buy");
    EXPECT_TRUE(Send(KeyEvent(Key::Up, true, true)));
    EXPECT_EQ(Selected(), "Close");
    EXPECT_EQ(stick->Vertical(), 0.0f);

    // Paused, the window's menu has the keys: the sheet takes none of them.
    router.Suspend();
    EXPECT_FALSE(Send(KeyEvent(Key::Escape, true)));
    EXPECT_FALSE(Send(KeyEvent(Key::Down, true)));
    EXPECT_EQ(Selected(), "Close");
    EXPECT_EQ(Clicks(close), 0);
}

}  // namespace
}  // namespace app
