/*
 * Loads scene JSON and checks both sides of the bargain: a good file yields objects, components,
 * references and templates wired as written, while a bad one throws SceneError naming the place
 * and leaves the scene as it was. The component types defined here give the loader fields to fill
 * and record what they saw when they woke. The fixture registers them under the names the JSON
 * uses and zeroes the shared wake counter. Broken input is mostly inline text passed through
 * LoadError, whose label stands in for the file's path. The last test feeds in randomly damaged
 * copies of a valid file.
 */
#include "engine/io/scene_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {
enum class Crust { Soft, Rye, Spelt };
}  // namespace

// The unnamed namespace is closed around this because a specialisation has to be declared in a
// namespace that encloses the primary template, here engine.
template <>
struct EnumNames<Crust> {
    // In the order of the enumerators, so that index 1, "Rye", is Crust::Rye.
    static constexpr std::string_view names[] = {"Soft", "Rye", "Spelt"};
};

namespace {

using ::testing::HasSubstr;

// Serves both as the folder to read from and as the start of the labels given to inline text,
// which the damage test expects to find at the front of messages.
const std::string kScenes = std::string(BREADSHOP_TEST_DATA) + "/scenes/";

// A plain record rather than a component, described in the same way, so that a list of structs can
// be loaded as one field. A row must give its item, while a price left out stays 0.
struct PriceRow {
    std::string item;
    int32_t price = 0;
    static void Describe(TypeBuilder<PriceRow>& t) {
        t.Field("item", &PriceRow::item, Required);
        t.Field("price", &PriceRow::price);
    }
};

// Oven and Shelf refer to each other, so one of them has to be declared ahead.
class Shelf;

class Oven : public Component {
public:
    float bakeTime = 0;
    Ref<Shelf> output;
    Ref<GameObject> door;

    // What Awake found in the fields. The loader must fill these before waking anything, and -1
    // still standing after a load means Awake never ran on this oven.
    float awakeSawBakeTime = -1;
    bool awakeSawOutput = false;
    // Shared by all ovens in all scenes, so a test compares it with a known starting value: zero
    // from the fixture, or a count taken just before the load.
    static inline int awakeCount = 0;
    void Awake() override {
        ++awakeCount;
        awakeSawBakeTime = bakeTime;
        awakeSawOutput = static_cast<bool>(output);
    }
    // Defined below Shelf, so that Shelf is a complete type by the time a reference to it is
    // described.
    static void Describe(TypeBuilder<Oven>& t);
};

class Shelf : public Component {
public:
    float height = 0;
    int32_t slots = 0;
    std::string label;
    Crust flavour = Crust::Soft;
    glm::vec4 tint{0};
    glm::vec2 size{0};
    Ref<Transform> spawnPoint;
    Ref<Oven> oven;
    Prefab loafTemplate;
    LayerMask hits;
    std::vector<Ref<GameObject>> items;
    std::vector<PriceRow> prices;

    // Stays false if Awake runs before the oven reference is resolved, which is how a wake that
    // comes too early shows up.
    bool awakeSawOven = false;
    void Awake() override { awakeSawOven = static_cast<bool>(oven); }

    static void Describe(TypeBuilder<Shelf>& t) {
        t.Field("height", &Shelf::height);
        t.Field("slots", &Shelf::slots);
        t.Field("label", &Shelf::label);
        t.Field("flavour", &Shelf::flavour);
        t.Field("tint", &Shelf::tint);
        t.Field("size", &Shelf::size);
        // The one required field here, so JSON that uses a Shelf to provoke some other error also
        // has to set spawnPoint, or may be rejected for its absence instead.
        t.Field("spawnPoint", &Shelf::spawnPoint, Required);
        t.Field("oven", &Shelf::oven);
        t.Field("loafTemplate", &Shelf::loafTemplate);
        t.Field("hits", &Shelf::hits);
        t.Field("items", &Shelf::items);
        t.Field("prices", &Shelf::prices);
    }
};

void Oven::Describe(TypeBuilder<Oven>& t) {
    t.Field("bakeTime", &Oven::bakeTime);
    t.Field("output", &Oven::output);
    t.Field("door", &Oven::door);
}

// Lives in templates: its references are meant to follow each copy.
class Tray : public Component {
public:
    Ref<Transform> clean;
    Ref<GameObject> self;
    Ref<Tray> neighbour;
    // Names a template, not an object inside one, so unlike the references above it must stay the
    // same in each copy.
    Prefab spawnAgain;
    static void Describe(TypeBuilder<Tray>& t) {
        t.Field("clean", &Tray::clean);
        t.Field("self", &Tray::self);
        t.Field("neighbour", &Tray::neighbour);
        t.Field("spawnAgain", &Tray::spawnAgain);
    }
};

// Records when systems are told of a load relative to the wakes, by taking the oven count at that
// moment.
class LoadWatcher : public SceneSystem {
public:
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    using SceneSystem::SceneSystem;
    int loadedCount = 0;
    // -1 until OnLoaded runs, which keeps "never told" apart from "told before any oven woke",
    // which would be 0.
    int ovensAwakeAtLoad = -1;
    void OnLoaded() override {
        ++loadedCount;
        ovensAwakeAtLoad = Oven::awakeCount;
    }
};

// A file that cannot be opened gives an empty string rather than an error; the damage test checks
// for that before relying on the text.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(kScenes + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The message of the SceneError the load throws, or "" when it loads.
std::string LoadError(Scene& scene, std::string_view text, const std::string& label) {
    // Only SceneError is turned into text. Any other exception passes through and fails the
    // calling test, so a wrong exception type cannot pass for a proper rejection.
    try {
        SceneLoader::LoadText(scene, text, label);
    } catch (const SceneError& e) {
        return e.what();
    }
    return "";
}

class SceneLoaderTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the registrations repeat within one run.
    // The strings are what JSON gives as a component's "type".
    SceneLoaderTest() {
        auto& r = TypeRegistry::Get();
        r.Register<Oven>("Oven");
        r.Register<Shelf>("Shelf");
        r.Register<Tray>("Tray");
        // Without this, wakes from earlier tests in the same process would be counted in the next
        // one.
        Oven::awakeCount = 0;
    }
};

TEST_F(SceneLoaderTest, LoadsObjectsTransformsAndEveryKindOfField) {
    Scene scene;
    // Created before the load, so that it is already in the scene when OnLoaded goes out.
    LoadWatcher& watcher = scene.System<LoadWatcher>();
    SceneLoader::LoadFile(scene, kScenes + "bakery.json");

    GameObject* counter = scene.Find("Shop/Counter");
    GameObject* stack = scene.Find("Shop/Counter/Stack");
    GameObject* oven = scene.Find("Shop/Kitchen/Oven");
    GameObject* spare = scene.Find("Shop/Kitchen/Spare");
    GameObject* door = scene.Find("Shop/Kitchen/Oven/Door");
    ASSERT_TRUE(counter && stack && oven && spare && door);

    EXPECT_EQ(counter->Tag(), "Counter");
    EXPECT_EQ(counter->Layer(), 3);  // by name
    EXPECT_EQ(oven->Layer(), 1);     // by number
    EXPECT_EQ(scene.Find("Shop")->Tag(), "Untagged");
    EXPECT_FALSE(door->ActiveSelf());
    EXPECT_TRUE(oven->ActiveSelf());
    // Yaw 90 turns forward from +z to +x; the uniform scale 2 doubles the child's offset.
    EXPECT_NEAR(glm::distance(counter->transform().Forward(), glm::vec3(1, 0, 0)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(stack->transform().Position(), glm::vec3(1, 2, 2)), 0, 1e-5);
    EXPECT_EQ(door->transform().LocalScale(), glm::vec3(1, 2, 0.1f));

    const auto& parts = counter->Components();
    // Exactly the Shelf and the Oven, in that order: the object's transform is not counted among
    // its components.
    ASSERT_EQ(parts.size(), 2u);
    auto* shelf = dynamic_cast<Shelf*>(parts[0].get());
    auto* idle = dynamic_cast<Oven*>(parts[1].get());
    ASSERT_TRUE(shelf && idle);
    // A disabled component still has its fields filled in, as the bakeTime of 9 shows.
    EXPECT_FALSE(idle->IsEnabled());
    EXPECT_FLOAT_EQ(idle->bakeTime, 9);
    EXPECT_FLOAT_EQ(shelf->height, 0.25f);
    EXPECT_EQ(shelf->slots, 6);
    EXPECT_EQ(shelf->label, "Front");
    EXPECT_EQ(shelf->flavour, Crust::Rye);
    // Colour channels are stored from 0 to 1, so 128 out of 255 becomes about 0.502.
    EXPECT_NEAR(glm::distance(shelf->tint, glm::vec4(1, 128 / 255.0f, 0, 1)), 0, 1e-6);
    EXPECT_EQ(shelf->size, glm::vec2(1, 2));
    EXPECT_EQ(shelf->spawnPoint.Get(), &stack->transform());
    EXPECT_EQ(shelf->oven.Get(), oven->GetComponent<Oven>());
    // One bit per layer: layers 1 and 3 give 2 + 8 = 10.
    EXPECT_EQ(shelf->hits.bits, (1u << 1) | (1u << 3));
    ASSERT_EQ(shelf->items.size(), 3u);
    EXPECT_EQ(shelf->items[0].Get(), oven);
    EXPECT_EQ(shelf->items[1].Get(), spare);
    // An empty entry keeps its place in the list, so the size is still three and later indices
    // would not shift.
    EXPECT_FALSE(shelf->items[2]);
    ASSERT_EQ(shelf->prices.size(), 2u);
    EXPECT_EQ(shelf->prices[1].item, "Roll");
    EXPECT_EQ(shelf->prices[1].price, 1);

    // The template comes from an included file; the file both includes share is read once.
    ASSERT_TRUE(shelf->loafTemplate);
    // Compared by address: the field must hold the scene's own template, not a second copy of it.
    EXPECT_EQ(shelf->loafTemplate.Get(), scene.FindTemplate("Loaf").Get());
    EXPECT_EQ(shelf->loafTemplate.Get()->Layer(), 3);
    // The total catches an extra template that the lookups by name below would not notice.
    EXPECT_EQ(scene.Templates().size(), 4u);
    for (const char* name : {"Rack", "Loaf", "CleanTray", "Crumb"})
        EXPECT_TRUE(scene.FindTemplate(name)) << name;

    Oven* baking = oven->GetComponent<Oven>();
    EXPECT_EQ(baking->output.Get(), shelf);
    EXPECT_EQ(baking->door.Get(), door);

    // Every field is in place before any Awake, even one naming an object further down; the
    // inactive oven and the template's oven sleep; systems hear of the load after the wakes.
    EXPECT_TRUE(shelf->awakeSawOven);
    EXPECT_FLOAT_EQ(baking->awakeSawBakeTime, 2.5f);
    EXPECT_TRUE(baking->awakeSawOutput);
    // Still the initial value, so this oven was never woken although it was loaded.
    EXPECT_FLOAT_EQ(spare->GetComponent<Oven>()->awakeSawBakeTime, -1);
    EXPECT_FLOAT_EQ(scene.FindTemplate("Loaf").Get()->GetComponent<Oven>()->awakeSawBakeTime, -1);
    EXPECT_EQ(Oven::awakeCount, 2);
    EXPECT_EQ(watcher.loadedCount, 1);
    // Equal to the final count, so no oven woke after the system was told.
    EXPECT_EQ(watcher.ovensAwakeAtLoad, 2);

    // Same-named siblings are kept while no path runs through them.
    int plants = 0;
    // Walks the children instead of using Find, since a lookup by path returns one object at most
    // and could not show that both exist. Each match adds 1.
    for (Transform* t : scene.Find("Shop")->transform().Children())
        plants += t->gameObject().Name() == "Plant";
    EXPECT_EQ(plants, 2);
}

TEST_F(SceneLoaderTest, TemplateCopiesPointTheirInnerReferencesIntoEachCopy) {
    Scene scene;
    SceneLoader::LoadFile(scene, kScenes + "bakery.json");
    Prefab rack = scene.FindTemplate("Rack");
    ASSERT_TRUE(rack);

    // glm::quat takes w first, so (1, 0, 0, 0) is no rotation. Two copies are made because a
    // reference wrongly left on the template, or on the first copy, would only be told apart by
    // comparing them.
    GameObject& a = scene.Instantiate(rack, {10, 0, 0}, glm::quat(1, 0, 0, 0));
    GameObject& b = scene.Instantiate(rack, {-10, 0, 0}, glm::quat(1, 0, 0, 0));
    for (GameObject* copy : {&a, &b}) {
        // Looked up from the copy's own transform, so the expected targets are nodes of this copy
        // and not their counterparts in the template.
        Transform* shelfNode = copy->transform().Find("Shelf");
        Transform* slot = copy->transform().Find("Shelf/Slot");
        ASSERT_TRUE(shelfNode && slot);
        auto* outer = copy->GetComponent<Tray>();
        auto* inner = shelfNode->gameObject().GetComponent<Tray>();
        ASSERT_TRUE(outer && inner);
        EXPECT_EQ(outer->clean.Get(), slot);
        EXPECT_EQ(outer->self.Get(), copy);  // "." is the template root
        EXPECT_EQ(outer->neighbour.Get(), inner);
        EXPECT_EQ(inner->self.Get(), &shelfNode->gameObject());
        // A template naming itself keeps naming the template, not the copy.
        EXPECT_EQ(inner->spawnAgain.Get(), rack.Get());
        EXPECT_NEAR(slot->Position().y, 0.15f, 1e-6);  // under the template root's scale 0.5
    }
    // Guards against both copies sharing one target.
    EXPECT_NE(a.GetComponent<Tray>()->clean.Get(), b.GetComponent<Tray>()->clean.Get());

    // A template from an included file: its references follow the copy too.
    GameObject& tray = scene.Instantiate(scene.FindTemplate("CleanTray"), {0, 0, 5}, glm::quat(1, 0, 0, 0));
    auto* t = tray.GetComponent<Tray>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->clean.Get(), tray.transform().Find("Face"));
    EXPECT_EQ(t->self.Get(), &tray);
    // The template named here is a different one from the template being copied, and copying
    // leaves that reference alone as well.
    EXPECT_EQ(t->spawnAgain.Get(), scene.FindTemplate("Crumb").Get());
}

// Opens `depth` objects inside each other and then closes them all. Nested(2) gives {"objects":
// [{"name": "N", "children": [{"name": "N", "children": []}]}]}, so the text is valid JSON and
// only its depth can be objected to.
std::string Nested(int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

// Twenty templates, the last one named like the third: past the few keys kept in a list.
std::string ManyTemplates() {
    std::string text = R"({"templates": {)";
    // Writes T0 to T19, each followed by a comma. The closing T3 comes last without one, so the
    // JSON stays well-formed and the repeated name is its only error.
    for (int i = 0; i < 20; ++i) text += "\"T" + std::to_string(i) + "\": {}, ";
    return text + R"("T3": {"scale": 2}}})";
}

TEST_F(SceneLoaderTest, BrokenFilesGetAMessageNamingFileObjectAndFieldAndLeaveNothingBehind) {
    // One broken input and what its message must contain. The fragments are matched separately, so
    // parts that vary, such as the folder in front of the file name, can be left out.
    struct Row {
        const char* what;
        std::string text;
        std::vector<std::string> fragments;
        // Only the include cycle changes this: its text must be loaded under its real name, so
        // that the file including it back is seen to close the circle.
        std::string file = "bad.json";
    };
    const std::vector<Row> rows = {
        {"malformed JSON",
         "{\n  \"objects\": [\n    { \"name\": \"Shop\" \n  ]\n}",
         {"bad.json: malformed JSON at line 4, column 3", "syntax error"}},
        {"not an object", "[]", {"bad.json: expected a JSON object"}},
        {"unknown top-level key",
         R"({"objetcs": []})",
         {R"(bad.json: "objetcs": unknown key (did you mean "objects"?))"}},
        {"unknown object key",
         R"({"objects": [{"name": "Shop", "postion": [0, 0, 0]}]})",
         {R"(bad.json: object "Shop", field "postion": unknown key (did you mean "position"?))"}},
        {"object without a name",
         R"({"objects": [{"name": "Shop"}, {"tag": "Player"}]})",
         {R"(bad.json: root object 2, field "name": every object needs a name)"}},
        {"name with a slash",
         R"({"objects": [{"name": "Shop", "children": [{"name": "a/b"}]}]})",
         {R"(child 1 of "Shop", field "name")", "nor contain '/'"}},
        {"wrong type of an object value",
         R"({"objects": [{"name": "Shop", "position": [1, 2]}]})",
         {R"(bad.json: object "Shop", field "position": expected a list of 3 numbers, got array)"}},
        {"unknown component type",
         R"({"objects": [{"name": "Shop", "components": [{"type": "Ovn"}]}]})",
         {R"(bad.json: object "Shop", component 1, field "type": unknown component type "Ovn" (did you mean "Oven"?))"}},
        {"unknown field",
         R"({"objects": [{"name": "Shop", "children": [{"name": "Oven", "components": [{"type": "Oven", "bakeTme": 1}]}]}]})",
         {R"(bad.json: object "Shop/Oven", component Oven, field "bakeTme": unknown field (did you mean "bakeTime"?))"}},
        {"unknown field far from any",
         R"({"objects": [{"name": "Shop", "components": [{"type": "Oven", "colour": 1}]}]})",
         {R"(field "colour": unknown field (fields of Oven: bakeTime, output, door))"}},
        {"wrong type of a field",
         R"({"objects": [{"name": "Shop", "components": [{"type": "Oven", "bakeTime": "slow"}]}]})",
         {R"(bad.json: object "Shop", component Oven, field "bakeTime": expected a number, got string)"}},
        {"number too large",
         R"({"objects": [{"name": "Shop", "components": [{"type": "Shelf", "spawnPoint": "Shop", "slots": 3000000000}]}]})",
         {R"(component Shelf, field "slots")", "does not fit a 32-bit integer"}},
        {"unknown field of a record",
         R"({"objects": [{"name": "S", "components": [{"type": "Shelf", "spawnPoint": "S", "prices": [{"item": "a", "cost": 2}]}]}]})",
         {R"(component Shelf, field "prices": unknown field "cost")"}},
        {"missing required reference",
         R"({"objects": [{"name": "Shop", "components": [{"type": "Shelf", "height": 1}]}]})",
         {R"(bad.json: object "Shop", component Shelf, field "spawnPoint": this field is required: expected an object path)"}},
        {"required reference set to null",
         R"({"objects": [{"name": "Shop", "components": [{"type": "Shelf", "spawnPoint": null}]}]})",
         {R"(field "spawnPoint": this field is required)"}},
        {"dangling path",
         R"({"objects": [{"name": "Shop", "children": [{"name": "Counter"}, {"name": "Oven", "components": [{"type": "Oven", "door": "Shop/Countr"}]}]}]})",
         {R"(bad.json: object "Shop/Oven", component Oven, field "door": no object at path "Shop/Countr")"}},
        {"object without the component",
         R"({"objects": [{"name": "Shop", "components": [{"type": "Oven", "output": "Shop"}]}]})",
         {R"(field "output": object "Shop" has no Shelf)"}},
        {"ambiguous path",
         R"({"objects": [{"name": "Shop", "children": [{"name": "Counter"}, {"name": "Counter"}, {"name": "Oven", "components": [{"type": "Oven", "door": "Shop/Counter"}]}]}]})",
         {R"(object "Shop/Oven", component Oven, field "door": object path "Shop/Counter" is ambiguous: two objects at "Shop/Counter" (children 1 and 2 of "Shop"))"}},
        {"ambiguous root",
         R"({"objects": [{"name": "Shop"}, {"name": "Shop", "components": [{"type": "Oven", "door": "Shop"}]}]})",
         {R"(object path "Shop" is ambiguous: two objects at "Shop" (root objects 1 and 2))"}},
        {"malformed path",
         R"({"objects": [{"name": "Shop", "components": [{"type": "Oven", "door": "Shop//Door"}]}]})",
         {R"(field "door": malformed object path "Shop//Door")"}},
        {"template reaching into the scene",
         R"({"templates": {"Rack": {"components": [{"type": "Tray", "self": "Shop"}]}}, "objects": [{"name": "Shop"}]})",
         {R"(bad.json: template "Rack", component Tray, field "self": no object at path "Shop")"}},
        {"unknown template",
         R"({"objects": [{"name": "Shop", "components": [{"type": "Tray", "spawnAgain": "Bagel"}]}]})",
         {R"(field "spawnAgain": no template named "Bagel")"}},
        {"template with a name key",
         R"({"templates": {"Rack": {"name": "Rack"}}})",
         {R"(bad.json: template "Rack", field "name": a template is named by its key)"}},
        {"template defined twice in one file",
         R"({"templates": {"Loaf": {}, "Crumb": {}, "Loaf": {"scale": 2}}})",
         {R"(bad.json: template "Loaf" is defined twice)"}},
        {"template defined twice among many",
         ManyTemplates(),
         {R"(bad.json: template "T3" is defined twice)"}},
        {"template defined in two files",
         R"({"include": ["loaf_again.json"], "templates": {"Loaf": {}}})",
         {R"(bad.json: template "Loaf": the template is also defined in )", "loaf_again.json"}},
        {"key given twice",
         R"({"objects": [{"name": "Shop", "children": [{"name": "Oven", "components": [{"type": "Oven", "bakeTime": 1, "bakeTime": 2}]}]}]})",
         {R"(bad.json: object "Shop/Oven", component Oven: the key "bakeTime" appears twice)"}},
        {"unknown layer",
         R"({"layers": ["Default", "Player"], "objects": [{"name": "Shop", "layer": "Playr"}]})",
         {R"(bad.json: object "Shop", field "layer": unknown layer "Playr" (did you mean "Player"?))"}},
        {"layer out of range",
         R"({"objects": [{"name": "Shop", "layer": 40}]})",
         {R"(field "layer": layer numbers run from 0 to 31, got 40)"}},
        {"layer named twice",
         R"({"layers": ["Default", "Items", "Items"]})",
         {R"(bad.json: "layers": the layer "Items" is named twice)"}},
        {"include that cannot be read",
         R"({"include": ["nowhere.json"]})",
         {R"(bad.json: "include": cannot read the included file "nowhere.json")",
          "nowhere.json: cannot read the file: no such file"}},
        {"include cycle",
         ReadFixture("broken/cycle_a.json"),
         {"the files include each other: ", "cycle_a.json -> ", "cycle_b.json -> "},
         "cycle_a.json"},
        {"included file with objects",
         R"({"include": ["has_objects.json"]})",
         {R"(has_objects.json: "objects": an included file holds only "templates" and "include")"}},
        {"objects nested too deep", Nested(150), {"objects nested deeper than 100 levels"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new scene for each row, so the checks for nothing left behind can compare with zero
        // and one row cannot affect the next.
        Scene scene;
        // The label lies in the broken folder although the text is inline, because includes such
        // as "loaf_again.json" are looked up beside the file the label names.
        std::string message = LoadError(scene, row.text, kScenes + "broken/" + row.file);
        ASSERT_FALSE(message.empty()) << "loaded without an error";
        for (const std::string& fragment : row.fragments) EXPECT_THAT(message, HasSubstr(fragment));
        EXPECT_EQ(scene.ObjectCount(), 0u);
        EXPECT_TRUE(scene.Templates().empty());
    }
    // Checked once after all rows: several of them contain an oven that is valid apart from one
    // field, and none of those may have woken.
    EXPECT_EQ(Oven::awakeCount, 0);
}

TEST_F(SceneLoaderTest, AFailedLoadLeavesTheSceneAsItWas) {
    Scene scene;
    SceneLoader::LoadFile(scene, kScenes + "bakery.json");
    // The state before the failed loads. The scene is deliberately not empty here, so a loader
    // that cleaned up by clearing everything would be caught.
    const size_t objects = scene.ObjectCount();
    const size_t templates = scene.Templates().size();
    const int awake = Oven::awakeCount;
    // Held across both failed loads and used again afterwards, so the object behind it has to
    // survive them in place.
    Oven* baking = scene.Find("Shop/Kitchen/Oven")->GetComponent<Oven>();

    // Fails in the second pass, after every object and template of the file exists.
    const std::string late = R"({
        "templates": {"Basket": {"components": [{"type": "Oven"}], "children": [{"name": "Lid"}]}},
        "objects": [
            {"name": "Market", "children": [
                {"name": "Stall", "components": [{"type": "Oven", "bakeTime": 3, "output": "Market/Stall"}]}]}
        ]})";
    // The path resolves, but Stall carries an Oven and no Shelf, so the failure comes only when
    // references are matched to their types.
    std::string message = LoadError(scene, late, "market.json");
    EXPECT_THAT(
        message,
        HasSubstr(
            R"(market.json: object "Market/Stall", component Oven, field "output": object "Market/Stall" has no Shelf)"));
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_EQ(scene.Templates().size(), templates);
    EXPECT_EQ(scene.Find("Market"), nullptr);
    EXPECT_FALSE(scene.FindTemplate("Basket"));
    // The oven on Stall had been created by then, yet a load that fails must not wake it.
    EXPECT_EQ(Oven::awakeCount, awake);

    // A second copy of the same file clashes with the templates already there.
    message = LoadError(scene, ReadFixture("bakery.json"), kScenes + "bakery.json");
    // Labelled with the real path, so its includes are found and the clash of names is what stops
    // it.
    EXPECT_THAT(message, HasSubstr("a template of this name is already in the scene"));
    EXPECT_EQ(scene.ObjectCount(), objects);

    // What was there before still works, and the fixed file loads: nothing half-made lingers.
    scene.Frame(1 / 60.0f);
    // Checked after a frame, so leftovers that only do harm once the scene runs have had their
    // chance.
    EXPECT_EQ(baking->output.Get(), scene.Find("Shop/Counter")->GetComponent<Shelf>());
    std::string fixed = late;
    const std::string wrong = R"("output": "Market/Stall")";
    // Swaps the field and keeps the path: door accepts any object, so "Market/Stall" is now a
    // valid target. The names Market and Basket stay the same, and would clash or be ambiguous had
    // the failed load left them behind.
    fixed.replace(fixed.find(wrong), wrong.size(), R"("door": "Market/Stall")");
    EXPECT_EQ(LoadError(scene, fixed, "market.json"), "");
    EXPECT_TRUE(scene.FindTemplate("Basket"));
    // One more, not two: the oven on Stall wakes, while the one in the Basket template does not.
    EXPECT_EQ(Oven::awakeCount, awake + 1);
}

TEST_F(SceneLoaderTest, MissingSceneFileIsNamed) {
    Scene scene;
    try {
        // Calls LoadFile directly, since LoadError goes through LoadText and never opens the scene
        // file itself.
        SceneLoader::LoadFile(scene, kScenes + "no_such_shop.json");
        // Reached only when nothing was thrown; without it a load that succeeded would pass the
        // test silently.
        FAIL() << "loaded a missing file";
    } catch (const SceneError& e) {
        EXPECT_THAT(e.what(), HasSubstr("no_such_shop.json: cannot read the file: no such file"));
    }
}

// Thousands of random byte changes to a valid file: each load either works or throws
// SceneError with nothing left behind; never a crash, a hang or another exception.
TEST_F(SceneLoaderTest, RandomlyDamagedFilesNeverCrash) {
    const std::string original = ReadFixture("bakery.json");
    // An empty text would skip the damage loop altogether, and the rounds would all try the same
    // input.
    ASSERT_FALSE(original.empty());
    const std::string label = kScenes + "bakery.json";
    // Characters with a meaning in JSON, in numbers, escapes, comments and literals, so that a
    // change often alters the structure instead of just spoiling a name.
    const std::string_view syntax = "{}[]\",:.-+0123456789eE/*ntfrul \n\\";
    const std::string_view alnum = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // A fixed seed, so a failing round comes up again when the same build is run again.
    std::mt19937 random(20240611);
    // Gives an index from 0 to n - 1. n must not be 0, since n - 1 would wrap round to the largest
    // size_t; hence the check for empty text in the loop below.
    auto pick = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };

    int loaded = 0, rejected = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text = original;
        size_t changes = 1 + pick(4);
        for (size_t c = 0; c < changes && !text.empty(); ++c) {
            size_t at = pick(text.size());
            // One time in three any byte at all, including zero and values outside ASCII;
            // otherwise a syntax character.
            char byte = pick(3) == 0 ? static_cast<char>(pick(256)) : syntax[pick(syntax.size())];
            // Cases 0 to 3 each come up one time in six and the default two times in six, which
            // favours damage that still parses.
            switch (pick(6)) {
                case 0:
                    text.erase(at, 1);
                    break;
                case 1:
                    text.insert(at, 1, byte);
                    break;
                case 2:
                    // Repeats a stretch of 1 to 40 characters elsewhere, which can double keys,
                    // brackets or whole entries. substr stops at the end of the text, so a start
                    // near the end just gives a shorter piece.
                    text.insert(at, text.substr(pick(text.size()), 1 + pick(40)));
                    break;
                case 3:
                    text[at] = byte;
                    break;
                default:
                    // A letter or digit for another mostly keeps the JSON well-formed, so the
                    // change reaches names, paths, types and values rather than the parser.
                    while (!std::isalnum(static_cast<unsigned char>(text[at]))) at = pick(text.size());
                    // May draw the character already there, so a round can leave the text
                    // unchanged.
                    text[at] = alnum[pick(alnum.size())];
                    break;
            }
        }
        Scene scene;
        try {
            SceneLoader::LoadText(scene, text, label);
            ++loaded;
            // Runs a frame on what did load, so that a value which passed the loader but upsets
            // the running scene is found too.
            scene.Frame(1 / 60.0f);
        } catch (const SceneError& e) {
            ++rejected;
            ASSERT_EQ(scene.ObjectCount(), 0u) << e.what();
            // rfind with position 0 matches only at the very start, so this asks that the message
            // begin with a path in the test data, whether of the main file or of an included one.
            ASSERT_EQ(std::string(e.what()).rfind(BREADSHOP_TEST_DATA, 0), 0u)
                << "no file named: " << e.what();
        } catch (const std::exception& e) {
            // Prints the round and the whole damaged text, so the input can be replayed by itself.
            FAIL() << "round " << round << " threw something else: " << e.what() << "\n" << text;
        }
    }
    // Both outcomes happen, or the loop tested nothing.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(rejected, 0);
}

}  // namespace
}  // namespace engine
