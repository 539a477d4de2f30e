#pragma once
// The base of the station upgrade zones beside a machine, the sink or a counter. While the
// player stands in the zone it takes a twentieth of the price a frame; once paid, the station
// is improved and the price grows by percentIncrement and starts again from full. The player
// pays for the next upgrade only after walking out and back in. Prices and partial payments
// survive restarts under the subclass's key stem.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "engine/routines/routine.h"

namespace engine {
class FillImage;
class Label;
class Pictogram;
}  // namespace engine

namespace game {

class AudioManager;
class CashManager;

class CounterUpgradeBase : public engine::Component {
public:
    int32_t upgradePrice = 0;
    int32_t percentIncrement = 0;
    engine::Ref<engine::Label> priceText;
    engine::Ref<engine::FillImage> priceFiller;
    bool IsPlayerInTrigger = false;
    int32_t CurRemainingPrice = 0;
    engine::Ref<game::CashManager> CashManager;
    engine::Ref<game::AudioManager> AudioManager;
    bool AudioPlayed = false;
    // Upgrades bought through this zone, kept under the stem + "count".
    int32_t upgradeCount = 0;
    // The zone's floor patch, ring and price, if the scene names them: shown only while the
    // station stands, so no price is offered beside a station not yet built.
    engine::Ref<engine::GameObject> zoneDisplay;
    // What the next upgrade does, in a word or two, shown on nameText beside the price:
    // helperName while the next upgrade brings the station's helper, displayName after that.
    // A zone without them shows only its price.
    std::string displayName;
    std::string helperName;
    engine::Ref<engine::Label> nameText;
    // The same as a picture from the PictogramBook on pictogramImage ("Speed", "AddWorker");
    // helperPictogram while the next upgrade brings the helper. None named: none drawn.
    std::string pictogram;
    std::string helperPictogram;
    engine::Ref<engine::Pictogram> pictogramImage;

    void Start() override;
    void Update() override;
    virtual void UpgradeTheCounter() {}

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The stem of this zone's keys ("UpgradeFood0", "UpgradeDineIn").
    virtual const std::string& PrefString() const = 0;
    // Whether the station this zone improves stands in the shop (its unlock zone is paid).
    // Until then the zone takes nothing: an upgrade of a station not yet built would be lost.
    virtual bool StationIsBuilt() const = 0;
    // Whether the next upgrade brings the station's helper rather than making it faster.
    virtual bool NextUpgradeBringsHelper() const { return false; }
    // The name that says what the next upgrade does (empty when the scene gives none).
    const std::string& NextUpgradeName() const;

    static void Describe(engine::TypeBuilder<CounterUpgradeBase>& t);

protected:
    virtual engine::Routine StartTakingCashFromPlayer(engine::Ref<engine::Transform> player) = 0;

    // Creation after the stem is known: the stored prices, the label and the fill.
    void LoadPrices();
    // The pay-in routine both zones share; notes are copies of `cashPrefab`.
    engine::Routine TakeCash(engine::Ref<engine::Transform> player, engine::Prefab cashPrefab);
    // The price grows, the zone starts again from full, both prices are stored.
    void ResetThePriceAfterUpgrade();
    // The effect and the pulse that follow every completed upgrade.
    void PlayUpgradeFeedback();

private:
    void SetFill();
    void SetPriceText();
    void SetNameText();
    // Built once: the pay-in step writes it every frame.
    std::string curPriceKey;
    void SendBanknote(const engine::Ref<engine::Transform>& player, const engine::Prefab& cashPrefab);
    game::CashManager* Wallet() const;
};

}  // namespace game
