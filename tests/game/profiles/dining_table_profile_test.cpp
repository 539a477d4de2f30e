#include "game/profiles/dining_table_profile.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "support/dine_in_scene.h"

namespace game {
namespace {

class DiningTableProfileTest : public testing::DineInScene {};

// How each seat starts: booked or not, whether it still names a customer, and whether trays lie
// on its spot.
struct SeatStart {
    bool occupied;
    bool namesCustomer;
    bool trays = false;
};

// The first seat not booked is booked and offered unless it still names a customer; with every
// seat booked the last one is looked at, and offered only if it names nobody and no trays of an
// earlier guest book it.
TEST_F(DiningTableProfileTest, BooksTheFirstSeatNotBookedAndOffersItUnlessItStillNamesACustomer) {
    struct Case {
        const char* name;
        std::vector<SeatStart> seats;
        bool anySpot;
        int offered;  // -1: nothing
        std::vector<bool> bookedAfter;
    } cases[] = {
        {"all free", {{false, false}, {false, false}}, true, 0, {true, false}},
        {"first booked", {{true, true}, {false, false}}, true, 1, {true, true}},
        {"all booked", {{true, true}, {true, true}}, false, -1, {true, true}},
        {"freed but still naming its customer", {{false, true}, {false, false}}, true, -1, {true, false}},
        {"all booked by the scene, nobody named", {{true, false}, {true, false}}, false, 1, {true, true}},
        {"all booked, the last under trays and nobody named",
         {{true, false}, {true, false, true}},
         false,
         -1,
         {true, true}},
        {"free with trays on its spot", {{false, false, true}, {false, false}}, true, 0, {true, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NewScene();
        DiningTableProfile* table;
        CustomerProfile* someone;
        {
            auto build = GetScene().Build();
            table = &MakeTable("Table", {0, 0, 0}, static_cast<int>(k.seats.size()));
            someone = &SpawnCustomer(MakeCustomerTemplate(), {5, 0, 5});
        }
        for (size_t i = 0; i < k.seats.size(); ++i) {
            table->sittingPoints[i]->isOccupied = k.seats[i].occupied;
            if (k.seats[i].namesCustomer) table->sittingPoints[i]->curCustomer = someone;
            if (k.seats[i].trays)
                table->sittingPoints[i]->stackingHandler->soupsMade.emplace_back(
                    GetScene().CreateObject("Tray" + std::to_string(i)));
        }
        EXPECT_EQ(table->AnySpotAvailable(), k.anySpot);
        engine::Transform* offered = table->CheckForSittingPosition();
        if (k.offered < 0)
            EXPECT_EQ(offered, nullptr);
        else
            EXPECT_EQ(offered, &table->sittingPoints[static_cast<size_t>(k.offered)]->transform());
        for (size_t i = 0; i < k.seats.size(); ++i)
            EXPECT_EQ(table->sittingPoints[i]->isOccupied, k.bookedAfter[i]);
    }
}

TEST_F(DiningTableProfileTest, TableWithoutSeatsIsNeverOfferedAndSaysSo) {
    // Opened before the table exists, so the message is caught whether it is logged on waking or
    // in the first frame.
    engine::Log::Capture log;
    DiningTableProfile* table;
    {
        auto build = GetScene().Build();
        table = &MakeTable("Bare", {0, 0, 0}, 0);
    }
    engine::EngineLoop::RunFrames(GetScene(), 1);
    EXPECT_TRUE(log.Contains("Bare: DiningTableProfile has no sittingPoints"));
    EXPECT_FALSE(table->AnySpotAvailable());
    EXPECT_EQ(table->CheckForSittingPosition(), nullptr);
}

}  // namespace
}  // namespace game
