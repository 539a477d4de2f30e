#pragma once
// One row of an office's upgrade panel: sells one kind of upgrade in as many levels as it has
// ticks. A purchase takes the price, fills the next tick, raises the upgrade's event and
// multiplies the price by priceIncrementMultiplier. The blocker covers the row whenever the
// wallet cannot pay, also while the panel is hidden.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"
#include "game/enumerators/item_upgrade_type.h"
#include "game/enumerators/resource_type.h"

namespace engine {
class GameObject;
class Label;
class Pictogram;
}  // namespace engine

namespace game {

class AudioManager;
class CashManager;
class UpgradeTick;

class ItemUpgradeProfile : public engine::Component {
public:
    ItemUpgradeType upgradeType = ItemUpgradeType::PlayerSpeed;
    int32_t itemPrice = 0;
    float priceIncrementMultiplier = 0;
    engine::Ref<engine::Label> priceText;
    engine::Ref<engine::Label> typeText;
    // What the next level does ("Speed 6 → 6.5"); a row without it shows none.
    engine::Ref<engine::Label> effectText;
    // A picture of what the row sells, from the PictogramBook ("Speed", "Capacity"), drawn on
    // pictogramImage; none named, none drawn.
    std::string pictogram;
    engine::Ref<engine::Pictogram> pictogramImage;
    engine::Ref<engine::GameObject> blocker;
    std::vector<engine::Ref<UpgradeTick>> upgradeTicks;
    engine::Ref<CashManager> cashManager;
    engine::Ref<AudioManager> audioManager;
    int32_t level = 0;
    bool isAffordable = false;
    bool isMaxLevel = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Bound to the row's buy control in the scene.
    void PurchaseUpgrade();
    void CheckAffordability();
    void SetText();
    void SetName();
    // Rewrites effectText from the shop as it is now; also when an office opens.
    void SetEffect();
    void OfficeOpened(ResourceType obj);

    static void Describe(engine::TypeBuilder<ItemUpgradeProfile>& t);

private:
    CashManager* Wallet() const;
    void TestAffordability();
    void ShowMaxIfDone();
    void ShowBlocker(bool show);
};

}  // namespace game
