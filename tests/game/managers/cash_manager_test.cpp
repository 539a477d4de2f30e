#include "game/managers/cash_manager.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "game/managers/shop_events.h"
#include "support/game_fixture.h"

namespace game {
namespace {

// 1125 and 1375 are exact ties, 1.125 and 1.375, so each goes to the even second decimal: 1.12 and
// 1.38. 12345 gives 12.35 because 12.345 held as a double lies just above the tie. 999999 stays in
// thousands, so the unit is picked before rounding.
TEST(CashLabel, RoundsToTwoDecimalsWithTiesToEvenAndShortestForm) {
    struct Case {
        int32_t total;
        const char* label;
    } cases[] = {
        {0, "$0"},          {999, "$999"},       {1000, "$1k"},      {1500, "$1.5k"},
        {12345, "$12.35k"}, {1125, "$1.12k"},    {1375, "$1.38k"},   {999999, "$1000k"},
        {1000000, "$1M"},   {1234567, "$1.23M"}, {2500000, "$2.5M"},
    };
    for (const Case& c : cases) EXPECT_EQ(CashManager::FormatCash(c.total), c.label) << c.total;
}

class CashManagerTest : public testing::GameFixture {
protected:
    CashManager& MakeWallet(int32_t sceneTotal, int32_t grant) {
        engine::Scene& s = NewScene();
        // Lives until the return, so both amounts are in place when the wallet loads.
        auto build = s.Build();
        CashManager& wallet = s.CreateObject("Wallet").AddComponent<CashManager>();
        wallet.totalCash = sceneTotal;
        wallet.startingCash = grant;
        return wallet;
    }

    // Records the total and the label as each listener of the wallet's event sees them.
    struct Listener {
        CashManager* wallet = nullptr;
        std::vector<int32_t> seen;
        std::vector<std::string> labels;
        void OnCash() {
            seen.push_back(wallet->totalCash);
            // An empty string stands for a wallet that has no label attached.
            labels.push_back(wallet->cashText ? wallet->cashText->Text() : "");
        }
    };
};

TEST_F(CashManagerTest, FirstRunTakesTheSceneTotalAddsTheGrantOnceAndSavesOnlyItsKeys) {
    CashManager* wallet = &MakeWallet(40, 100);
    EXPECT_EQ(wallet->totalCash, 140);
    EXPECT_EQ(prefs->GetInt("TotalCash", -1), 140);
    EXPECT_EQ(prefs->GetInt("Added", -1), 1);
    EXPECT_EQ(prefs->Keys(), (std::vector<std::string>{"Added", "TotalCash"}));

    // A later run loads the total and grants nothing, even when the total is 0.
    prefs->SetInt("TotalCash", 0);
    // A stored 0 must count as a saved total: neither the scene's 40 nor the grant of 100 may come
    // back.
    wallet = &MakeWallet(40, 100);
    EXPECT_EQ(wallet->totalCash, 0);
    EXPECT_EQ(prefs->GetInt("TotalCash", -1), 0);
}

// No play takes the total below 0, so a stored one there is an edited or damaged save: said once,
// and kept, since the progress beside it was saved with it.
TEST_F(CashManagerTest, AStoredTotalBelowZeroIsKeptWithAWarning) {
    prefs->SetInt("TotalCash", -250);
    prefs->SetInt("Added", 1);
    engine::Log::Capture log;
    CashManager& wallet = MakeWallet(40, 100);
    EXPECT_EQ(wallet.totalCash, -250);
    EXPECT_EQ(prefs->GetInt("TotalCash", 0), -250);
    ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("save key \"TotalCash\" holds -250, below 0")) << log.Lines()[0].text;

    // 0 is a total like any other.
    prefs->SetInt("TotalCash", 0);
    engine::Log::Capture quiet;
    MakeWallet(40, 100);
    EXPECT_EQ(quiet.Count(engine::LogLevel::Warning), 0);
}

// The counter shows the total from the first frame on, not only after the first change.
TEST_F(CashManagerTest, TheLabelShowsTheTotalAtCreation) {
    // -1 means nothing is stored, so the label comes from 40 + 100; otherwise the stored 1234 wins
    // over both scene values.
    for (const auto& [stored, label] : {std::pair<int32_t, const char*>{-1, "$140"}, {1234, "$1.23k"}}) {
        SCOPED_TRACE(label);
        scene.reset();
        prefs = engine::PrefsStore::InMemory();
        if (stored >= 0) {
            prefs->SetInt("TotalCash", stored);
            prefs->SetInt("Added", 1);
        }
        engine::Scene& s = NewScene();
        engine::Label* text;
        {
            auto build = s.Build();
            engine::GameObject& o = s.CreateObject("Wallet");
            text = &o.AddComponent<engine::Label>();
            CashManager& wallet = o.AddComponent<CashManager>();
            wallet.totalCash = 40;
            wallet.startingCash = 100;
            wallet.cashText = text;
        }
        EXPECT_EQ(text->Text(), label);
    }
}

TEST_F(CashManagerTest, ChangesSaveAndRaiseWithTheNewTotal) {
    CashManager& wallet = MakeWallet(30, 0);
    wallet.cashText = &wallet.gameObject().AddComponent<engine::Label>();
    Listener listener;
    listener.wallet = &wallet;
    ShopEvents::Of(*scene).OnCashUpdated.Subscribe(&listener, &Listener::OnCash);

    wallet.DecrementCashAmount(50);  // more than it holds: empties it
    wallet.DecrementCashAmount(0);   // changes nothing but still raises and saves
    wallet.IncrementCash(25);
    ShopEvents::Of(*scene).OnCashUpdated.Unsubscribe(&listener, &Listener::OnCash);

    EXPECT_EQ(listener.seen, (std::vector<int32_t>{0, 0, 25}));
    EXPECT_EQ(listener.labels, (std::vector<std::string>{"$0", "$0", "$25"}));
    EXPECT_EQ(wallet.GetTotalCash(), 25);
    EXPECT_EQ(prefs->GetInt("TotalCash", -1), 25);
}

TEST_F(CashManagerTest, TotalSaturatesInsteadOfOverflowing) {
    CashManager& wallet = MakeWallet(std::numeric_limits<int32_t>::max() - 5, 0);
    wallet.IncrementCash(10);
    EXPECT_EQ(wallet.totalCash, std::numeric_limits<int32_t>::max());
    // Taking away the lowest value means adding 2^31, and negating it does not fit in int32_t, so
    // this checks the other way to overflow.
    wallet.DecrementCashAmount(std::numeric_limits<int32_t>::min());
    EXPECT_EQ(wallet.totalCash, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(prefs->GetInt("TotalCash", -1), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace game
