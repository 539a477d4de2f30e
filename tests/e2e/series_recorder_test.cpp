// The time series of a run, recorded from a scene stepped by hand.
#include "app/series_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/virtual_stick.h"
#include "game/helpers/cash_ledger.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"
#include "game/support/game_fixture.h"
#include "game/systems/player/player_movement.h"

namespace {

using nlohmann::json;

// Steps a small scene by hand and checks the JSON lines that a series recorder writes about it.
// The fixture builds a scene holding just a wallet, and tests that measure idle time add a stick
// and a player. Play runs scene frames, handing the recorder each one with a made-up report, and
// Lines then parses the file back for the checks. The frame counter carries on from one Play call
// to the next, so several calls in a test form a single timeline.
class SeriesRecorderTest : public game::testing::GameFixture {
protected:
    void SetUp() override {
        // The running test's name is part of the file name, so tests of this fixture don't write
        // over each other's series.
        path = std::filesystem::path(::testing::TempDir()) /
               ("series-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                ".jsonl");
        engine::Scene& s = NewScene();
        auto build = s.Build();
        wallet = &s.CreateObject("Wallet").AddComponent<game::CashManager>();
        wallet->totalCash = 100;
    }
    void TearDown() override { std::filesystem::remove(path); }

    void AddPlayer() {
        auto build = GetScene().Build();
        stick = &GetScene().CreateObject("Stick").AddComponent<engine::VirtualStick>();
        player = &GetScene().CreateObject("Player").AddComponent<game::PlayerMovement>();
    }

    // Frames of 1/60 s, each followed by the recorder; `during(frame)` runs before each frame.
    void Play(app::SeriesRecorder& recorder, long frames, const std::function<void(long)>& during = {}) {
        for (long i = 0; i < frames; ++i, ++frame) {
            if (during) during(frame);
            GetScene().Frame(1.0f / 60);
            // The time passed is that of the frame's end, hence the plus one: frame 59 reports
            // 60/60 = 1 s, which completes the first second.
            recorder.AfterFrame(GetScene(), 1.0f / 60, static_cast<double>(frame + 1) / 60, [&] {
                return json{
                    {"cash", wallet->totalCash}, {"wallSeconds", 0.5}, {"frames", frame + 1},  {"seed", 7},
                    {"simulatedSeconds", 1.0},   {"workers", 2},       {"unlocked", {"Table"}}};
            });
        }
    }

    std::vector<json> Lines() const {
        std::vector<json> lines;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) lines.push_back(json::parse(line));
        return lines;
    }

    std::filesystem::path path;
    game::CashManager* wallet = nullptr;
    engine::VirtualStick* stick = nullptr;
    game::PlayerMovement* player = nullptr;
    long frame = 0;
};

// Cash moves as the game makes them: told to the books by the pile and the zone, then the wallet.
// A payment and a collection in one frame are both counted, though the wallet moves by their
// difference alone.
TEST_F(SeriesRecorderTest, ALineASecondWithTheReportAndTheCashEarnedAndSpent) {
    app::SeriesRecorder recorder(path);
    game::CashLedger& books = game::CashLedger::Of(GetScene());
    auto collect = [&](int32_t value) {
        books.NoteCollected(value);
        wallet->IncrementCash(value);
    };
    Play(recorder, 180, [&](long f) {
        if (f == 30) collect(50);
        if (f == 70) {
            books.PaidIn(20);
            wallet->DecrementCashAmount(20);
            collect(5);
        }
    });
    std::vector<json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(recorder.Lines(), 3);
    EXPECT_EQ(lines[0], json({{"t", 1},
                              {"cash", 150},
                              {"cashEarned", 50},
                              {"cashSpent", 0},
                              {"workers", 2},
                              {"unlocked", {"Table"}}}));
    EXPECT_EQ(lines[1]["cash"], 135);
    EXPECT_EQ(lines[1]["cashEarned"], 55);
    EXPECT_EQ(lines[1]["cashSpent"], 20);
    EXPECT_EQ(lines[2]["t"], 3);
    EXPECT_FALSE(lines[2].contains("idleSeconds")) << "no player, no idle time";
}

TEST_F(SeriesRecorderTest, APlayerStandsIdleWithoutTheStickOrWhileHeldAtAStation) {
    AddPlayer();
    app::SeriesRecorder recorder(path);
    Play(recorder, 60);                                              // stick centred
    Play(recorder, 60, [&](long) { stick->SetInput({1, 0}); });      // walking
    Play(recorder, 30, [&](long) { stick->SetInput({0.02f, 0}); });  // a touch under the threshold
    Play(recorder, 30, [&](long f) {
        stick->SetInput({0, 1});
        if (f == 150)
            game::ShopEvents::Of(GetScene()).EnterResourceArea(game::ResourceType{});  // held to serve
    });
    std::vector<json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(lines[0]["idleSeconds"].get<double>(), 1.0, 0.02);
    EXPECT_NEAR(lines[1]["idleSeconds"].get<double>(), 1.0, 0.02);
    EXPECT_NEAR(lines[2]["idleSeconds"].get<double>(), 2.0, 0.02);
}

TEST(SeriesRecorder, AFileThatCannotBeWrittenIsNamed) {
    // The parent folder doesn't exist, so the constructor itself has to throw, with the full path
    // in its message.
    std::filesystem::path bad =
        std::filesystem::path(::testing::TempDir()) / "no-such-folder" / "series.jsonl";
    try {
        app::SeriesRecorder recorder(bad);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
    }
}

}  // namespace
