#include "game/managers/offline_earnings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/engine_loop.h"
#include "engine/core/wall_clock.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_group.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/cash_manager.h"
#include "game/profiles/counters/reception_profile.h"
#include "support/game_fixture.h"

namespace game {
namespace {

constexpr int64_t kEpoch = OfflineEarnings::kLastSeenEpoch;
// A Monday in 2027, as seconds from the last-seen epoch.
constexpr int64_t kMonday = 1799020800 - kEpoch;

// The offline earnings over a wallet, a drive-thru counter (its cashier hired or not, as the
// store says), the sheet and its label, on a clock the test sets.
class OfflineEarningsTest : public testing::GameFixture {
protected:
    OfflineEarnings& Launch(int64_t clock, bool cashier = true) {
        prefs->SetInt("Added", 1);  // the first-run grant long spent
        if (cashier) prefs->SetInt(PrefKeys::Key("HasHelper", ReceptionType::DriveThru), 1);
        engine::Scene& s = NewScene();
        engine::WallClock::Of(s).Simulate(kEpoch + clock);
        auto build = s.Build();
        wallet = &s.CreateObject("Wallet").AddComponent<CashManager>();
        s.CreateObject("Counter").AddComponent<ReceptionProfile>().receptionType = ReceptionType::DriveThru;
        engine::GameObject& sheetObject = s.CreateObject("Sheet");
        sheet = &sheetObject.AddComponent<engine::PanelGroup>();
        sheet->alpha = 0;
        label = &s.CreateObject("Amount", &sheetObject.transform()).AddComponent<engine::Label>();
        earnings = &s.CreateObject("Managers").AddComponent<OfflineEarnings>();
        earnings->sheet = sheet;
        earnings->amountText = label;
        return *earnings;
    }
    // The first frame: the game has started.
    void Start() { engine::EngineLoop::RunFrames(*scene, 1); }
    std::optional<int32_t> Stored(std::string_view key) const {
        if (!prefs->HasKey(key)) return std::nullopt;
        return prefs->GetInt(key, 0);
    }

    CashManager* wallet = nullptr;
    engine::PanelGroup* sheet = nullptr;
    engine::Label* label = nullptr;
    OfflineEarnings* earnings = nullptr;
};

TEST_F(OfflineEarningsTest, ASessionWithACashierSetsTheRateAndTheNextStartPaysItsShareOnce) {
    Launch(kMonday);
    Start();
    EXPECT_EQ(Stored(PrefKeys::LastSeen), kMonday) << "kept from the start once help is hired";
    // Two minutes in which the cashier's serves pay $240 onto the piles.
    for (int second = 0; second < 120; ++second) {
        if (second % 30 == 0) CashLedger::Of(*scene).PaidWithoutBaker(60);
        engine::EngineLoop::RunSeconds(*scene, 1.0);
    }
    ASSERT_TRUE(Stored(PrefKeys::OfflineRate));
    EXPECT_NEAR(*Stored(PrefKeys::OfflineRate), 120, 1);
    const int32_t rate = *Stored(PrefKeys::OfflineRate);
    EXPECT_NEAR(*Stored(PrefKeys::LastSeen), kMonday + 120, 1) << "moved on as the game ran";
    const int32_t seen = *Stored(PrefKeys::LastSeen);
    EXPECT_EQ(Stored(PrefKeys::OfflinePending), std::nullopt);

    // Back ten minutes later: 30 % of the rate for ten minutes waits, stored at once.
    Launch(seen + 600);
    Start();
    const int32_t owed = rate * 3;  // 30 % of ten minutes
    EXPECT_EQ(earnings->Pending(), owed);
    EXPECT_EQ(Stored(PrefKeys::OfflinePending), owed);
    EXPECT_EQ(Stored(PrefKeys::LastSeen), seen + 600);
    EXPECT_EQ(sheet->alpha, 1.0f);
    EXPECT_EQ(label->Text(), "While you were away: " + CashManager::FormatCash(owed));

    // Killed before Collect and started again a moment later: the same amount, not twice it.
    Launch(seen + 601);
    Start();
    EXPECT_EQ(earnings->Pending(), owed);
    EXPECT_EQ(Stored(PrefKeys::OfflinePending), owed);

    const int32_t before = wallet->totalCash;
    earnings->Collect();
    EXPECT_EQ(wallet->totalCash, before + owed);
    EXPECT_EQ(earnings->Pending(), 0);
    EXPECT_EQ(Stored(PrefKeys::OfflinePending), 0);
    EXPECT_EQ(sheet->alpha, 0.0f);
    EXPECT_EQ(CashLedger::Of(*scene).AwayCollectedTotal(), owed);
    earnings->Collect();
    EXPECT_EQ(wallet->totalCash, before + owed) << "collected once";

    // Collected, a relaunch pays nothing more for the same time away.
    Launch(seen + 602);
    Start();
    EXPECT_EQ(earnings->Pending(), 0);
    EXPECT_EQ(sheet->alpha, 0.0f);
}

// Minutes in the pause menu are minutes the game was seen running: the help earns nothing while
// the shop stands still, and the next start does not pay them as time away either.
TEST_F(OfflineEarningsTest, APauseIsNotTimeAway) {
    prefs->SetInt(PrefKeys::OfflineRate, 100);
    Launch(kMonday);
    Start();
    engine::EngineLoop::RunSeconds(*scene, 30.0);
    // Ten minutes paused, as the window passes them: the clock moves on, the frames do not.
    for (int frame = 0; frame < 600 * 4; ++frame) {
        engine::WallClock::Of(*scene).Pass(0.25);
        earnings->StillSeen();
    }
    EXPECT_NEAR(*Stored(PrefKeys::LastSeen), kMonday + 630, 1) << "kept through the pause";
    const int32_t seen = *Stored(PrefKeys::LastSeen);
    // Closed at the end of the pause and started again at once: no time away.
    Launch(seen + 1);
    Start();
    EXPECT_EQ(earnings->Pending(), 0);
    EXPECT_EQ(sheet->alpha, 0.0f);
    // Without hired help the pause writes nothing, as a frame would not.
    scene.reset();
    prefs = engine::PrefsStore::InMemory();
    Launch(kMonday, false);
    Start();
    engine::WallClock::Of(*scene).Pass(600);
    earnings->StillSeen();
    EXPECT_EQ(Stored(PrefKeys::LastSeen), std::nullopt);
}

// Collected, the amount flies to the player as banknotes: the wallet gains each note's share as it
// lands, and what is still in the air waits in the save, so the money is counted once whether
// the flight ends, Collect is pressed again, or the game is killed on the way.
TEST_F(OfflineEarningsTest, CollectFliesTheAmountToThePlayerAsNotesCreditedOnceAsTheyLand) {
    prefs->SetInt(PrefKeys::OfflineRate, 101);
    prefs->SetInt(PrefKeys::LastSeen, static_cast<int32_t>(kMonday));
    const auto launchWithNotes = [&](int64_t clock) {
        Launch(clock);
        engine::Scene& s = *scene;
        auto build = s.Build();
        engine::GameObject& note = s.CreateTemplate("Banknote");
        earnings->notePrefab = engine::Prefab{&note};
        earnings->collector = &s.CreateObject("Player").transform();
    };
    launchWithNotes(kMonday + 3600);
    Start();
    const int32_t owed = earnings->Pending();
    ASSERT_EQ(owed, 1818);  // 30 % of an hour at $101, not a multiple of the notes
    const int32_t before = wallet->totalCash;
    earnings->Collect();
    EXPECT_EQ(sheet->alpha, 0.0f);
    EXPECT_EQ(wallet->totalCash, before) << "credited before any note landed";
    earnings->Collect();  // pressed again while the notes fly
    bool sawPart = false;
    for (int frame = 0; frame < 120; ++frame) {
        engine::EngineLoop::RunFrames(*scene, 1);
        const int32_t landed = wallet->totalCash - before;
        sawPart = sawPart || (landed > 0 && landed < owed);
        // Counted once at every moment: in the wallet, or still waiting in the save.
        ASSERT_EQ(landed + Stored(PrefKeys::OfflinePending).value_or(0), owed) << "frame " << frame;
        ASSERT_EQ(CashLedger::Of(*scene).AwayCollectedTotal(), landed);
    }
    EXPECT_TRUE(sawPart) << "the amount landed all at once";
    EXPECT_EQ(wallet->totalCash, before + owed);
    EXPECT_EQ(earnings->Pending(), 0);
    EXPECT_EQ(earnings->NotesFlying(), 0);

    // Killed mid-flight: the next start offers what had not landed, and nothing more.
    prefs->SetInt(PrefKeys::OfflinePending, 0);
    prefs->SetInt(PrefKeys::LastSeen, static_cast<int32_t>(kMonday));
    launchWithNotes(kMonday + 3600);
    Start();
    ASSERT_EQ(earnings->Pending(), owed);
    earnings->Collect();
    engine::EngineLoop::RunFrames(*scene, 25);
    const int32_t landed = wallet->totalCash - before - owed;
    ASSERT_GT(landed, 0);
    ASSERT_LT(landed, owed);
    const int32_t waiting = *Stored(PrefKeys::OfflinePending);
    EXPECT_EQ(landed + waiting, owed);
    launchWithNotes(kMonday + 3600);
    Start();
    EXPECT_EQ(earnings->Pending(), waiting);
    EXPECT_EQ(sheet->alpha, 1.0f);
}

TEST_F(OfflineEarningsTest, TheClockIsNotTrusted) {
    // A rate of $100 a minute: the cap (2 hours at 30 %) pays $3,600.
    constexpr int32_t kCap = 3600;
    struct Case {
        const char* name;
        int32_t pendingBefore;
        int64_t away;  // seconds from the last seen time to this start
        int32_t pending;
        int64_t lastSeen;  // after the start, from the last seen time
    } cases[] = {
        {"an hour away", 0, 3600, 1800, 3600},
        {"the clock went back: nothing, and the last seen time stays", 0, -3600, 0, 0},
        {"the clock went back with an amount waiting: it still waits", 500, -86400, 500, 0},
        {"days away: the cap", 0, 5 * 86400, kCap, 5 * 86400},
        {"a copy of a save already at the cap: no more", kCap, 3 * 3600, kCap, 3 * 3600},
        {"waiting and more time away: up to the cap", 3000, 3600, kCap, 3600},
        {"no time away", 0, 0, 0, 0},
        {"under a minute away: nothing, the time moves on", 0, 59, 0, 59},
        {"a minute away", 0, 60, 30, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        prefs->SetInt(PrefKeys::OfflineRate, 100);
        prefs->SetInt(PrefKeys::LastSeen, static_cast<int32_t>(kMonday));
        if (c.pendingBefore > 0) prefs->SetInt(PrefKeys::OfflinePending, c.pendingBefore);
        Launch(kMonday + c.away);
        Start();
        EXPECT_EQ(earnings->Pending(), c.pending);
        EXPECT_EQ(Stored(PrefKeys::OfflinePending).value_or(0), c.pending);
        EXPECT_EQ(Stored(PrefKeys::LastSeen), kMonday + c.lastSeen);
        EXPECT_EQ(sheet->alpha, c.pending > 0 ? 1.0f : 0.0f);
    }
}

TEST_F(OfflineEarningsTest, WithoutHiredHelpNothingIsMeasuredPaidOrWritten) {
    Launch(kMonday, false);
    Start();
    CashLedger::Of(*scene).PaidWithoutBaker(500);  // a guest paying at a table
    engine::EngineLoop::RunSeconds(*scene, 90.0);
    EXPECT_EQ(prefs->Keys(), (std::vector<std::string>{"Added", "TotalCash"}));

    // An old rate with a last seen time, and no help now: what the help earned while away still
    // pays, as it was earned before the game closed.
    prefs->SetInt(PrefKeys::OfflineRate, 100);
    prefs->SetInt(PrefKeys::LastSeen, static_cast<int32_t>(kMonday));
    Launch(kMonday + 600, false);
    Start();
    EXPECT_EQ(earnings->Pending(), 300);
}

}  // namespace
}  // namespace game
