#pragma once
// Hints beside the onboarding's missions, each under the mission caption on hintText and with
// the floor arrow (which it borrows from the missions while it shows):
//   - "Collect the cash!" at the first pile whose notes have lain uncollected for
//     cashWaitSeconds, until the player first collects from a pile;
//   - "Stand here to serve!" at the serving spot while a walk-in customer waits, the counter
//     holds bread and the player has never served one;
//   - once the onboarding is over, after idleSeconds of play with nothing paid into a zone or an
//     office, the cheapest zone the wallet can pay ("Next: Table"), or the cheapest of all
//     ("Save up for Drive-Thru").
// The first two are learnt once: a store key written when done keeps them away for good. The
// hints only show things: they change nothing in the shop.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"

namespace engine {
class Label;
class Transform;
}  // namespace engine

namespace game {

class ArrowPointer;
class CashGenerationSystem;
class CounterUpgradeBase;
class ReceptionProfile;
class UnlockProfile;

class HintGuide : public engine::Component {
public:
    enum class Hint { None, Cash, Serve, NextZone };

    engine::Ref<ArrowPointer> arrowPointer;
    engine::Ref<engine::Label> hintText;
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Transform> servingSpot;
    // The dine-in counter: a serve by its hired cashier does not teach the player.
    engine::Ref<ReceptionProfile> counter;
    // The onboarding's starting grant: its own mission teaches it.
    engine::Ref<CashGenerationSystem> startingCash;
    float cashWaitSeconds = 4;
    float idleSeconds = 60;
    // Within this distance of the serving spot the player is serving.
    float serveRadius = 2;

    Hint curHint = Hint::None;
    bool cashLearnt = false;
    bool serveLearnt = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<HintGuide>& t);

private:
    void CustomerServed();
    bool PlayerNear(const engine::Transform& spot, float radius) const;
    bool CustomerWaiting() const;
    bool BreadToServe() const;
    // A pile with notes lying in it long enough, or null; counts the lying time.
    engine::Transform* LyingCash();
    // The zone the idle hint points at, or null; writes the caption on the way.
    engine::Transform* NextZone();
    void Show(Hint hint, engine::Transform* target, std::string_view caption);

    std::vector<engine::Ref<CashGenerationSystem>> piles;
    std::vector<engine::Ref<UnlockProfile>> unlockZones;
    std::vector<engine::Ref<CounterUpgradeBase>> upgradeZones;
    int64_t landedSeen = 0;
    float lyingSeconds = 0;
    float idleTimer = 0;
    int64_t paidInSeen = 0;
    bool arrowLent = false;  // the hint switched the arrow on, and switches it off after
    std::string nextCaption;
    engine::Ref<engine::Transform> nextTarget;
    bool nextAffordable = false;
};

}  // namespace game
