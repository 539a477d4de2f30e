#pragma once
// A pile of banknotes beside a counter or a seat. Notes fly onto a grid under cashStackPos;
// when the player walks in they fly to the player one per frame, and each credits the wallet
// with cashPerPickUp when it lands.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "engine/core/type_builder.h"
#include "game/helpers/shop_station.h"

namespace game {

class AudioManager;
class CashManager;

class CashGenerationSystem : public engine::Component, public ShopStation {
public:
    // What the shop's readers see of it.
    ShopPlace Place() const override { return ShopPlace::Pile; }
    void Describe(ShopLook& look) const override;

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
    // The notes this pile holds are saved and laid again at the next launch, so money left lying
    // is not lost when the game closes. Off for the onboarding's starting pile, which its own
    // count keeps: both would grant its notes twice.
    bool keepsNotes = true;
    // A restored pile never lays more than this, whatever an edited save says.
    static constexpr int32_t kMaxRestoredNotes = 100000;

    // The notes that are this pile's to give: on their way to it, lying in it, or on their way to
    // the player and not yet credited. What the save keeps.
    int32_t HeldNotes() const;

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
    const std::string& NotesKey();
    void SaveNotes();
    void RestoreNotes();
    void AddCashStack();
    void AddCashWithoutTween();
    engine::GameObject& TakeNote();
    engine::Ref<engine::GameObject> GetLastCashItem();
    void AdvanceCursor();
    void MoveCursorBack();
    engine::Routine SpawnCash(int32_t amount);
    engine::Routine GiveCashToPlayer(engine::Ref<engine::Transform> player);

    std::string notesKey;
    int32_t notesSaved = 0;  // what the save holds for this pile (0 when it holds nothing)
    bool notesRead = false;  // the save has been read for this pile
};

}  // namespace game
