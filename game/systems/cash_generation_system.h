#pragma once
// A pile of banknotes beside a counter or a seat. Notes fly onto a grid under cashStackPos;
// when the player walks in they fly to the player one per frame, and each credits the wallet
// with cashPerPickUp when it lands.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"

namespace game {

class AudioManager;
class CashManager;

class CashGenerationSystem : public engine::Component {
public:
    engine::Prefab cashPrefab;
    std::vector<engine::Ref<engine::GameObject>> cashMade;
    engine::Ref<engine::Transform> cashStackPos;
    engine::Ref<engine::Transform> spawnPos;
    int32_t cashPerPickUp = 0;
    float tweenDelay = 0;
    float jumpPower = 0;
    float yOffset = 0;
    float xOffset = 0;
    float zOffset = 0;
    float maxXVal = 0;
    float maxZVal = 0;
    engine::Ref<CashManager> cashManager;
    engine::Ref<AudioManager> audioManager;
    bool isPlayerTriggering = false;
    bool audioPlayed = false;
    float curXPos = 0;
    float curYPos = 0;
    float curZPos = 0;
    // Notes that have landed on the player this run, credited or not: the onboarding counts
    // its starting grant off by this, so a note still in the air at a restart is laid out again.
    int64_t notesLanded = 0;
    // Notes added with flight that have not reached the pile yet, and notes taken from it that
    // have not reached the player yet: counted so that no note goes missing unseen.
    int32_t notesToCome = 0;
    int32_t notesInFlight = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Adds `amount` notes that fly in, one every 0.02 seconds.
    void AddCash(int32_t amount);
    // Adds `amount` notes at once, without flight.
    void AddCashInStart(int32_t amount);
    void IncrementProfits();
    // What a banknote of this pile is worth after the next profits upgrade.
    int32_t ProfitAfterUpgrade() const { return cashPerPickUp + 1; }

    static void Describe(engine::TypeBuilder<CashGenerationSystem>& t);

private:
    void AddCashStack();
    void AddCashWithoutTween();
    engine::GameObject& TakeNote();
    engine::Ref<engine::GameObject> GetLastCashItem();
    void AdvanceCursor();
    void MoveCursorBack();
    engine::Routine SpawnCash(int32_t amount);
    engine::Routine GiveCashToPlayer(engine::Ref<engine::Transform> player);
};

}  // namespace game
