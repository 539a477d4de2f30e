#include "game/helpers/shop_invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/pool/object_pool.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/cash_manager.h"
#include "game/managers/dine_in_customer_manager.h"
#include "game/profiles/counters/counter_handler_profile.h"
#include "game/profiles/counters/reception_profile.h"
#include "game/profiles/customers/customer_profile.h"
#include "game/profiles/machines/soup_machine_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/systems/cash_generation_system.h"
#include "game/systems/player/player_movement.h"
#include "game/systems/stacking_system.h"
#include "game/systems/worker/worker_system.h"
#include "support/game_fixture.h"

namespace game {
namespace {

// A sound little shop, its parts wired by hand: the rules read fields only, so nothing here needs
// to walk or animate. The counter is switched off, so only what a case does changes it.
struct Shop {
    CashManager* wallet = nullptr;
    DineInCustomerManager* queue = nullptr;
    SittingPoint* seat = nullptr;
    CustomerProfile* front = nullptr;
    CustomerProfile* left = nullptr;  // a guest that has walked out, seated nowhere
    ReceptionProfile* counter = nullptr;
    CashGenerationSystem* pile = nullptr;
    StackingSystem* baker = nullptr;
    PlayerMovement* bakerBody = nullptr;
    SoupMachineProfile* machine = nullptr;
    CounterHandlerProfile* entry = nullptr;
    CounterHandlerProfile* otherEntry = nullptr;
    WorkerSystem* worker = nullptr;
};

class ShopInvariantsTest : public testing::GameFixture {
protected:
    engine::GameObject& Item(const std::string& name) { return GetScene().CreateObject(name); }

    StackingHandler& Stack(const std::string& name, engine::Transform* parent, PlayerContents kind,
                           int items) {
        engine::GameObject& o = GetScene().CreateObject(name, parent);
        StackingHandler& stack = o.AddComponent<StackingHandler>();
        stack.contents = kind;
        for (int i = 0; i < items; ++i) stack.soupsMade.emplace_back(Item(name + "Item" + std::to_string(i)));
        return stack;
    }

    CustomerProfile& Guest(const std::string& name, CustomerState state) {
        engine::GameObject& o = GetScene().CreateObject(name);
        // Switched off: a guest here is only its fields, and one switched off has walked out.
        o.SetActive(false);
        CustomerProfile& guest = o.AddComponent<CustomerProfile>();
        guest.curState = state;
        return guest;
    }

    Shop Build() {
        engine::Scene& s = NewScene();
        Shop shop;
        {
            auto build = s.Build();
            shop.wallet = &s.CreateObject("Wallet").AddComponent<CashManager>();
            shop.wallet->totalCash = 100;
            shop.queue = &s.CreateObject("DineIn").AddComponent<DineInCustomerManager>();

            engine::GameObject& seat = s.CreateObject("Seat");
            shop.seat = &seat.AddComponent<SittingPoint>();
            shop.seat->stackingHandler = Stack("SeatStack", &seat.transform(), PlayerContents::DirtyTray, 0);

            engine::GameObject& pile = s.CreateObject("CounterCash");
            pile.AddComponent<engine::Collider>().isTrigger = true;
            shop.pile = &pile.AddComponent<CashGenerationSystem>();
            shop.pile->cashPrefab = engine::Prefab{s.CreateTemplate("Banknote")};
            shop.pile->cashStackPos = &s.CreateObject("CashStack", &pile.transform()).transform();
            shop.pile->spawnPos = &pile.transform();
            shop.pile->cashPerPickUp = 5;

            engine::GameObject& counter = s.CreateObject("Counter");
            counter.transform().SetPosition({0, 0, 4});
            auto& volume = counter.AddComponent<engine::Collider>();
            volume.isTrigger = true;
            volume.size = {3, 1, 1.5f};
            shop.counter = &counter.AddComponent<ReceptionProfile>();
            shop.counter->receptionType = ReceptionType::DineIn;
            // Trays but no food: not ready to serve.
            shop.counter->foodStack = Stack("FoodStack", &counter.transform(), PlayerContents::Food, 0);
            shop.counter->trayStack = Stack("TrayStack", &counter.transform(), PlayerContents::Tray, 1);
            shop.counter->cashGenerationSystem = shop.pile;

            engine::GameObject& baker = s.CreateObject("Baker");
            shop.bakerBody = &baker.AddComponent<PlayerMovement>();
            shop.baker = &baker.AddComponent<StackingSystem>();
            shop.baker->capacity = 3;
            shop.baker->playerContents = PlayerContents::Food;
            for (int i = 0; i < 2; ++i)
                shop.baker->stackedItems.emplace_back(Item("Loaf" + std::to_string(i)));

            engine::GameObject& machine = s.CreateObject("Machine");
            shop.machine = &machine.AddComponent<SoupMachineProfile>();
            shop.machine->stackingHandler = Stack("Output", &machine.transform(), PlayerContents::Food, 2);
            shop.machine->soupMakingLimit = 3;
            engine::Transform& stand = s.CreateObject("Stand", &machine.transform()).transform();
            shop.entry = &machine.AddComponent<CounterHandlerProfile>();
            shop.entry->pivotPos = &stand;
            shop.entry->stackingHandler = shop.machine->stackingHandler;
            engine::GameObject& shelf = s.CreateObject("Shelf");
            shop.otherEntry = &shelf.AddComponent<CounterHandlerProfile>();
            shop.otherEntry->counterType = CounterType::TrayCounter;
            shop.otherEntry->pivotPos = &shelf.transform();
            shop.otherEntry->stackingHandler = Stack("Shelf", &shelf.transform(), PlayerContents::Tray, 1);

            shop.worker = &s.CreateObject("Worker").AddComponent<WorkerSystem>();
            shop.worker->statesWhenNoContents = {WorkerState::PickingBread};
            shop.worker->statesWhenFood = {WorkerState::DroppingOnDineInCounter};
        }
        // After waking: the store's flags would otherwise replace these.
        shop.counter->hasAHelper = true;
        shop.counter->SetEnabled(false);
        shop.machine->SetEnabled(false);
        // Stands still where it is put.
        shop.bakerBody->SetEnabled(false);
        shop.front = &Guest("Guest", CustomerState::IsWaitingToBeServed);
        shop.queue->customers.emplace_back(*shop.front);
        shop.left = &Guest("Gone", CustomerState::ReachingCounter);
        CashLedger::Of(s).StartingNotesLaid(3);
        shop.pile->AddCashInStart(3);
        // The worker waits at the bread machine it claimed.
        shop.worker->curCounterToHandle = shop.entry;
        shop.entry->isMarkedByAi = true;
        shop.entry->claimedBy = engine::Ref<WorkerHandBack>(shop.worker);
        return shop;
    }

    // Runs the shop for `seconds`, checking after every frame, and names the rules found broken.
    std::vector<std::string> Broken(ShopInvariants& check, double seconds) {
        check.Check();
        engine::EngineLoop::RunSeconds(GetScene(), seconds, engine::EngineLoop::kDefaultFrameTime, nullptr,
                                       [&](long) { check.Check(); });
        std::vector<std::string> names;
        for (const BrokenRule& b : check.Broken()) names.push_back(ShopInvariants::RuleName(b.rule));
        return names;
    }

    static void WalkOut(CustomerProfile& guest, SittingPoint* seat) {
        guest.curState = CustomerState::FinishedMeal;
        guest.sittingPoint = seat;
    }
    static void AddFood(Shop& shop, engine::Scene& s) {
        shop.counter->foodStack->soupsMade.emplace_back(s.CreateObject("Bread"));
    }
};

TEST_F(ShopInvariantsTest, EachRuleHoldsInASoundShopAndBreaksWhenItsRuleIsBroken) {
    struct Case {
        const char* what;
        std::function<void(Shop&, engine::Scene&)> change;
        double seconds;
        std::vector<std::string> broken;
    };
    const std::vector<Case> cases = {
        {"a sound shop", [](Shop&, engine::Scene&) {}, 12, {}},

        {"a seat booked for its guest, who walked out leaving the tray",
         [](Shop& shop, engine::Scene&) {
             shop.seat->isOccupied = true;
             shop.seat->curCustomer = shop.left;
             WalkOut(*shop.left, shop.seat);
             shop.seat->stackingHandler->soupsMade.emplace_back(shop.left->gameObject());
         },
         0.1,
         {}},
        {"a seat still booked for its walked-out guest after the tray was taken",
         [](Shop& shop, engine::Scene&) {
             shop.seat->isOccupied = true;
             shop.seat->curCustomer = shop.left;
             WalkOut(*shop.left, shop.seat);
         },
         0.1,
         {"seat-booking"}},
        {"a seat booked for nobody",
         [](Shop& shop, engine::Scene&) { shop.seat->isOccupied = true; },
         0.1,
         {"seat-booking"}},

        {"the front guest kept waiting at a ready counter",
         [](Shop& shop, engine::Scene& s) { AddFood(shop, s); },
         10.5,
         {"front-guest-served"}},
        {"the front guest waiting under 10 s",
         [](Shop& shop, engine::Scene& s) { AddFood(shop, s); },
         9.5,
         {}},
        {"the front guest waiting with no seat free",
         [](Shop& shop, engine::Scene& s) {
             AddFood(shop, s);
             shop.seat->isOccupied = true;
             shop.seat->curCustomer = shop.left;
             shop.left->curState = CustomerState::HavingMeal;
         },
         12,
         {}},
        {"the front guest kept waiting with the baker at the counter",
         [](Shop& shop, engine::Scene& s) {
             AddFood(shop, s);
             shop.counter->hasAHelper = false;
             shop.bakerBody->transform().SetPosition({1.4f, 0, 4.6f});
         },
         10.5,
         {"front-guest-served"}},
        {"the front guest waiting with the baker just beside the counter",
         [](Shop& shop, engine::Scene& s) {
             AddFood(shop, s);
             shop.counter->hasAHelper = false;
             shop.bakerBody->transform().SetPosition({1.6f, 0, 4.6f});
         },
         12,
         {}},
        {"the front guest waiting at a counter nobody serves at",
         [](Shop& shop, engine::Scene& s) {
             AddFood(shop, s);
             shop.counter->hasAHelper = false;
         },
         12,
         {}},

        {"a carrier over its capacity",
         [](Shop& shop, engine::Scene& s) {
             shop.baker->stackedItems.emplace_back(s.CreateObject("Loaf2"));
             shop.baker->stackedItems.emplace_back(s.CreateObject("Loaf3"));
         },
         0.1,
         {"stack-limit"}},
        {"a carrier with dirty trays over its capacity",
         [](Shop& shop, engine::Scene& s) {
             shop.baker->playerContents = PlayerContents::DirtyTray;
             shop.baker->stackedItems.emplace_back(s.CreateObject("Tray2"));
             shop.baker->stackedItems.emplace_back(s.CreateObject("Tray3"));
         },
         0.1,
         {}},
        {"a bread machine's output over its limit",
         [](Shop& shop, engine::Scene& s) {
             shop.machine->stackingHandler->soupsMade.emplace_back(s.CreateObject("Loaf4"));
             shop.machine->stackingHandler->soupsMade.emplace_back(s.CreateObject("Loaf5"));
         },
         0.1,
         {"stack-limit"}},

        {"cash paid into a zone",
         [](Shop& shop, engine::Scene& s) {
             CashLedger::Of(s).PaidIn(30);
             shop.wallet->DecrementCashAmount(30);
         },
         0.1,
         {}},
        {"a note dropped from a pile",
         [](Shop& shop, engine::Scene&) { shop.pile->cashMade.pop_back(); },
         0.1,
         {"cash-conserved"}},
        {"cash credited from nowhere",
         [](Shop& shop, engine::Scene&) { shop.wallet->IncrementCash(50); },
         0.1,
         {"cash-conserved"}},
        {"cash taken from the wallet by nobody",
         [](Shop& shop, engine::Scene&) { shop.wallet->DecrementCashAmount(30); },
         0.1,
         {"cash-conserved"}},
        {"a zone asking more than the wallet holds",
         [](Shop& shop, engine::Scene& s) {
             CashLedger::Of(s).PaidIn(130);
             shop.wallet->DecrementCashAmount(130);
         },
         0.1,
         {"cash-conserved"}},

        {"a claim left behind by a worker gone to another station",
         [](Shop& shop, engine::Scene&) { shop.worker->curCounterToHandle = shop.otherEntry; },
         1.5,
         {"worker-claim"}},
        {"a claim left behind for less than the walk-out allows",
         [](Shop& shop, engine::Scene&) { shop.worker->curCounterToHandle = shop.otherEntry; },
         0.5,
         {}},
        {"a claim nobody holds",
         [](Shop& shop, engine::Scene&) { shop.entry->claimedBy.Reset(); },
         1.5,
         {"worker-claim"}},

        {"a guest kept after walking out with no seat naming it",
         [](Shop& shop, engine::Scene&) { WalkOut(*shop.left, shop.seat); },
         0.1,
         {"finished-object"}},
        {"a pile listing a note back in the pool",
         [](Shop& shop, engine::Scene& s) { engine::ObjectPool::Of(s).Return(*shop.pile->cashMade.back()); },
         0.1,
         {"finished-object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop = Build();
        c.change(shop, GetScene());
        ShopInvariants check(GetScene());
        EXPECT_EQ(Broken(check, c.seconds), c.broken);
    }
}

TEST_F(ShopInvariantsTest, ABrokenRuleIsLoggedOnceNamingTheRuleTheObjectAndTheFrame) {
    Shop shop = Build();
    shop.seat->isOccupied = true;
    engine::Log::Capture log;
    ShopInvariants check(GetScene());
    engine::EngineLoop::RunFrames(GetScene(), 3);
    check.Check();
    check.Check();
    ASSERT_EQ(check.Broken().size(), 1u);
    EXPECT_EQ(check.Broken()[0].object, "Seat");
    EXPECT_EQ(check.Broken()[0].frame, 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("invariant seat-booking broken at frame 3: Seat: booked"))
        << log.Lines()[0].text;
}

TEST_F(ShopInvariantsTest, TwoShopsInOneProcessKeepTheirOwnBooks) {
    Build();
    std::unique_ptr<engine::Scene> firstScene = std::move(scene);
    Shop second = Build();
    // Paid into a zone in the second shop only: the first shop's wallet did not move.
    CashLedger::Of(GetScene()).PaidIn(30);
    second.wallet->DecrementCashAmount(30);
    ShopInvariants a(*firstScene), b(GetScene());
    a.Check();
    b.Check();
    EXPECT_TRUE(a.Broken().empty());
    EXPECT_TRUE(b.Broken().empty());
}

}  // namespace
}  // namespace game
