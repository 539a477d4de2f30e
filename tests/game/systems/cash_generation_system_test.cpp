#include "game/systems/cash_generation_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pool/object_pool.h"
#include "engine/tween/tweens.h"
#include "game/managers/shop_events.h"
#include "support/station_scene.h"

namespace game {
namespace {

const glm::vec3 kOnPile{0, 0, 0};
// The trigger reaches 1.5 from the origin and the player's radius is 0.4, so 8 along x is well
// clear of it.
const glm::vec3 kAway{8, 0, 0};
// Local to the pile; it can be compared with world positions only because the tested pile stands
// at the origin.
const glm::vec3 kSpawn{0, 1, -2};

std::string Text(glm::vec3 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// The small tolerance absorbs float rounding, and a failure prints both points.
void ExpectAt(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_LT(glm::distance(actual, expected), 1e-5f) << Text(actual) << " is not " << Text(expected);
}

class CashGenerationSystemTest : public testing::StationScene {
protected:
    // A pile with a 3 x 3 trigger at the origin on the grid x 0..2, z 0..1, layers 0.5 apart,
    // 5 a note; a wallet at 0; a sound table; the player standing away.
    void Build() {
        engine::Scene& s = NewScene();
        // Held until Build returns, so the pile, wallet and player wake together with their fields
        // filled in.
        auto build = s.Build();
        note = &s.CreateTemplate("Banknote");
        wallet = &MakeWallet();
        MakeAudio();
        pile = &MakePile("Pile", {0, 0, 0});
        player = &MakePlayer(kAway);
    }

    // Needs a build scope open in the caller, and the note template already made, because the
    // prefab is taken from it here.
    CashGenerationSystem& MakePile(const std::string& name, glm::vec3 at) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        AddTrigger(o, {3, 1, 3});
        engine::GameObject& stackPos = s.CreateObject("StackPos", &o.transform());
        stackPos.transform().SetLocalPosition({0, 0.1f, 0});
        engine::GameObject& spawn = s.CreateObject("Spawn", &o.transform());
        spawn.transform().SetLocalPosition(kSpawn);
        auto& p = o.AddComponent<CashGenerationSystem>();
        p.cashPrefab = engine::Prefab{note};
        p.cashStackPos = &stackPos.transform();
        p.spawnPos = &spawn.transform();
        p.cashPerPickUp = 5;
        p.tweenDelay = 0.1f;
        p.jumpPower = 0.5f;
        p.xOffset = 1;
        // The two limits work differently: x may equal its limit, giving 0, 1 and 2, while z stays
        // below its own, giving 0 and 1. A layer therefore holds six notes and the seventh starts
        // the next one at y 0.5.
        p.maxXVal = 2;
        p.zOffset = 1;
        p.maxZVal = 2;
        p.yOffset = 0.5f;
        return p;
    }

    glm::vec3 Cursor() const { return {pile->curXPos, pile->curYPos, pile->curZPos}; }
    // Relative to the stack point once the note is on the pile; a note still in flight has not
    // reached its grid place yet.
    glm::vec3 Local(size_t i) const { return pile->cashMade[i]->transform().LocalPosition(); }
    int Notes() const { return static_cast<int>(pile->cashMade.size()); }
    // Counts only copies lying free in the pool, so it equals the number of copies made only when
    // no note is on the pile or in flight.
    int Pooled() { return engine::ObjectPool::Of(*scene).FreeCount(engine::Prefab{note}); }
    void Enter() { Place(*player, kOnPile); }
    void Leave() { Place(*player, kAway); }

    engine::GameObject* note = nullptr;
    CashManager* wallet = nullptr;
    CashGenerationSystem* pile = nullptr;
    PlayerMovement* player = nullptr;
};

// The first places of the grid: rows of three along x, two rows, then the next layer.
const std::vector<glm::vec3> kPlaces = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},   {0, 0, 1},
                                        {1, 0, 1}, {2, 0, 1}, {0, 0.5f, 0}};

TEST_F(CashGenerationSystemTest, NotesFillRowsAndLayersAndTheCursorClampsOnTheWayBack) {
    Build();
    pile->AddCashInStart(7);
    // Placed at once, without flight.
    ASSERT_EQ(Notes(), 7);
    for (size_t i = 0; i < kPlaces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pile->cashMade[i]->transform().Parent(), pile->cashStackPos.Get());
        ExpectAt(Local(i), kPlaces[i]);
    }
    EXPECT_EQ(engine::Tweens::Of(*scene).ActiveCount(), 0);
    ExpectAt(Cursor(), {1, 0.5f, 0});

    // The player takes two notes, one a frame.
    Enter();
    Step();
    EXPECT_EQ(Notes(), 6);
    ExpectAt(Cursor(), {0, 0.5f, 0});
    Step();
    EXPECT_EQ(Notes(), 5);
    // An exact step back from (0, 0.5, 0) would be (2, 0, 1), the sixth place. The cursor drops a
    // layer but x and z stay at 0, although five notes still lie there.
    ExpectAt(Cursor(), {0, 0, 0});
    Leave();
    Step();
    EXPECT_EQ(Notes(), 5);

    // The next note goes where the first still lies.
    pile->AddCashInStart(1);
    ExpectAt(Local(5), {0, 0, 0});
    ExpectAt(Local(0), {0, 0, 0});
    ExpectAt(Cursor(), {1, 0, 0});
}

TEST_F(CashGenerationSystemTest, AddedNotesFlyFromTheSpawnPointOneEveryTwoHundredthsOfASecondPerCall) {
    Build();
    pile->AddCash(3);
    ASSERT_EQ(Notes(), 1);
    ExpectAt(pile->cashMade[0]->transform().Position(), kSpawn);
    // A second sale at the same time runs beside the first, on the same cursor.
    pile->AddCash(3);
    EXPECT_EQ(Notes(), 2);
    // Each call puts down its first note at once and the rest one a frame, so two calls of three
    // give 2, then 4, then 6.
    Step();
    EXPECT_EQ(Notes(), 4);
    Step();
    EXPECT_EQ(Notes(), 6);
    // Longer than the 0.1 s flight, so the places are compared after every note has landed.
    StepSeconds(0.3);
    EXPECT_EQ(Notes(), 6);
    for (size_t i = 0; i < 6; ++i) ExpectAt(Local(i), kPlaces[i]);
    ExpectAt(Cursor(), {0, 0.5f, 0});
}

TEST_F(CashGenerationSystemTest, NothingIsAddedForZeroOrLess) {
    for (int32_t amount : {0, -3}) {
        SCOPED_TRACE(amount);
        Build();
        // Lets the first frame pass before the objects are counted, so that start-up work cannot
        // be mistaken for a note.
        Step();
        size_t objects = scene->ObjectCount();
        pile->AddCash(amount);
        pile->AddCashInStart(amount);
        // Ten frames, enough to show a note that was added late rather than inside the call.
        StepSeconds(0.2);
        EXPECT_EQ(Notes(), 0);
        ExpectAt(Cursor(), {0, 0, 0});
        EXPECT_EQ(scene->ObjectCount(), objects);
    }
}

TEST_F(CashGenerationSystemTest, TenNotesAtFiveCreditFiftyInTenStepsWithOneCoinSound) {
    Build();
    pile->AddCash(10);
    StepSeconds(0.5);
    ASSERT_EQ(Notes(), 10);

    Enter();
    std::vector<int32_t> steps;
    int32_t last = wallet->totalCash;
    for (int i = 0; i < 40; ++i) {
        Step();
        // Records the gain of each frame that had one. Two notes credited in the same frame would
        // show as a single 10, so ten entries of 5 prove they land one at a time.
        if (wallet->totalCash != last) steps.push_back(wallet->totalCash - last);
        last = wallet->totalCash;
    }
    EXPECT_EQ(steps, std::vector<int32_t>(10, 5));
    EXPECT_EQ(wallet->totalCash, 50);
    EXPECT_EQ(prefs->GetInt("TotalCash", 0), 50);
    EXPECT_EQ(PlaysOf("coins"), 1);
    EXPECT_EQ(Notes(), 0);
    EXPECT_EQ(Pooled(), 10);
    ExpectAt(Cursor(), {0, 0, 0});
}

TEST_F(CashGenerationSystemTest, EveryVisitPlaysTheCoinSoundAtItsFirstNoteAndAnEmptyPileIsSilent) {
    Build();
    Enter();
    StepSeconds(0.2);
    EXPECT_EQ(PlaysOf("coins"), 0);

    // Notes arriving while the player stands there are collected as they come.
    pile->AddCash(3);
    StepSeconds(0.3);
    EXPECT_EQ(Notes(), 0);
    EXPECT_EQ(wallet->totalCash, 15);
    EXPECT_EQ(PlaysOf("coins"), 1);

    pile->AddCashInStart(4);
    Step();
    EXPECT_EQ(PlaysOf("coins"), 1);  // still the same visit
    Leave();
    Step();
    // Four were laid and one was taken in the step before leaving; the leaving frame itself takes
    // none.
    EXPECT_EQ(Notes(), 3);
    Enter();
    Step();
    EXPECT_EQ(PlaysOf("coins"), 2);
    StepSeconds(0.3);
    EXPECT_EQ(wallet->totalCash, 35);
    EXPECT_EQ(PlaysOf("coins"), 2);
}

TEST_F(CashGenerationSystemTest, AProfitUpgradeCountsForNotesInFlightAndAnInactivePileMissesIt) {
    CashGenerationSystem* asleep;
    {
        Build();
        auto build = scene->Build();
        asleep = &MakePile("SeatPile", {0, 0, 10});
    }
    pile->tweenDelay = 0.5f;
    pile->AddCashInStart(3);
    Enter();
    Step(3);
    ASSERT_EQ(Notes(), 0);
    ASSERT_EQ(wallet->totalCash, 0);

    asleep->gameObject().SetActive(false);
    ShopEvents::Of(*scene).IncrementProfits();
    asleep->gameObject().SetActive(true);
    EXPECT_EQ(pile->cashPerPickUp, 6);
    EXPECT_EQ(asleep->cashPerPickUp, 5);

    // Notes on their way are credited even after the player has gone.
    Leave();
    StepSeconds(0.6);
    EXPECT_EQ(wallet->totalCash, 18);
}

// The profit row's level is saved; the piles' values are not: after a restart, and for a pile
// first woken after a purchase, every pile pays its scene value plus the levels bought.
TEST_F(CashGenerationSystemTest, ProfitUpgradesBoughtBeforeARestartStillPay) {
    prefs->SetInt("LevelAddProfits", 3);
    CashGenerationSystem* later;
    {
        Build();
        auto build = scene->Build();
        later = &MakePile("SeatPile", {0, 0, 10});
        later->gameObject().SetActive(false);
    }
    Step(1);
    EXPECT_EQ(pile->cashPerPickUp, 8);
    prefs->SetInt("LevelAddProfits", 4);  // bought while the second pile is not built yet
    ShopEvents::Of(*scene).IncrementProfits();
    EXPECT_EQ(pile->cashPerPickUp, 9);
    later->gameObject().SetActive(true);
    EXPECT_EQ(later->cashPerPickUp, 9);

    pile->AddCashInStart(2);
    Enter();
    StepSeconds(1);
    EXPECT_EQ(wallet->totalCash, 18);
}

TEST_F(CashGenerationSystemTest, ABusyPileMakesNoNewObjectsOnceWarmed) {
    Build();
    Enter();
    pile->AddCash(10);
    StepSeconds(0.5);
    ASSERT_EQ(wallet->totalCash, 50);
    // Landed notes are taken again by the notes still to come, so fewer than ten copies serve.
    int copies = Pooled();
    ASSERT_GT(copies, 0);
    ASSERT_LT(copies, 10);
    size_t objects = scene->ObjectCount();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        pile->AddCash(10);
        // Each round must drain completely before the next, or notes still out would lower the
        // free count and the wallet total.
        StepSeconds(0.5);
        EXPECT_EQ(scene->ObjectCount(), objects);
        EXPECT_EQ(Pooled(), copies);
        EXPECT_EQ(wallet->totalCash, 50 * (round + 1));
    }
}

TEST_F(CashGenerationSystemTest, NotesTakenOnTheirWayToThePileFlyOnFromWhereTheyAre) {
    Build();
    pile->tweenDelay = 0.5f;  // 25 frames a flight: no smooth step comes near 0.3
    Enter();
    Step(2);
    pile->AddCash(4);
    std::vector<engine::Ref<engine::GameObject>> notes;
    std::vector<glm::vec3> last;
    float largest = 0;
    for (int f = 0; f < 60; ++f) {
        // New notes are noted before the step, with their current position as the start, so the
        // first move is measured too. Flights outlast the adding, so no copy is reused and four
        // separate objects are expected.
        for (const auto& n : pile->cashMade)
            if (std::find(notes.begin(), notes.end(), n) == notes.end()) {
                notes.push_back(n);
                last.push_back(n->transform().Position());
            }
        Step();
        for (size_t i = 0; i < notes.size(); ++i) {
            // An inactive note has finished its flight, and where it is kept afterwards is no part
            // of the path.
            if (!notes[i]->ActiveSelf()) continue;
            glm::vec3 at = notes[i]->transform().Position();
            largest = std::max(largest, glm::distance(at, last[i]));
            last[i] = at;
        }
    }
    EXPECT_EQ(notes.size(), 4u);
    // Spawn and stack point are about 2.2 apart, roughly 0.09 a frame over 25 frames. A note
    // snapped to its grid place before flying to the player would exceed 0.3 in one step.
    EXPECT_LT(largest, 0.3f);
    EXPECT_EQ(wallet->totalCash, 20);
}

TEST_F(CashGenerationSystemTest, WorkersCollectNothing) {
    Build();
    pile->AddCashInStart(3);
    MakeWorkerBody(kOnPile);
    // At one note a frame this is ample time to take all three, so an untouched pile means the
    // worker was ignored.
    StepSeconds(0.5);
    EXPECT_EQ(Notes(), 3);
    EXPECT_FALSE(pile->isPlayerTriggering);
    EXPECT_EQ(wallet->totalCash, 0);
    EXPECT_EQ(PlaysOf("coins"), 0);
}

}  // namespace
}  // namespace game
