#include "game/systems/player/player_movement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/field_rules.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/input/virtual_stick.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/prefs_store.h"
#include "game/helpers/helpers.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/shop_events.h"
#include "game/systems/player/player_animation.h"

namespace game {

void PlayerMovement::Describe(engine::TypeBuilder<PlayerMovement>& t) {
    t.OnePerObject();
    t.Requires<engine::RigidBody>();
    // Without its collider the player walks through the walls.
    t.Requires<engine::Collider>();
    t.Field("rb", &PlayerMovement::rb, engine::Required);
    t.Field("speed", &PlayerMovement::speed, engine::NoFlags, &engine::Positive<float>);
    t.Field("turnSpeed", &PlayerMovement::turnSpeed);
    t.Field("animLerpSpeed", &PlayerMovement::animLerpSpeed);
    t.Field("incrementAmount", &PlayerMovement::incrementAmount);
    t.Field("playerAnimation", &PlayerMovement::playerAnimation);
    t.Field("useSkewedInput", &PlayerMovement::useSkewedInput);
    t.Field("cashSpawnPos", &PlayerMovement::cashSpawnPos);
}

void PlayerMovement::Awake() {
    const float stored = scene().Prefs().GetFloat(PrefKeys::PlayerSpeed, speed);
    // An edited save can hold any number; one the physics refuses every step would freeze the
    // player for good.
    if (std::fabs(stored) > kMaxSpeed) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "save key \"%s\" holds the speed %g, beyond %g units a second; using the scene's %g",
                      PrefKeys::PlayerSpeed.data(), static_cast<double>(stored),
                      static_cast<double>(kMaxSpeed), static_cast<double>(speed));
        engine::Log::Error(text);
        return;
    }
    speed = stored;
}

void PlayerMovement::OnEnable() {
    ShopEvents::Of(scene()).OnEnterResourceArea.Subscribe(this, &PlayerMovement::OpenSheet);
    ShopEvents::Of(scene()).OnCloseUpgradePanel.Subscribe(this, &PlayerMovement::CloseSheet);
    ShopEvents::Of(scene()).OnIncrementSpeedPlayer.Subscribe(this, &PlayerMovement::IncreaseSpeed);
}

void PlayerMovement::OnDisable() {
    ShopEvents::Of(scene()).OnEnterResourceArea.Unsubscribe(this, &PlayerMovement::OpenSheet);
    ShopEvents::Of(scene()).OnCloseUpgradePanel.Unsubscribe(this, &PlayerMovement::CloseSheet);
    ShopEvents::Of(scene()).OnIncrementSpeedPlayer.Unsubscribe(this, &PlayerMovement::IncreaseSpeed);
}

void PlayerMovement::Start() {
    // The stick may start hidden, so look at inactive objects too.
    joystick = scene().FindObjectOfType<engine::VirtualStick>(true);
    curSpeed = speed;
    curRotSpeed = turnSpeed;
}

void PlayerMovement::Update() {
    GatherInputs();
    Look();
}

void PlayerMovement::FixedUpdate() {
    Move();
}

void PlayerMovement::GatherInputs() {
    input = joystick ? glm::vec3(joystick->Horizontal(), 0, joystick->Vertical()) : glm::vec3(0);
    float m = glm::length(input);
    // The tilt is reduced to three blend targets: 0 at rest, 0.3 below a length of 0.4, and 1 from
    // there on. A tilt of 0.25 therefore aims at 0.3.
    float target = m <= 0 ? 0.0f : m < 0.4f ? 0.3f : 1.0f;
    // animSpeed closes a share of the gap each frame: with animLerpSpeed 10 and a frame of 0.02
    // seconds the share is 0.2, so a target of 1 gives 0.2, then 0.36. The upper limit keeps a
    // long frame from overshooting.
    float t = std::clamp(animLerpSpeed * FrameTime().deltaTime, 0.0f, 1.0f);
    animSpeed += (target - animSpeed) * t;
    if (playerAnimation) playerAnimation->PlayStrafeAnim(animSpeed);
}

void PlayerMovement::Look() {
    // A stick at rest keeps the last facing, as a zero vector has no direction to turn to.
    if (glm::dot(input, input) < 1e-10f) return;
    glm::vec3 d = useSkewedInput ? Helpers::ToIso(input) : input;
    glm::quat goal = engine::LookRotation(d, engine::kUp);
    engine::Transform& t = transform();
    t.SetRotation(engine::RotateTowards(t.Rotation(), goal, curRotSpeed * FrameTime().deltaTime));
}

// Normalising the input makes any tilt above the tiny threshold move at full curSpeed. The step
// follows the facing, not the stick, so the path curves while Look is still turning the body.
void PlayerMovement::Move() {
    float length = glm::length(input);
    glm::vec3 n = length > 1e-5f ? input / length : glm::vec3(0);
    float distance = glm::length(n) * curSpeed * FrameTime().deltaTime;
    if (rb) rb->MovePosition(transform().Position() + transform().Forward() * distance);
}

// The stick is reset as well as hidden, since GatherInputs goes on reading it while it is
// inactive.
void PlayerMovement::StopMovement(ResourceType) {
    curSpeed = 0;
    curRotSpeed = 0;
    if (playerAnimation) playerAnimation->PlayStrafeAnim(0);
    input = glm::vec3(0);
    if (joystick) {
        joystick->Reset();
        joystick->gameObject().SetActive(false);
    }
}

void PlayerMovement::ResumeMovement() {
    if (sheetOpen) return;
    if (joystick) joystick->gameObject().SetActive(true);
    curSpeed = speed;
    curRotSpeed = turnSpeed;
}

void PlayerMovement::OpenSheet(ResourceType obj) {
    sheetOpen = true;
    StopMovement(obj);
}

void PlayerMovement::CloseSheet() {
    sheetOpen = false;
    ResumeMovement();
}

void PlayerMovement::IncreaseSpeed() {
    speed = SpeedAfterUpgrade();
    curSpeed = speed;
    curRotSpeed = turnSpeed;
    scene().Prefs().SetFloat(PrefKeys::PlayerSpeed, speed);
}

}  // namespace game
