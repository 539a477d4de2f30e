// A station that grows in when its zone is paid off stands in the navmesh at its full size,
// whichever step of the payment paid it off, and showing it logs nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <string>

#include "app/headless_run.h"
#include "app/run_bot.h"
#include "app/session.h"
#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/nav_system.h"
#include "game/helpers/pref_keys.h"
#include "game/profiles/unlock_profile.h"

namespace {

TEST(StationObstacle, APaidOffCounterBlocksTheFloorAtItsFullSize) {
    engine::Log::SetEcho(false);
    // The counter's zone (1) left at a price one payment step covers, as a visit that walked off
    // part way leaves it, and at a price that takes many steps.
    for (const int32_t remaining : {3, 150}) {
        SCOPED_TRACE("remaining price " + std::to_string(remaining));
        app::SessionOptions options;
        options.memory = true;
        options.scenePath = app::Session::DefaultScenePath();
        options.startValues = {{game::PrefKeys::Key("Unlock", 0), 1},
                               {game::PrefKeys::Key("RemainingPrice", 1), remaining},
                               {std::string(game::PrefKeys::TutIndex), 1},
                               {std::string(game::PrefKeys::Added), 1},
                               {std::string(game::PrefKeys::TotalCash), 400}};
        const int errorsBefore = engine::Log::ErrorCount();
        app::Session session(options);
        engine::Scene& scene = session.GetScene();
        const game::UnlockProfile* zone = nullptr;
        for (const game::UnlockProfile* z : scene.FindObjectsOfType<game::UnlockProfile>(true))
            if (z->prefsId == 1) zone = z;
        ASSERT_NE(zone, nullptr);
        ASSERT_FALSE(zone->isUnlocked);
        app::RunBot bot(app::BotProfile::Expert, session, 1);
        const float frame = engine::EngineLoop::kDefaultFrameTime;
        // The expert goes for the counter first. The check comes a second after it is paid
        // off, long after it has grown in and before anything else is built.
        std::atomic<bool> stop{false};
        long unlockedFor = 0;
        app::RunHeadless(
            session, engine::EngineLoop::FramesIn(30, frame), frame, &stop,
            [&](const app::RunResult&) {
                if (zone->isUnlocked && ++unlockedFor >= 60) stop = true;
            },
            app::BotHands(&bot));
        ASSERT_TRUE(zone->isUnlocked);
        EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);

        const engine::NavSurface* block = nullptr;
        for (const engine::NavSurface* s : scene.FindObjectsOfType<engine::NavSurface>())
            if (s->gameObject().Path() == "Counter/Block") block = s;
        ASSERT_NE(block, nullptr);
        const engine::NavBox box = block->Box();
        ASSERT_GT(std::min(box.halfExtents.x, box.halfExtents.z), 0.3f);
        // Well inside the block, half way from its middle to its nearest side, is off the mesh.
        const engine::NavWorld& mesh = scene.System<engine::NavSystem>().World();
        for (const glm::vec3 offset : {glm::vec3(0), glm::vec3(box.halfExtents.x * 0.5f, 0, 0),
                                       glm::vec3(-box.halfExtents.x * 0.5f, 0, 0)}) {
            const glm::vec3 inside(box.centre.x + offset.x, 0, box.centre.z + offset.z);
            const std::optional<glm::vec3> nearest = mesh.NearestPoint(inside);
            ASSERT_TRUE(nearest);
            EXPECT_GT(glm::distance(glm::vec2(nearest->x, nearest->z), glm::vec2(inside.x, inside.z)), 0.1f)
                << "the mesh reaches (" << inside.x << ", " << inside.z << ") inside the counter";
        }
    }
}

}  // namespace
