// Hired workers in the shipped shop, assets/scenes/shop.json, run headless for ten simulated
// minutes with nobody at the stick: the job board never sends two workers to one station, every
// claim ends soon after its worker has walked off, and with a cashier the shop serves and clears
// its tables on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <map>
#include <memory>
#include <string>

#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/io/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/sitting_point.h"
#include "game/managers/shop_events.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/counters/counter_handler_profile.h"
#include "game/profiles/stacking_handler.h"
#include "game/registry.h"
#include "game/systems/worker/worker_system.h"
#include "shipped_shop.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr long kTenMinutes = 10 * 60 * 60;
// A claim whose worker stands this far from the station's stand point, and is not on its way
// there, has been walked away from.
constexpr float kAwayMetres = 3.0f;
// ... and must end within this long.
constexpr double kReleaseSeconds = 1.0;

class ServeCount {
public:
    explicit ServeCount(engine::Scene& scene) : events(game::ShopEvents::Of(scene)) {
        events.OnDineInCustomerServed.Subscribe(this, &ServeCount::Note);
    }
    ~ServeCount() { events.OnDineInCustomerServed.Unsubscribe(this, &ServeCount::Note); }
    ServeCount(const ServeCount&) = delete;
    ServeCount& operator=(const ServeCount&) = delete;
    long count = 0;

private:
    void Note() { ++count; }
    game::ShopEvents& events;
};

class WorkersShop : public ::testing::Test {
protected:
    // `helpers`: the counter's cashier and the sink's washer are hired; without the washer no tray
    // is washed while nobody stands at the sink.
    void Load(int workers, bool helpers) {
        std::vector<std::pair<std::string, engine::PrefValue>> save;
        save.emplace_back("TutDone", 1);  // a shop past its onboarding
        save.emplace_back("WorkersCount", workers);
        // Every zone of the shop paid, as paying them stores it.
        for (int id = 0; id < 12; ++id) save.emplace_back("Unlock" + std::to_string(id), 1);
        save.emplace_back("HasCounterDineIn", 1);
        if (helpers) {
            save.emplace_back("HasHelperDineIn", 1);
            save.emplace_back("HasHelper0", 1);
        }
        errorsBefore = engine::Log::ErrorCount();
        session.reset();
        session = std::make_unique<app::Session>(testing::ShippedShop(11, save));
        scene = &session->GetScene();
        scene->Frame(kFrame);
        roster = game::WorkersManager::Instance(*scene);
        ASSERT_NE(roster, nullptr);
        ASSERT_EQ(static_cast<int>(roster->curWorkers.size()), workers);
        ASSERT_EQ(roster->allCounters.size(), 13u)
            << "2 machines, the shelf, 8 seats, the counter, the drop area";
    }

    int ErrorsLogged() const { return engine::Log::ErrorCount() - errorsBefore; }

    std::unique_ptr<app::Session> session;
    engine::Scene* scene = nullptr;  // the session's
    game::WorkersManager* roster = nullptr;
    int errorsBefore = 0;
};

TEST_F(WorkersShop, FiveWorkersNeverShareAStationAndEndEveryClaimTheyWalkAwayFrom) {
    Load(5, true);
    ServeCount served(*scene);
    long sharedFrames = 0, brokenClaims = 0;
    double longestAway = 0;
    std::map<const game::CounterHandlerProfile*, double> awaySince;
    for (long frame = 0; frame < kTenMinutes; ++frame) {
        scene->Frame(kFrame);
        double now = scene->GetTime().time;
        std::map<const game::CounterHandlerProfile*, int> holders;
        for (auto& ref : roster->curWorkers) {
            game::WorkerSystem& w = *ref;
            game::CounterHandlerProfile* job = w.curCounterToHandle.Get();
            if (!job) continue;
            ++holders[job];
            // A worker sent to a station holds its claim the whole way.
            if (w.curState != game::WorkerState::Waiting &&
                (!job->isMarkedByAi || job->claimedBy.Get() != &w))
                ++brokenClaims;
        }
        for (auto& [entry, n] : holders)
            if (n > 1) ++sharedFrames;
        for (auto& ref : roster->allCounters) {
            game::CounterHandlerProfile& e = *ref;
            auto* holder = static_cast<game::WorkerSystem*>(e.claimedBy.Get());
            bool away = e.isMarkedByAi && holder && holder->curCounterToHandle.Get() != &e &&
                        glm::distance(holder->transform().Position(), e.pivotPos->Position()) > kAwayMetres;
            if (!away) {
                awaySince.erase(&e);
                continue;
            }
            auto [it, fresh] = awaySince.try_emplace(&e, now);
            longestAway = std::max(longestAway, now - it->second);
        }
    }
    std::printf("5 workers, 10 min: %ld served, jobs done %ld, longest claim held away %.3f s\n",
                served.count, roster->JobsDone(), longestAway);
    EXPECT_EQ(sharedFrames, 0);
    EXPECT_EQ(brokenClaims, 0);
    EXPECT_LE(longestAway, kReleaseSeconds);
    EXPECT_GT(roster->JobsDone(), 100);
    EXPECT_EQ(ErrorsLogged(), 0);
}

// Every place a worker may stand at a station lies inside the station's trigger, with room for the
// worker's own trigger to meet it, and a body's width from the station's other places.
TEST_F(WorkersShop, EveryStandPointIsInsideItsStationsTriggerAndClearOfTheOthers) {
    Load(1, false);
    // The worker's trigger reaches this far out of a station's box and still overlaps it well.
    constexpr float kReach = 0.3f;
    int points = 0;
    for (auto& ref : roster->allCounters) {
        const game::CounterHandlerProfile& entry = *ref;
        SCOPED_TRACE(entry.gameObject().Path());
        const engine::Collider* trigger = nullptr;
        std::vector<engine::Collider*> colliders;
        entry.gameObject().GetComponents(colliders);
        for (const engine::Collider* c : colliders)
            if (c->isTrigger) trigger = c;
        ASSERT_NE(trigger, nullptr);
        const glm::mat4 toLocal = glm::inverse(entry.transform().LocalToWorld());
        std::vector<glm::vec3> all{entry.pivotPos->Position()};
        for (const auto& point : entry.standPoints) all.push_back(point->Position());
        for (size_t i = 0; i < all.size(); ++i) {
            const glm::vec3 local(toLocal * glm::vec4(all[i], 1.0f));
            const float outX = std::max(0.0f, std::abs(local.x - trigger->center.x) - 0.5f * trigger->size.x);
            const float outZ = std::max(0.0f, std::abs(local.z - trigger->center.z) - 0.5f * trigger->size.z);
            EXPECT_LE(std::hypot(outX, outZ), kReach + 1e-3f) << "stand point " << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE(glm::distance(glm::vec2(all[i].x, all[i].z), glm::vec2(all[j].x, all[j].z)),
                          game::WorkerSystem::kStandApart - 1e-3f)
                    << "stand points " << j << " and " << i;
            ++points;
        }
    }
    EXPECT_GE(points, 2 * static_cast<int>(roster->allCounters.size())) << "each station has room for two";
}

TEST_F(WorkersShop, TwoWorkersACashierAndAWasherServeAndClearTablesWithNobodyAtTheStick) {
    Load(2, true);
    ServeCount served(*scene);
    std::vector<game::StackingHandler*> seats;
    for (auto* seat : scene->FindObjectsOfType<game::SittingPoint>())
        seats.push_back(seat->stackingHandler.Get());
    ASSERT_EQ(seats.size(), 8u);
    std::vector<size_t> lastCount(seats.size(), 0);
    long cleared = 0;
    long servedByMinute[10] = {}, clearedByMinute[10] = {};
    for (long frame = 0; frame < kTenMinutes; ++frame) {
        scene->Frame(kFrame);
        int minute = static_cast<int>(frame / 3600);
        for (size_t i = 0; i < seats.size(); ++i) {
            size_t n = seats[i]->soupsMade.size();
            if (n < lastCount[i]) {
                cleared += static_cast<long>(lastCount[i] - n);
                clearedByMinute[minute] += static_cast<long>(lastCount[i] - n);
            }
            lastCount[i] = n;
        }
        servedByMinute[minute] = served.count;
    }
    std::printf(
        "2 workers, a cashier and a washer, 10 min: %ld served, %ld dirty trays cleared from seats, jobs "
        "done %ld\n",
        served.count, cleared, roster->JobsDone());
    long before = 0;
    for (int m = 0; m < 10; ++m) {
        std::printf("  minute %d: served %ld, cleared %ld\n", m + 1, servedByMinute[m] - before,
                    clearedByMinute[m]);
        // Every two minutes the shop has served someone and cleared a seat.
        if (m % 2 == 1) {
            long servedThen = servedByMinute[m] - (m >= 2 ? servedByMinute[m - 2] : 0);
            EXPECT_GT(servedThen, 0) << "minutes " << m << " to " << m + 1;
            EXPECT_GT(clearedByMinute[m] + clearedByMinute[m - 1], 0) << "minutes " << m << " to " << m + 1;
        }
        before = servedByMinute[m];
    }
    EXPECT_EQ(ErrorsLogged(), 0);
}

}  // namespace
