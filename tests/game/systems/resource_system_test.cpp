#include "game/systems/resource_system.h"

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/managers/events_manager.h"
#include "support/station_scene.h"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const glm::vec3 kOutside{0, 0, -5};
const glm::vec3 kWorkerOffice{0, 0, 0};
const glm::vec3 kPlayerOffice{4, 0, 0};

// Records every OnEnterResourceArea while it lives.
class AreaEntries {
public:
    AreaEntries() { EventsManager::OnEnterResourceArea.Subscribe(this, &AreaEntries::Note); }
    ~AreaEntries() { EventsManager::OnEnterResourceArea.Unsubscribe(this, &AreaEntries::Note); }
    AreaEntries(const AreaEntries&) = delete;
    AreaEntries& operator=(const AreaEntries&) = delete;
    std::vector<ResourceType> seen;

private:
    void Note(ResourceType type) { seen.push_back(type); }
};

class ResourceSystemTest : public testing::StationScene {
protected:
    ResourceSystemTest() {
        auto build = GetScene().Build();
        MakeArea("WorkerOffice", kWorkerOffice, ResourceType::Worker);
        MakeArea("PlayerOffice", kPlayerOffice, ResourceType::Player);
        player = &MakePlayer(kOutside).gameObject();
        worker = &MakeWorkerBody(kOutside);
    }

    void MakeArea(const char* name, glm::vec3 at, ResourceType type) {
        engine::GameObject& o = GetScene().CreateObject(name);
        o.transform().SetPosition(at);
        AddTrigger(o, {2, 1, 2});
        o.AddComponent<ResourceSystem>().resourceType = type;
    }

    // Long enough for a physics step to meet the body at its new place, even on a clock slowed
    // to a quarter.
    void Walk(engine::GameObject& body, glm::vec3 to) {
        body.transform().SetPosition(to);
        WaitReal(0.12);
    }
    // Frames of real time; the game clock runs at the time scale.
    void WaitReal(double seconds) { engine::EngineLoop::RunSeconds(GetScene(), seconds); }

    engine::GameObject* player = nullptr;
    engine::GameObject* worker = nullptr;
};

TEST_F(ResourceSystemTest, OnlyThePlayerWalkingInOpensItsOffice) {
    AreaEntries entries;
    Walk(*worker, kWorkerOffice);
    Walk(*worker, kPlayerOffice);
    EXPECT_THAT(entries.seen, IsEmpty());

    Walk(*player, kWorkerOffice);
    Walk(*player, kOutside);
    Walk(*player, kPlayerOffice);
    EXPECT_THAT(entries.seen, ElementsAre(ResourceType::Worker, ResourceType::Player));
}

// A close blocks every office: walking out of one and straight into the other opens nothing;
// only walking out of that one too, and back in, does.
TEST_F(ResourceSystemTest, AfterAPanelClosesTheNextOfficeOpensOnlyOnceThePlayerHasLeftIt) {
    AreaEntries entries;
    Walk(*player, kWorkerOffice);
    ASSERT_THAT(entries.seen, ElementsAre(ResourceType::Worker));
    EventsManager::CloseUpgradePanel();
    Walk(*player, kPlayerOffice);
    WaitReal(1);
    EXPECT_THAT(entries.seen, ElementsAre(ResourceType::Worker));

    Walk(*player, kOutside);
    Walk(*player, kPlayerOffice);
    EXPECT_THAT(entries.seen, ElementsAre(ResourceType::Worker, ResourceType::Player));
}

// The block ends after 3 seconds of real time, however slow the game clock runs, also for an
// office the player never left.
TEST_F(ResourceSystemTest, TheBlockLiftsAfterThreeRealSeconds) {
    GetScene().GetTime().timeScale = 0.25f;
    AreaEntries entries;
    EventsManager::CloseUpgradePanel();
    WaitReal(2.5);
    Walk(*player, kPlayerOffice);
    EXPECT_THAT(entries.seen, IsEmpty());
    WaitReal(0.6);
    Walk(*player, kWorkerOffice);
    EXPECT_THAT(entries.seen, ElementsAre(ResourceType::Worker));
}

}  // namespace
}  // namespace game
