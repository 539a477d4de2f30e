#pragma once
// A pay-to-build zone on the floor where a station will stand. While the player stands in it,
// it takes a twentieth of its price from the wallet every cashGivingDelay seconds, with a
// banknote flying in every third step; once paid, its display goes and the station scales up.
// Partial payments survive restarts.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "engine/routines/routine.h"
#include "engine/tween/ease.h"
#include "game/enumerators/unlock_type.h"

namespace engine {
class Collider;
class FillImage;
class Label;
class Pictogram;
}  // namespace engine

namespace game {

class AudioManager;
class CashManager;

class UnlockProfile : public engine::Component {
public:
    UnlockType type = UnlockType::Door;
    int32_t prefsId = 0;
    bool isUnlocked = false;
    int32_t itemPrice = 0;
    engine::Ref<engine::FillImage> priceFiller;
    engine::Ref<engine::GameObject> associatedItem;
    engine::Ref<engine::GameObject> fillerCanvas;
    engine::Ref<engine::Collider> unlockCol;
    float tweenDelay = 0;
    float cashGivingDelay = 0;
    engine::Ref<engine::Label> priceText;
    engine::Prefab cashPrefab;
    engine::Ref<engine::Transform> cashTweenPos;
    engine::Ease easeType = engine::Ease::OutQuad;
    // What the zone builds, in a word or two ("Bread Machine"), shown on nameText beside the
    // price; a zone without them shows only its price.
    std::string displayName;
    engine::Ref<engine::Label> nameText;
    // The same as a picture from the PictogramBook ("Table", "Machine"), drawn on
    // pictogramImage; none named, none drawn.
    std::string pictogram;
    engine::Ref<engine::Pictogram> pictogramImage;
    int32_t curRemainingPrice = 0;
    bool isPlayerTriggering = false;
    bool audioPlayed = false;
    engine::Ref<CashManager> cashManager;
    engine::Ref<AudioManager> audioManager;
    // Place of this zone among all unlocks of the save, counted from 1; 0 while locked, and for
    // zones paid before the order was kept.
    int32_t unlockOrder = 0;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    engine::Routine StartTakingCashFromPlayer(engine::Ref<engine::Transform> player);
    void UnlockTheCounter();

    static void Describe(engine::TypeBuilder<UnlockProfile>& t);

private:
    void SetFill();
    void SetPriceText();
    void SendBanknote(const engine::Ref<engine::Transform>& player);
    void KeepUnlockOrder();
    // Built once: every payment step writes it.
    std::string remainingKey;
};

}  // namespace game
