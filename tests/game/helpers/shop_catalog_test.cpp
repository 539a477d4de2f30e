#include "game/helpers/shop_catalog.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace game {
namespace {

// An interface the catalogue knows nothing of, taken by one of two component types.
class Labelled {
public:
    virtual int Label() const = 0;

protected:
    ~Labelled() = default;
};

class Stand : public engine::Component, public Labelled {
public:
    int label = 0;
    int Label() const override { return label; }
};

class Crate : public engine::Component {};

engine::GameObject& Add(engine::Scene& scene, const char* name, int label) {
    engine::GameObject& o = scene.CreateObject(name);
    o.AddComponent<Stand>().label = label;
    return o;
}

std::vector<int> Labels(const ShopCatalog& catalog) {
    std::vector<int> out;
    for (const Labelled* l : catalog.EachLive<Labelled>()) out.push_back(l->Label());
    return out;
}

// A type is found by itself or by an interface, in scene order, with no list of types to keep;
// hidden ones are skipped as they hide and come back as they show, and what is made after a
// refresh waits for the next one, even for a type first asked for after it was made.
TEST(ShopCatalogTest, FindsAnyTypeOrInterfaceAsTheLastRefreshFoundIt) {
    engine::Scene scene;
    Add(scene, "A", 1);
    scene.CreateObject("Box").AddComponent<Crate>();
    engine::GameObject& b = Add(scene, "B", 2);
    Add(scene, "C", 3);

    ShopCatalog catalog;
    catalog.Refresh(scene);
    EXPECT_EQ(Labels(catalog), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(catalog.Live<Stand>().size(), 3u);
    b.SetActive(false);
    EXPECT_EQ(Labels(catalog), (std::vector<int>{1, 3}));
    b.SetActive(true);
    EXPECT_EQ(catalog.First<Labelled>()->Label(), 1);

    Add(scene, "D", 4);
    scene.CreateObject("Box 2").AddComponent<Crate>();
    EXPECT_EQ(Labels(catalog), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(catalog.Live<Crate>().size(), 1u) << "first asked for after the second box was made";
    catalog.Refresh(scene);
    EXPECT_EQ(Labels(catalog), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(catalog.Live<Crate>().size(), 2u);

    scene.DestroyImmediate(b);
    EXPECT_EQ(Labels(catalog), (std::vector<int>{1, 3, 4}));
}

}  // namespace
}  // namespace game
