/*
 * Checks that instantiating a template copies its whole tree: plain fields keep their values,
 * references into the tree are redirected to the copied counterparts, and references to the
 * outside keep their target. One test component carries a field for each of these cases, and the
 * copy is compared with the source it came from. A second test covers the enum name table that
 * turns values into text and back.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

enum class Flavour { Plain, Seeded, Rye };
}  // namespace

template <>
struct EnumNames<Flavour> {
    // Looked up by value, so the order must follow the enum: Rye is 2 and takes names[2].
    static constexpr std::string_view names[] = {"Plain", "Seeded", "Rye"};
};

namespace {

class Loaf : public Component {
public:
    float weight = 1;
    Flavour flavour = Flavour::Plain;
    Ref<Transform> crust;          // a point inside the copied tree
    Ref<GameObject> shelf;         // something outside it
    std::vector<Ref<Loaf>> twins;  // components inside and outside
    // Stays -1 until Awake runs, so it shows both whether Awake ran and which weight it found.
    int awakeSawWeight = -1;
    void Awake() override { awakeSawWeight = static_cast<int>(weight); }

    static void Describe(TypeBuilder<Loaf>& t) {
        t.Field("weight", &Loaf::weight);
        t.Field("flavour", &Loaf::flavour);
        t.Field("crust", &Loaf::crust);
        t.Field("shelf", &Loaf::shelf);
        t.Field("twins", &Loaf::twins);
    }
};

TEST(Instantiate, CopiesTheTreeFieldsAndPointsInnerReferencesIntoTheCopy) {
    TypeRegistry::Get().Register<Loaf>("Loaf");
    Scene scene;
    GameObject& shelf = scene.CreateObject("Shelf");
    GameObject& tmpl = scene.CreateTemplate("Loaf");
    GameObject& crust = scene.CreateObject("Crust", &tmpl.transform());
    crust.transform().SetLocalPosition({0, 0.2f, 0});
    Loaf& source = tmpl.AddComponent<Loaf>();
    Loaf& inner = crust.AddComponent<Loaf>();
    source.weight = 3;
    source.flavour = Flavour::Rye;
    source.crust = crust.transform();
    source.shelf = shelf;
    // The empty second entry checks that the copy keeps the list's length and leaves an empty
    // reference empty.
    source.twins = {Ref<Loaf>(inner), Ref<Loaf>()};
    EXPECT_EQ(source.awakeSawWeight, -1);  // templates never wake

    GameObject& copy = scene.Instantiate(*scene.FindTemplate("Loaf").Get(), {5, 0, 0}, glm::quat(1, 0, 0, 0));
    Loaf* made = copy.GetComponent<Loaf>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->awakeSawWeight, 3);  // fields are in place before Awake
    EXPECT_EQ(made->flavour, Flavour::Rye);
    ASSERT_TRUE(made->crust);
    EXPECT_NE(made->crust.Get(), &crust.transform());
    EXPECT_TRUE(made->crust->IsChildOf(copy.transform()));
    // The copy's root is at x = 5 and the crust keeps its local offset of 0.2 in y, which gives
    // (5, 0.2, 0).
    EXPECT_NEAR(glm::distance(made->crust->Position(), glm::vec3(5, 0.2f, 0)), 0, 1e-5);
    EXPECT_EQ(made->shelf.Get(), &shelf);
    ASSERT_EQ(made->twins.size(), 2u);
    EXPECT_EQ(made->twins[0].Get(), made->crust->gameObject().GetComponent<Loaf>());
    EXPECT_FALSE(made->twins[1]);
    EXPECT_FALSE(copy.IsTemplate());
    EXPECT_EQ(scene.Find("Loaf"), &copy);  // templates are not found, copies are
}

TEST(EnumNamesTest, MemberNamesOrDecimalValues) {
    EXPECT_EQ(EnumToString(Flavour::Seeded), "Seeded");
    // The value 4 is past the last name (index 2), so the number itself is written.
    EXPECT_EQ(EnumToString(static_cast<Flavour>(4)), "4");
    EXPECT_EQ(EnumFromString<Flavour>("Rye"), Flavour::Rye);
    EXPECT_FALSE(EnumFromString<Flavour>("rye").has_value());
}

}  // namespace
}  // namespace engine
