#include "game/managers/scene_instance.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/store/prefs_store.h"
#include "game/managers/cash_manager.h"
#include "game/managers/workers_manager.h"
#include "support/game_fixture.h"

namespace game {
namespace {

class SceneInstanceTest : public testing::GameFixture {};

// Two shops in one process each find their own wallet; a scene without one finds none, not
// another scene's.
TEST_F(SceneInstanceTest, EachSceneFindsItsOwnManager) {
    engine::Scene& first = GetScene();
    CashManager& here = first.CreateObject("Managers").AddComponent<CashManager>();
    auto otherPrefs = engine::PrefsStore::InMemory();
    engine::Scene other(*otherPrefs, 2);
    CashManager& there = other.CreateObject("Managers").AddComponent<CashManager>();
    engine::Scene empty(*otherPrefs, 3);

    EXPECT_EQ(CashManager::Instance(first), &here);
    EXPECT_EQ(CashManager::Instance(other), &there);
    EXPECT_EQ(CashManager::Instance(empty), nullptr);
    EXPECT_EQ(WorkersManager::Instance(first), nullptr) << "each kind has its own place";
}

// A manager is published when it wakes: an object made inactive publishes nothing until it is
// shown; a later one takes the place of the first, and one that has gone reads as none.
TEST_F(SceneInstanceTest, PublishedWhenAwokenReplacedByALaterOneAndEmptyOnceGone) {
    engine::Scene& s = GetScene();
    engine::GameObject& hidden = s.CreateObject("Hidden");
    hidden.SetActive(false);
    CashManager& late = hidden.AddComponent<CashManager>();
    EXPECT_EQ(CashManager::Instance(s), nullptr);
    CashManager& first = s.CreateObject("Managers").AddComponent<CashManager>();
    EXPECT_EQ(CashManager::Instance(s), &first);
    hidden.SetActive(true);
    EXPECT_EQ(CashManager::Instance(s), &late);

    s.DestroyImmediate(hidden);
    EXPECT_EQ(CashManager::Instance(s), nullptr);
}

}  // namespace
}  // namespace game
