#pragma once
// Physics bodies, a wallet and a sound table for the station and cash pile tests, on top of the
// carry scene's stacks. Build them inside a BuildScope so every field is set before they wake.
#include <algorithm>
#include <glm/glm.hpp>
#include <string>

#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fx/audio.h"
#include "engine/fx/audio_recipes.h"
#include "engine/fx/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/managers/audio_manager.h"
#include "game/managers/cash_manager.h"
#include "game/systems/player/player_movement.h"
#include "support/carry_scene.h"

namespace game::testing {

class StationScene : public CarryScene {
protected:
    // One physics step a frame, so a body placed before a frame is met in that frame.
    static constexpr float kStep = 0.02f;

    // The player's body: a dynamic circle carrying the player controller, with the point that
    // collected banknotes fly to.
    PlayerMovement& MakePlayer(glm::vec3 at) {
        engine::Scene& s = GetScene();
        engine::GameObject& body = s.CreateObject("Player");
        body.transform().SetPosition(at);
        auto& rb = body.AddComponent<engine::RigidBody>();
        auto& col = body.AddComponent<engine::Collider>();
        col.shape = engine::ShapeKind::Circle;
        col.radius = 0.4f;
        engine::GameObject& cashPoint = s.CreateObject("CashPoint", &body.transform());
        cashPoint.transform().SetLocalPosition({0, 1.5f, 0});
        PlayerMovement& player = body.AddComponent<PlayerMovement>();
        player.rb = rb;
        player.turnSpeed = 720;
        player.cashSpawnPos = &cashPoint.transform();
        return player;
    }

    // A worker's body: kinematic, so it meets triggers, and without the player controller.
    engine::GameObject& MakeWorkerBody(glm::vec3 at) {
        engine::GameObject& body = GetScene().CreateObject("Worker");
        body.transform().SetPosition(at);
        body.AddComponent<engine::RigidBody>().isKinematic = true;
        auto& col = body.AddComponent<engine::Collider>();
        col.shape = engine::ShapeKind::Circle;
        col.radius = 0.4f;
        return body;
    }

    static engine::Collider& AddTrigger(engine::GameObject& o, glm::vec3 size) {
        auto& col = o.AddComponent<engine::Collider>();
        col.size = size;
        col.isTrigger = true;
        return col;
    }

    // Physics picks the new place up at the next step: a walk in or out of a trigger.
    static void Place(engine::Component& body, glm::vec3 at) { body.transform().SetPosition(at); }

    CashManager& MakeWallet() { return GetScene().CreateObject("Wallet").AddComponent<CashManager>(); }

    // A sound table whose "AddCoins" row plays the clip "coins" on a source of its own.
    AudioManager& MakeAudio() {
        engine::Scene& s = GetScene();
        engine::Audio::Of(s).SetRecipes(engine::AudioRecipes::Parse(
            R"({"coins": [{"wave": "Sine", "frequency": 660, "duration": 0.2}]})", "station test recipes"));
        engine::GameObject& o = s.CreateObject("Audio");
        auto& source = s.CreateObject("CoinSource", &o.transform()).AddComponent<engine::AudioSource>();
        AudioManager& audio = o.AddComponent<AudioManager>();
        audio.sounds = {Sounds{"AddCoins", engine::AudioClip{"coins"}, source, 0.5f, 1.0f, false}};
        return audio;
    }

    long PlaysOf(const std::string& clip) {
        auto plays = engine::Audio::Of(GetScene()).NullDevice()->Plays();
        return std::count_if(plays.begin(), plays.end(), [&](const auto& p) { return p.clip == clip; });
    }

    void Step(int frames = 1) { engine::EngineLoop::RunFrames(GetScene(), frames, kStep); }
    void StepSeconds(double seconds) { engine::EngineLoop::RunSeconds(GetScene(), seconds, kStep); }
};

}  // namespace game::testing
