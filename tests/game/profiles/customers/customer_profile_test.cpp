#include "game/profiles/customers/customer_profile.h"

#include <gtest/gtest.h>

#include "support/dine_in_scene.h"

namespace game {
namespace {

constexpr double kFrame = engine::EngineLoop::kDefaultFrameTime;

class CustomerProfileTest : public testing::DineInScene {
protected:
    // A floor, a customer template and an exit; the scene is then let run one frame.
    void Build(const testing::CustomerTuning& tuning = {}) {
        auto build = GetScene().Build();
        MakeFloor();
        tmpl = MakeCustomerTemplate(tuning);
        exit = &MakePoint("Exit", {8, 0, -8});
    }

    CustomerProfile& Spawn(glm::vec3 at) {
        CustomerProfile& c = SpawnCustomer(tmpl, at);
        engine::EngineLoop::RunFrames(GetScene(), 1);
        return c;
    }

    // Runs until the customer is in `state`; the unscaled time it got there.
    double RunUntilState(CustomerProfile& c, CustomerState state, double maxSeconds) {
        EXPECT_TRUE(RunUntil([&] { return c.curState == state; }, maxSeconds))
            << "never reached state " << static_cast<int>(state);
        return GetScene().GetTime().unscaledTime;
    }
    double RunUntilAngry(CustomerProfile& c, double maxSeconds) {
        EXPECT_TRUE(RunUntil([&] { return c.isAngry; }, maxSeconds));
        return GetScene().GetTime().unscaledTime;
    }
    double Now() { return GetScene().GetTime().unscaledTime; }

    static int64_t AngerPlays(const CustomerProfile& c) {
        int64_t n = 0;
        for (auto& fx : c.angryParticles) n += fx->PlayCount();
        return n;
    }
    static bool AngerShowing(const CustomerProfile& c) {
        for (auto& fx : c.angryParticles)
            if (fx->IsPlaying()) return true;
        return false;
    }

    // What the serve step leaves in the customer's hands: a tray with a food item on it.
    void HandTray(CustomerProfile& c) {
        engine::GameObject& tray = MakeTrayObject(MakeItem("ServedTray"));
        engine::GameObject& food = MakeItem("ServedFood");
        food.transform().SetParent(&tray.transform(), false);
        tray.transform().SetParent(c.stackPos.Get(), false);
        c.isServed = true;
        c.trayItem = tray;
        c.foodItem = food;
    }

    engine::Prefab tmpl;
    engine::Transform* exit = nullptr;
};

// The slot's z decides, not where the customer stands: 2.4 stays put until the queue moves it to
// the front slot, 2.5 asks one real second after arriving, also under a slowed clock.
TEST_F(CustomerProfileTest, OnlyAFrontSlotCustomerAsksToBeServedOneRealSecondAfterArriving) {
    Build();
    GetScene().GetTime().timeScale = 0.5f;
    CustomerProfile& front = Spawn({-2, 0, -2});
    CustomerProfile& back = Spawn({2, 0, -2});
    front.SetReachingAndLeavingPos({-2, 0, 2.5f}, *exit);
    back.SetReachingAndLeavingPos({2, 0, 2.4f}, *exit);

    double arrived = RunUntilState(front, CustomerState::ReachedCounter, 10);
    EXPECT_EQ(front.GetCustomerState(), CustomerState::ReachedCounter);
    double asked = RunUntilState(front, CustomerState::IsWaitingToBeServed, 3);
    EXPECT_NEAR(asked - arrived, 1.0, 3 * kFrame);

    RunUntilState(back, CustomerState::ReachedCounter, 10);
    engine::EngineLoop::RunSeconds(GetScene(), 4);
    EXPECT_EQ(back.curState, CustomerState::ReachedCounter);
    EXPECT_FALSE(back.isSelected);

    back.SetReachingAndLeavingPos({2, 0, 3}, *exit);
    EXPECT_EQ(back.curState, CustomerState::ReachingCounter);
    arrived = RunUntilState(back, CustomerState::ReachedCounter, 10);
    asked = RunUntilState(back, CustomerState::IsWaitingToBeServed, 3);
    EXPECT_NEAR(asked - arrived, 1.0, 3 * kFrame);
    EXPECT_NEAR(glm::distance(back.transform().Position(), glm::vec3(2, 0, 3)), 0, 0.3f);
}

// The countdown runs only while standing (at any slot, in total), fires below 0.1 of 5, plays
// one effect and then pauses; a serve anywhere calms and restarts it from the full delay.
TEST_F(CustomerProfileTest, StandingAboutFourPointNineSecondsInTotalMakesItAngryOnceUntilAServe) {
    Build();
    CustomerProfile& c = Spawn({0, 0, -4});
    c.SetReachingAndLeavingPos({0, 0, 0.6f}, *exit);
    double arrived = RunUntilState(c, CustomerState::ReachedCounter, 10);
    engine::EngineLoop::RunSeconds(GetScene(), 3);
    ASSERT_FALSE(c.isAngry);

    // Moving up one slot: the walk does not count, the three seconds already stood do.
    c.SetReachingAndLeavingPos({0, 0, 1.8f}, *exit);
    double walked = RunUntilState(c, CustomerState::ReachedCounter, 10) - (arrived + 3);
    ASSERT_GT(walked, 0.2);
    double angry = RunUntilAngry(c, 10);
    EXPECT_NEAR(angry - arrived - walked, 4.9, 3 * kFrame);
    EXPECT_EQ(AngerPlays(c), 1);
    EXPECT_TRUE(AngerShowing(c));

    engine::EngineLoop::RunSeconds(GetScene(), 10);
    EXPECT_TRUE(c.isAngry);
    EXPECT_EQ(AngerPlays(c), 1);

    ShopEvents::Of(*scene).DineInCustomerServed();
    EXPECT_FALSE(c.isAngry);
    EXPECT_FALSE(AngerShowing(c));
    EXPECT_FLOAT_EQ(c.timerForChaos, 5);
    double calmed = Now();
    angry = RunUntilAngry(c, 10);
    EXPECT_NEAR(angry - calmed, 4.9, 3 * kFrame);
    EXPECT_EQ(AngerPlays(c), 2);
}

// The order shows over a customer from arriving at its slot until it is served, angry or not.
TEST_F(CustomerProfileTest, TheOrderBubbleShowsWhileWaitingAtTheCounterUntilServed) {
    Build({.moveSpeed = 4, .checkingDistance = 0.3f, .mealEatingDelay = 3, .chaosDelay = 1});
    CustomerProfile& c = Spawn({0, 0, -4});
    c.SetReachingAndLeavingPos({0, 0, 3}, *exit);
    engine::EngineLoop::RunSeconds(GetScene(), 0.3);
    EXPECT_FALSE(c.orderBubble->ActiveSelf()) << "still walking to the counter";
    RunUntilState(c, CustomerState::ReachedCounter, 10);
    engine::EngineLoop::RunFrames(GetScene(), 1);
    EXPECT_TRUE(c.orderBubble->ActiveSelf());
    RunUntilState(c, CustomerState::IsWaitingToBeServed, 3);
    RunUntilAngry(c, 5);
    EXPECT_TRUE(c.orderBubble->ActiveSelf()) << "an angry customer still shows what it waits for";
    EXPECT_TRUE(AngerShowing(c));

    HandTray(c);
    engine::EngineLoop::RunFrames(GetScene(), 1);
    EXPECT_FALSE(c.orderBubble->ActiveSelf());
}

TEST_F(CustomerProfileTest, WalkingToASlotOrToASeatNeverCountsTowardsAnger) {
    Build({.moveSpeed = 1, .checkingDistance = 0.3f, .mealEatingDelay = 3, .chaosDelay = 2});
    CustomerProfile& toSlot = Spawn({-3, 0, -6});
    CustomerProfile& toSeat = Spawn({3, 0, -6});
    engine::Transform* seat;
    {
        auto build = GetScene().Build();
        seat = &MakeTable("Table", {3, 0, 6}, 1).sittingPoints[0]->transform();
    }
    toSlot.SetReachingAndLeavingPos({-3, 0, 6}, *exit);
    toSeat.SetTableTarget(*seat);
    engine::EngineLoop::RunSeconds(GetScene(), 8);
    for (CustomerProfile* c : {&toSlot, &toSeat}) {
        EXPECT_FALSE(c->isAngry);
        EXPECT_FLOAT_EQ(c->timerForChaos, 2);
        EXPECT_EQ(AngerPlays(*c), 0);
    }
    EXPECT_EQ(toSlot.curState, CustomerState::ReachingCounter);
    EXPECT_EQ(toSeat.curState, CustomerState::HeadingToTable);
    RunUntilState(toSlot, CustomerState::ReachedCounter, 10);
    RunUntilAngry(toSlot, 3);
}

// A served customer sits down with its tray resting on the seat's stack (not on its list), stands
// up about 2.9 s later leaving a dirty tray on that stack and, where the seat has a pile, ten
// notes on it, walks out and is switched off there: still in the scene, no longer listening.
TEST_F(CustomerProfileTest, MealAtASeatLeavesADirtyTrayPaysWhereThereIsAPileAndEndsSwitchedOff) {
    for (bool pile : {true, false}) {
        SCOPED_TRACE(pile ? "seat with a pile" : "seat without a pile");
        NewScene();
        Build();
        SittingPoint* seat;
        {
            auto build = GetScene().Build();
            seat = MakeTable("Table", {3, 0, 2}, 1, pile).sittingPoints[0].Get();
        }
        CustomerProfile& c = Spawn({-3, 0, -3});
        c.SetReachingAndLeavingPos({-3, 0, 3}, *exit);
        engine::Ref<CustomerProfile> ref(c);
        HandTray(c);
        engine::Ref<engine::GameObject> tray = c.trayItem, food = c.foodItem;
        seat->UseTheSpot();
        seat->curCustomer = ref;
        auto* anim = c.customerAnim.Get();
        c.EnableIk();

        c.SetTableTarget(seat->transform());
        EXPECT_EQ(c.curState, CustomerState::HeadingToTable);
        EXPECT_EQ(c.sittingPoint.Get(), seat);
        double sat = RunUntilState(c, CustomerState::HavingMeal, 10);
        EXPECT_EQ(c.transform().Parent(), &seat->transform());
        EXPECT_FALSE(c.ik->IsOn());
        EXPECT_FALSE(c.agentSettings->IsEnabled());
        EXPECT_EQ(anim->TriggerCount(CustomerProfile::Sit()), 1);
        EXPECT_FLOAT_EQ(anim->GetLayerWeight(1), 1);
        EXPECT_FLOAT_EQ(anim->GetFloat(CustomerProfile::Move()), 0);
        StackingHandler& seatStack = *seat->stackingHandler;
        EXPECT_EQ(tray->transform().Parent(), seatStack.stackPivot.Get());
        EXPECT_TRUE(seatStack.IsEmpty()) << "the tray in use is not on the stack's list";
        engine::EngineLoop::RunSeconds(GetScene(), 0.3);
        EXPECT_NEAR(glm::length(c.transform().LocalPosition()), 0, 1e-4f);
        EXPECT_NEAR(glm::length(tray->transform().LocalPosition()), 0, 1e-4f);

        double stood = RunUntilState(c, CustomerState::FinishedMeal, 5);
        EXPECT_NEAR(stood - sat, 2.9, 3 * kFrame);
        EXPECT_EQ(anim->TriggerCount(CustomerProfile::Stand()), 1);
        EXPECT_FLOAT_EQ(anim->GetLayerWeight(1), 0);
        EXPECT_FLOAT_EQ(anim->GetFloat(CustomerProfile::Move()), 1);
        EXPECT_TRUE(c.agentSettings->IsEnabled());
        ASSERT_EQ(seatStack.soupsMade.size(), 1u);
        TrayProfile* dirty = seatStack.soupsMade[0]->GetComponent<TrayProfile>();
        ASSERT_NE(dirty, nullptr);
        EXPECT_TRUE(dirty->dirtyTray->ActiveSelf());
        EXPECT_FALSE(dirty->cleanTray->ActiveSelf());
        engine::EngineLoop::RunFrames(GetScene(), 1);
        EXPECT_FALSE(tray) << "the used tray goes at the end of the meal";
        EXPECT_FALSE(food) << "and the food item on it";
        EXPECT_TRUE(seat->IsOccupied()) << "the seat stays booked until its tray is collected";
        engine::EngineLoop::RunSeconds(GetScene(), 0.3);
        if (pile)
            EXPECT_EQ(seat->cashGenerationSystem->cashMade.size(), 10u);
        else
            EXPECT_FALSE(seat->cashGenerationSystem);

        size_t listeners = ShopEvents::Of(*scene).OnDineInCustomerServed.ListenerCount();
        ASSERT_TRUE(RunUntil([&] { return !c.gameObject().ActiveSelf(); }, 20)) << "never reached the exit";
        EXPECT_LT(glm::distance(c.transform().Position(), exit->Position()), 0.3f);
        EXPECT_EQ(ShopEvents::Of(*scene).OnDineInCustomerServed.ListenerCount(), listeners - 1);
        engine::EngineLoop::RunSeconds(GetScene(), 1);
        EXPECT_TRUE(ref) << "switched off, not destroyed";
        EXPECT_EQ(seat->curCustomer, ref);
        EXPECT_EQ(c.curState, CustomerState::FinishedMeal);

        // Whatever becomes of the customer, the seat's reference reads safely.
        GetScene().Destroy(c.gameObject());
        engine::EngineLoop::RunFrames(GetScene(), 1);
        EXPECT_FALSE(seat->curCustomer);
        EXPECT_TRUE(seat->IsOccupied());
    }
}

// A customer that has left stays, switched off, only while its seat still names it (the seat is
// not offered again until its tray goes); once the tray is collected it is destroyed, whether the
// tray goes before or after it reaches the exit. A long session keeps no trail of past guests.
TEST_F(CustomerProfileTest, ALeftCustomerIsDestroyedOnceItsSeatLetsGoOfIt) {
    for (bool collectFirst : {false, true}) {
        SCOPED_TRACE(collectFirst ? "tray collected while it walks out" : "tray collected after it left");
        NewScene();
        Build({.moveSpeed = 4, .checkingDistance = 0.3f, .mealEatingDelay = 1, .chaosDelay = 100});
        SittingPoint* seat;
        StackingSystem* carrier;
        {
            auto build = GetScene().Build();
            seat = MakeTable("Table", {3, 0, 2}, 1).sittingPoints[0].Get();
            carrier = &MakeCarrierBody("Carrier", {-8, 0, 8}, true);
        }
        CustomerProfile& c = Spawn({-3, 0, -3});
        c.SetReachingAndLeavingPos({-3, 0, 3}, *exit);
        engine::Ref<CustomerProfile> ref(c);
        HandTray(c);
        seat->UseTheSpot();
        seat->curCustomer = ref;
        c.SetTableTarget(seat->transform());
        RunUntilState(c, CustomerState::FinishedMeal, 20);
        auto collect = [&] {
            WalkTo(*carrier, seat->transform().Position());
            EXPECT_FALSE(seat->curCustomer);
        };
        if (collectFirst) {
            collect();
            ASSERT_TRUE(ref) << "it goes when it reaches the exit, not before";
            EXPECT_TRUE(RunUntil([&] { return !ref; }, 20)) << "never went after walking out";
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return !ref || !ref->gameObject().ActiveSelf(); }, 20));
        ASSERT_TRUE(ref) << "its seat still names it: it stays until the tray goes";
        EXPECT_TRUE(ref->HasLeft());
        engine::EngineLoop::RunSeconds(GetScene(), 1);
        ASSERT_TRUE(ref);
        EXPECT_EQ(seat->curCustomer, ref);
        collect();
        engine::EngineLoop::RunFrames(GetScene(), 1);
        EXPECT_FALSE(ref) << "the seat let go of a customer that had left";
    }
}

}  // namespace
}  // namespace game
