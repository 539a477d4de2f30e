/*
 * Checks how a StackingHandler places items under its pivot and keeps curYPos, the height the next
 * arrival will take, in step with soupsMade. Each test builds a station inside a scoped build
 * handle, lets that scope close, then advances time with Run so the hops can play out. AddToStack
 * reserves a height and starts a timed hop, while GetLastSoupItem removes the newest item and
 * gives its height back. The tests compare local positions, since heights are measured from the
 * pivot.
 */
#include "game/profiles/stacking_handler.h"

#include <gtest/gtest.h>

#include "engine/core/math_util.h"
#include "support/carry_scene.h"

namespace game {
namespace {

class StackingHandlerTest : public testing::CarryScene {
protected:
    static glm::vec3 Local(const engine::Ref<engine::GameObject>& item) {
        return item->transform().LocalPosition();
    }
};

TEST_F(StackingHandlerTest, ItemsRestOneHeightApartAndTheTopComesBackToItsOwnPlace) {
    StackingHandler* stack;
    {
        auto build = GetScene().Build();
        stack = &MakeStation("Machine", PlayerContents::Food, 5, 0.25f);
    }
    Run(0.2);
    // Stops the test on a wrong count, because the loop below indexes five entries.
    ASSERT_EQ(stack->soupsMade.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const engine::Transform& t = stack->soupsMade[i]->transform();
        EXPECT_EQ(t.Parent(), stack->stackPivot.Get());
        EXPECT_NEAR(glm::distance(t.LocalPosition(), glm::vec3(0, 0.25f * static_cast<float>(i), 0)), 0,
                    1e-5f)
            << i;
    }
    // Five items at 0.25 occupy heights 0 to 1.0, so the next free height is 5 * 0.25 = 1.25.
    EXPECT_FLOAT_EQ(stack->curYPos, 1.25f);

    // Copied before the call, since GetLastSoupItem removes this entry from the list.
    engine::Ref<engine::GameObject> expectedTop = stack->soupsMade.back();
    engine::Ref<engine::GameObject> top = stack->GetLastSoupItem();
    EXPECT_EQ(top, expectedTop);
    EXPECT_EQ(stack->soupsMade.size(), 4u);
    EXPECT_FLOAT_EQ(stack->curYPos, 1.0f);
    // Taken but not yet moved on: it stays under the pivot until the caller re-parents it.
    EXPECT_EQ(top->transform().Parent(), stack->stackPivot.Get());

    // Detached and moved far off, so landing at height 1.0 can only come from the new hop and not
    // from a position left over.
    top->transform().SetParent(nullptr, true);
    top->transform().SetPosition({5, 0, 5});
    stack->AddToStack(top);
    Run(0.2);
    EXPECT_NEAR(glm::distance(Local(top), glm::vec3(0, 1.0f, 0)), 0, 1e-5f);
    EXPECT_FLOAT_EQ(stack->curYPos, 1.25f);
}

TEST_F(StackingHandlerTest, AnArrivingItemHopsLinearlyFromWhereItWasAndLandsUpright) {
    StackingHandler* stack;
    engine::GameObject* item;
    {
        auto build = GetScene().Build();
        stack = &MakeStation("Counter", PlayerContents::Tray, 0);
        // The pivot is level with the item, so the straight path stays at local y 0 and any height
        // seen mid-hop comes from the arc alone.
        stack->stackPivot->SetPosition({0, 1, 0});
        stack->tweenDelay = 0.3f;
        stack->jumpPower = 2.0f;
        item = &MakeItem("Tray");
        item->transform().SetPosition({4, 1, 0});
        item->transform().SetLocalEulerAngles({0, 90, 0});
        item->transform().SetLocalScale(glm::vec3(2));
    }
    stack->AddToStack(*item);
    // Re-parented in place: the hop starts from where the item was.
    EXPECT_EQ(item->transform().Parent(), stack->stackPivot.Get());
    EXPECT_NEAR(glm::distance(item->transform().Position(), glm::vec3(4, 1, 0)), 0, 1e-5f);

    // Half of the 0.3 second hop: local x has gone from 4 to about 2, with a tolerance wide enough
    // for frame steps.
    Run(0.15);
    glm::vec3 mid = item->transform().LocalPosition();
    // Linear travel is half done at half time, and the arc lifts it well above the straight line.
    EXPECT_NEAR(mid.x, 2.0f, 0.2f);
    EXPECT_GT(mid.y, 1.0f);

    Run(0.3);
    EXPECT_NEAR(glm::distance(item->transform().LocalPosition(), glm::vec3(0)), 0, 1e-5f);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(glm::abs(glm::dot(item->transform().LocalRotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(item->transform().LocalScale(), glm::vec3(1)), 0, 1e-5f);
}

TEST_F(StackingHandlerTest, OverlappingHopsEachLandOnTheirOwnHeight) {
    StackingHandler* first;
    StackingHandler* second;
    engine::GameObject* a;
    engine::GameObject* b;
    engine::GameObject* c;
    {
        auto build = GetScene().Build();
        first = &MakeStation("Slow", PlayerContents::Food, 2, 0.2f);
        // Long enough that A, B and C, added within 0.1 seconds, are all in the air together.
        first->tweenDelay = 0.5f;
        second = &MakeStation("Fast", PlayerContents::Food, 0, 0.2f);
        second->stackPivot->SetPosition({3, 0, 0});
        a = &MakeItem("A");
        b = &MakeItem("B");
        c = &MakeItem("C");
    }
    first->AddToStack(*a);
    Run(0.1);
    first->AddToStack(*b);  // while A is still in the air
    first->AddToStack(*c);
    Run(0.1);
    // C is taken mid-hop and put on another stack: its first hop must not pull it back.
    engine::Ref<engine::GameObject> taken = first->GetLastSoupItem();
    ASSERT_EQ(taken, c);
    second->AddToStack(taken);
    Run(1.0);

    // The two starting items fill 0 and 0.2, so A gets 0.4, B 0.6 and C 0.8. Taking C frees 0.8
    // again, which is where curYPos ends.
    EXPECT_NEAR(a->transform().LocalPosition().y, 0.4f, 1e-5f);
    EXPECT_NEAR(b->transform().LocalPosition().y, 0.6f, 1e-5f);
    EXPECT_EQ(c->transform().Parent(), second->stackPivot.Get());
    // C lands first on the empty second stack, at local 0; a surviving first hop would have driven
    // it towards 0.8.
    EXPECT_NEAR(glm::distance(c->transform().LocalPosition(), glm::vec3(0)), 0, 1e-5f);
    EXPECT_FLOAT_EQ(first->curYPos, 0.8f);
    EXPECT_FLOAT_EQ(second->curYPos, 0.2f);
}

TEST_F(StackingHandlerTest, TakingFromAnEmptyStackIsACallersErrorNeverACrash) {
    StackingHandler* stack;
    {
        auto build = GetScene().Build();
        stack = &MakeStation("Sink", PlayerContents::DirtyTray, 0, 0.2f);
    }
    // In debug builds the block runs in a child process that must die with this message; with
    // NDEBUG it runs in place, so the inner checks then require an empty result and an unchanged
    // height.
    EXPECT_DEBUG_DEATH(
        {
            EXPECT_FALSE(stack->GetLastSoupItem());
            EXPECT_FLOAT_EQ(stack->curYPos, 0.0f);
        },
        "empty stack");
    EXPECT_TRUE(stack->soupsMade.empty());
}

}  // namespace
}  // namespace game
