#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/ui_types.h"

namespace engine {
namespace {

// Notes every call it gets.
class Pinger : public Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Add(int32_t amount) { calls.push_back("Add " + std::to_string(amount)); }
    // Throws without adding to calls, so a binding to it leaves a trace only in the log.
    void Fail() { throw std::out_of_range("no such upgrade"); }

    // The order here shows up in a load error, which lists the operations as "Ping, Add, Fail";
    // reordering or adding one changes the text that the bad-binding test expects.
    static void Describe(TypeBuilder<Pinger>& t) {
        t.Operation("Ping", &Pinger::Ping);
        t.Operation("Add", &Pinger::Add);
        t.Operation("Fail", &Pinger::Fail);
    }
};

// Resolves object paths in the scene, like the scene loader; Fail throws the message.
class SceneContext : public LoadContext {
public:
    explicit SceneContext(Scene& scene) : scene(scene) {}
    GameObject* FindObject(std::string_view path) override { return scene.Find(path); }
    Prefab FindTemplate(std::string_view name) override { return scene.FindTemplate(name); }
    int LayerIndex(std::string_view) override { return -1; }
    // Throwing std::runtime_error lets a test tell a rejected binding from a loaded one by
    // catching that type and reading the message.
    [[noreturn]] void Fail(const std::string& message) override { throw std::runtime_error(message); }

private:
    Scene& scene;
};

// Goes through the Button type's own "onClick" field loader, so the JSON gets the checks that
// direct assignment skips. The value is the whole list of bindings, not a single one. A failed
// ASSERT_NE returns from this helper only; the calling test carries on.
void LoadOnClick(Scene& scene, Button& button, const nlohmann::json& value) {
    const TypeInfo* type = TypeRegistry::Get().Find("Button");
    ASSERT_NE(type, nullptr);
    SceneContext ctx(scene);
    type->LoadField(*type->FindField("onClick"), button, value, ctx);
}

class ButtonTest : public ::testing::Test {
public:
    // Runs anew for each test, so the registrations are repeated within one process. The objects
    // give the paths used below: "Shop/Row" holds the Pinger and "Canvas/Buy" the button, whose
    // parent carries the group.
    ButtonTest() {
        RegisterUiTypes();
        TypeRegistry::Get().Register<Pinger>("UiPinger");
        auto build = scene.Build();
        GameObject& shop = scene.CreateObject("Shop");
        pinger = &scene.CreateObject("Row", &shop.transform()).AddComponent<Pinger>();
        GameObject& canvas = scene.CreateObject("Canvas");
        group = &canvas.AddComponent<PanelGroup>();
        button = &scene.CreateObject("Buy", &canvas.transform()).AddComponent<Button>();
    }

    Scene scene;
    // These pointers refer to components that belong to the scene; they are public so that lambdas
    // taking a ButtonTest& can reach them.
    Pinger* pinger;
    PanelGroup* group;
    Button* button;
};

TEST_F(ButtonTest, ClickCallsTheBoundOperationsInOrderWithTheirArguments) {
    LoadOnClick(scene, *button, nlohmann::json::parse(R"([
        {"target": "Shop/Row", "component": "UiPinger", "operation": "Ping"},
        {"target": "Shop/Row", "component": "UiPinger", "operation": "Add", "argument": 3}
    ])"));
    EXPECT_TRUE(button->Click());
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(pinger->calls, (std::vector<std::string>{"Ping", "Add 3", "Ping", "Add 3"}));
}

TEST_F(ButtonTest, BadBindingsFailAtLoadNamingWhatIsWrong) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"target": "Shop/Row", "component": "UiPingr", "operation": "Ping"})",
         "unknown component type \"UiPingr\""},
        {R"({"target": "Shop/Row", "component": "UiPinger", "operation": "Pong"})",
         "UiPinger has no operation \"Pong\" (it has Ping, Add, Fail)"},
        {R"({"target": "Shop/Row", "component": "UiPinger", "operation": "Add"})",
         "UiPinger.Add needs an argument: a whole number"},
        {R"({"target": "Shop/Row", "component": "UiPinger", "operation": "Ping", "argument": 1})",
         "UiPinger.Ping takes no argument"},
        {R"({"target": "Shop/Nowhere", "component": "UiPinger", "operation": "Ping"})",
         "no object at path \"Shop/Nowhere\""},
        {R"({"target": null, "component": "UiPinger", "operation": "Ping"})", "\"target\" names no object"},
        {R"({"target": "Shop/Row", "component": "UiPinger"})", "missing required field \"operation\""},
        {R"({"target": "Shop/Row", "component": "UiPinger", "operation": "Ping", "when": 1})",
         "unknown field \"when\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // The loader expects a list, so each single binding is wrapped in an array.
            LoadOnClick(scene, *button, nlohmann::json::array({nlohmann::json::parse(c.json)}));
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            // Looks for the expected text anywhere in the message, so extra context around it is
            // allowed.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ButtonTest, MissingTargetsAreLoggedAndTheOtherBindingsStillRun) {
    GameObject& doomed = scene.CreateObject("Doomed");
    doomed.AddComponent<Pinger>();
    // Has no Pinger, yet its binding loads: the path resolves and UiPinger has a Ping operation.
    // The lack of the component is noticed only at the click.
    scene.CreateObject("Bare");
    LoadOnClick(scene, *button, nlohmann::json::parse(R"([
        {"target": "Doomed", "component": "UiPinger", "operation": "Ping"},
        {"target": "Bare", "component": "UiPinger", "operation": "Ping"},
        {"target": "Shop/Row", "component": "UiPinger", "operation": "Ping"}
    ])"));
    // The object has to exist while the bindings load, since an unresolved path would throw there;
    // it is destroyed afterwards and a frame is run before the click.
    scene.Destroy(doomed);
    scene.Frame(0.01f);

    // Capturing starts after loading and destruction, so the count of two errors below covers the
    // click alone: one for the destroyed target, one for Bare.
    Log::Capture log;
    EXPECT_TRUE(button->Click());
    EXPECT_TRUE(log.Contains("Button 'Canvas/Buy': cannot call UiPinger.Ping: the target object is gone"));
    EXPECT_TRUE(
        log.Contains("Button 'Canvas/Buy': cannot call UiPinger.Ping: object 'Bare' has no UiPinger"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(pinger->calls, std::vector<std::string>{"Ping"});
}

TEST_F(ButtonTest, BindingsMadeInCodeResolveAtTheClickAndUnsetTargetsAreLogged) {
    ButtonCall unset;
    unset.component = "UiPinger";
    unset.operation = "Ping";
    ButtonCall typo;
    typo.target = pinger->gameObject();
    typo.component = "UiPinger";
    typo.operation = "Png";
    ButtonCall good = typo;
    good.operation = "Add";
    good.argument.value = std::make_shared<const nlohmann::json>(7);
    button->onClick = {unset, typo, good};

    Log::Capture log;
    button->Click();
    EXPECT_TRUE(log.Contains("no target object is set"));
    EXPECT_TRUE(log.Contains("UiPinger has no operation \"Png\""));
    EXPECT_EQ(pinger->calls, std::vector<std::string>{"Add 7"});
}

TEST_F(ButtonTest, AThrowingOperationOrABadArgumentIsLoggedAndPlayGoesOn) {
    ButtonCall fail;
    fail.target = pinger->gameObject();
    fail.component = "UiPinger";
    fail.operation = "Fail";
    ButtonCall badArgument = fail;
    badArgument.operation = "Add";
    badArgument.argument.value = std::make_shared<const nlohmann::json>("three");
    ButtonCall ping = fail;
    ping.operation = "Ping";
    button->onClick = {fail, badArgument, ping};

    Log::Capture log;
    EXPECT_TRUE(button->Click());
    EXPECT_TRUE(log.Contains("UiPinger.Fail on 'Shop/Row': no such upgrade"));
    EXPECT_TRUE(log.Contains("UiPinger.Add on 'Shop/Row': expected a whole number"));
    EXPECT_EQ(pinger->calls, std::vector<std::string>{"Ping"});
}

TEST_F(ButtonTest, AButtonThatIsNotInteractableDoesNothing) {
    LoadOnClick(
        scene, *button,
        nlohmann::json::parse(R"([{"target": "Shop/Row", "component": "UiPinger", "operation": "Ping"}])"));
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing and get the
        // fixture as a parameter.
        void (*set)(ButtonTest&, bool off);
    } cases[] = {
        {"its own flag", [](ButtonTest& t, bool off) { t.button->interactable = !off; }},
        {"its group", [](ButtonTest& t, bool off) { t.group->interactable = !off; }},
        {"disabled", [](ButtonTest& t, bool off) { t.button->SetEnabled(!off); }},
        {"inactive", [](ButtonTest& t, bool off) { t.button->gameObject().SetActive(!off); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*this, true);
        EXPECT_FALSE(button->IsInteractable());
        EXPECT_FALSE(button->Click());
        // Undoing the change keeps the cases independent, and the check after it shows that this
        // one switch alone had blocked the button.
        c.set(*this, false);
        EXPECT_TRUE(button->IsInteractable());
    }
    EXPECT_TRUE(pinger->calls.empty());
    // A disabled group is no group: its flag no longer counts.
    group->interactable = false;
    // With the group's flag still false, disabling the group makes the button clickable again, and
    // this click gives the single recorded call.
    group->SetEnabled(false);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(pinger->calls.size(), 1u);
}

TEST_F(ButtonTest, ACopiedTemplateCallsIntoItsOwnCopy) {
    GameObject& row = scene.CreateTemplate("UpgradeRow");
    Pinger& inner = row.AddComponent<Pinger>();
    GameObject& buy = scene.CreateObject("Buy", &row.transform());
    Button& templateButton = buy.AddComponent<Button>();
    ButtonCall call;
    // Points at the template's own root. After instantiation the copied button must call the
    // copy's Pinger instead, so the copy records "Ping" and the template's list stays empty.
    call.target = row;
    call.component = "UiPinger";
    call.operation = "Ping";
    templateButton.onClick = {call};

    GameObject& copy = scene.Instantiate(scene.FindTemplate("UpgradeRow"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    Pinger* copied = copy.GetComponent<Pinger>();
    Button* copiedButton = copy.transform().Find("Buy")->gameObject().GetComponent<Button>();
    ASSERT_TRUE(copied && copiedButton);
    EXPECT_TRUE(copiedButton->Click());
    EXPECT_EQ(copied->calls, std::vector<std::string>{"Ping"});
    EXPECT_TRUE(inner.calls.empty());
}

}  // namespace
}  // namespace engine
