#pragma once
// A scene with an in-memory store and every game type registered, for game tests.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene.h"
#include "engine/store/prefs_store.h"
#include "game/registry.h"

namespace game::testing {

class GameFixture : public ::testing::Test {
protected:
    GameFixture() : prefs(engine::PrefsStore::InMemory()) { RegisterGameTypes(); }

    // A new scene on the same store: a restart of the game.
    engine::Scene& NewScene(uint32_t seed = 1) {
        scene.reset();
        scene = std::make_unique<engine::Scene>(*prefs, seed);
        return *scene;
    }
    engine::Scene& GetScene() { return scene ? *scene : NewScene(); }

    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Scene> scene;
};

}  // namespace game::testing
