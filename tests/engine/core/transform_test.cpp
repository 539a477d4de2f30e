#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// Systems skip transforms whose number has not moved, so every change of the world pose must
// move it: the transform's own, an ancestor's, a new parent, and changes that come while the
// pose is still stale from an earlier one.
TEST(TransformTest, WorldVersionMovesOnEveryChangeOfTheWorldPoseAndOnlyThen) {
    Scene scene;
    GameObject& shop = scene.CreateObject("Shop");
    GameObject& counter = scene.CreateObject("Counter", &shop.transform());
    GameObject& till = scene.CreateObject("Till", &counter.transform());
    Transform& t = till.transform();

    std::uint32_t seen = t.WorldVersion();
    EXPECT_EQ(t.WorldVersion(), seen) << "reading moves nothing";
    t.Position();
    EXPECT_EQ(t.WorldVersion(), seen);

    const auto moved = [&] {
        const std::uint32_t now = t.WorldVersion();
        const bool changed = now != seen;
        seen = now;
        return changed;
    };
    t.SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(moved());
    shop.transform().SetPosition({0, 0, 5});
    EXPECT_TRUE(moved()) << "a grandparent moved";
    counter.transform().SetLocalScale({2, 2, 2});
    EXPECT_TRUE(moved()) << "the parent grew";
    shop.transform().SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(moved()) << "a grandparent turned";

    // Two changes before anyone looks, the second on an ancestor that is stale already.
    t.SetLocalPosition({2, 0, 0});
    counter.transform().SetLocalPosition({0, 0, 1});
    EXPECT_TRUE(moved());
    // Someone else reads the pose between the change and the look.
    shop.transform().SetPosition({0, 0, 6});
    t.LocalToWorld();
    EXPECT_TRUE(moved());
    counter.transform().SetLocalPosition({0, 0, 2});
    shop.transform().LocalToWorld();
    EXPECT_TRUE(moved()) << "the parent's change is still the child's";

    GameObject& shelf = scene.CreateObject("Shelf");
    shelf.transform().SetPosition({4, 0, 0});
    t.SetParent(&shelf.transform(), false);
    EXPECT_TRUE(moved()) << "a new parent, locals kept";
    // Back under the counter where it stands now: the number may move, the pose does not.
    t.SetParent(&counter.transform(), true);
    moved();
    EXPECT_FALSE(moved());
    scene.CreateObject("Sibling", &counter.transform());
    EXPECT_FALSE(moved()) << "a new sibling moves nothing";

    // A walker standing still is put where it stands every frame: that is no change.
    const glm::vec3 at = t.Position();
    const glm::quat facing = t.Rotation();
    t.SetLocalPosition(t.LocalPosition());
    t.SetLocalRotation(t.LocalRotation());
    t.SetLocalScale(t.LocalScale());
    EXPECT_FALSE(moved()) << "the values it holds, written again";
    EXPECT_EQ(t.Position(), at);
    EXPECT_EQ(t.Rotation(), facing);
    // Equal is bit for bit: a -0 kept in the locals turns an atan2 the other way from 0.
    GameObject& sign = scene.CreateObject("Sign");
    sign.transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    seen = sign.transform().WorldVersion();
    sign.transform().SetPosition(sign.transform().Position());
    sign.transform().SetEulerAngles(sign.transform().EulerAngles());
    EXPECT_EQ(sign.transform().WorldVersion(), seen) << "a walker put where it stands";
    sign.transform().SetLocalPosition({-0.0f, 0.0f, 0.0f});
    EXPECT_NE(sign.transform().WorldVersion(), seen) << "-0 is not 0";
    EXPECT_TRUE(std::signbit(sign.transform().LocalPosition().x));
}

}  // namespace
}  // namespace engine
