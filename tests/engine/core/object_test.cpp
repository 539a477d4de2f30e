/*
 * Checks the identity of engine objects: an id is made of a table, an index and a generation, and
 * resolves only while its object is live in that very table. The tests create scenes side by side
 * or one after the other so that index and generation coincide, which leaves the table part to
 * tell the objects apart. References are checked along with the raw ids.
 */
#include "engine/core/object.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

TEST(ObjectId, EachSceneHasItsOwnSlots) {
    Scene a;
    Scene b;
    GameObject& inA = a.CreateObject("Same");
    GameObject& inB = b.CreateObject("Same");
    // Both tables hand out their first slots: only the table part tells the ids apart.
    EXPECT_EQ(inA.Id().index, inB.Id().index);
    EXPECT_EQ(inA.Id().generation, inB.Id().generation);
    EXPECT_NE(inA.Id().table, inB.Id().table);
    EXPECT_NE(inA.Id(), inB.Id());
    EXPECT_EQ(Object::Resolve(inA.Id()), &inA);
    EXPECT_EQ(Object::Resolve(inB.Id()), &inB);
    EXPECT_EQ(a.Objects().LiveCount(), 2u);  // the object and its transform
    EXPECT_EQ(b.Objects().LiveCount(), 2u);
}

TEST(ObjectId, AnIdOfAnotherSceneNeverResolves) {
    Scene a;
    Scene b;
    GameObject& inA = a.CreateObject("A");
    GameObject& inB = b.CreateObject("B");
    // Copied out beforehand, as inB must not be touched once it is destroyed.
    const ObjectId idB = inB.Id();
    ASSERT_EQ(idB.index, inA.Id().index);
    ASSERT_EQ(idB.generation, inA.Id().generation);
    // a's table holds a live object in the very slot and generation, and still says no.
    EXPECT_EQ(a.Objects().Find(idB), nullptr);
    Ref<GameObject> refB(inB);
    b.DestroyImmediate(inB);
    EXPECT_FALSE(refB);
    EXPECT_EQ(Object::Resolve(idB), nullptr);
    EXPECT_EQ(Object::Resolve(inA.Id()), &inA);
}

TEST(ObjectId, RefsOfAGoneSceneStayEmptyWhenANewSceneReusesTheirSlots) {
    // Held by pointer so that the whole scene can be ended in the middle of the test.
    auto first = std::make_unique<Scene>();
    GameObject& old = first->CreateObject("Old");
    Ref<GameObject> oldRef(old);
    Ref<Transform> oldTransform(old.transform());
    const ObjectId oldId = old.Id();
    first.reset();
    EXPECT_FALSE(oldRef);
    EXPECT_FALSE(oldTransform);

    Scene second;
    GameObject& fresh = second.CreateObject("Fresh");
    // Index and generation are both the same again, so a check of these two alone would make
    // oldRef point at the new object.
    EXPECT_EQ(fresh.Id().index, oldId.index);
    EXPECT_EQ(fresh.Id().generation, oldId.generation);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(oldRef.Get(), nullptr);
    EXPECT_EQ(Ref<GameObject>(fresh).Get(), &fresh);
}

TEST(ObjectId, AComponentGetsItsIdWhenAttached) {
    Scene scene;
    auto made = std::make_unique<Component>();
    EXPECT_EQ(made->Id(), ObjectId{});
    // Without an id there is nothing to refer to, so the reference is empty although the pointer
    // is not.
    EXPECT_FALSE(Ref<Component>(made.get()));
    // Ownership moves to the object and made is null afterwards; the component is reached through
    // the returned reference.
    Component& attached = scene.CreateObject("O").Attach(std::move(made));
    EXPECT_NE(attached.Id(), ObjectId{});
    EXPECT_EQ(Ref<Component>(attached).Get(), &attached);
    EXPECT_EQ(attached.Id().table, scene.Objects().Serial());
}

TEST(ObjectId, ObjectsLeftInAGoneTableLoseTheirIds) {
    struct Loose : Object {};
    // Declared outside the inner block so that it outlives the table, which has to clear the id of
    // an object it does not own.
    Loose loose;
    ObjectId id;
    {
        ObjectTable table;
        table.Add(loose);
        id = loose.Id();
        EXPECT_EQ(Object::Resolve(id), &loose);
    }
    EXPECT_EQ(loose.Id(), ObjectId{});
    EXPECT_EQ(Object::Resolve(id), nullptr);
}

}  // namespace
}  // namespace engine
