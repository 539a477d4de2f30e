#pragma once
// The autoplay player: plays the shop as a person would, for balance runs and for watching.
//
// It reads the shop through the scene's ShopRecord (where things stand, what the stacks hold,
// prices, the onboarding's current mission) and acts only through BotInput: the virtual stick and
// taps on on-screen buttons. It keeps no pointer to a game object across frames and calls no game
// operation, writes no field and moves nothing (the record's index and a ray cast's sync of the
// physics world are caches of what the scene already is), so a run it plays is the same run as its
// input played back without it.
//
// Each decision takes the first rule that applies:
//   1. An upgrade panel is open: tap the row chosen by rule 4 when it is in this panel and
//      affordable, else tap the panel's close button.
//   2. Carrying something: take it where it goes (bread to whichever counter, dine-in or
//      drive-thru, holds less; trays to the dine-in counter; dirty trays to the sink's drop area).
//   3. The onboarding runs: do what its mission asks (below); a building mission only buys its
//      own zone, and earns first when the wallet is short.
//   4. Buy the best-value purchase the wallet covers in full: the one with the lowest price per
//      weight, where stations that sell (tables, both counters, bread machines, the sink) weigh 3,
//      station upgrades 2, the offices and the player's office rows 1.5, worker rows and doors 1,
//      and the package machine 0.5. Ties go to scene order.
//   5. Cash lies in a pile worth a sale or more: collect the fullest pile.
//   6. The counter has no food (or no trays) while customers wait: fetch bread from the fullest
//      machine (or clean trays from the shelf; with the shelf empty, wash or clear a table); the
//      same for bread while a car waits at an empty drive-thru.
//   7. A seat holds a dirty tray: collect it.
//   8. The counter is stocked, has no cashier and the front customer waits: serve; then the same
//      at the drive-thru for a waiting car.
//   9. Dirty trays wait at a sink without a helper: wash them.
//  10. Any cash at all: collect it. Else stock the counter up, then wait beside it.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "game/bot/bot_area.h"
#include "game/bot/bot_navigator.h"
#include "game/helpers/shop_record.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game {

class BotInput;

class AutoplayPlayer {
public:
    enum class Job { None, Deliver, LoadFood, LoadTrays, Serve, ClearSeat, Wash, Collect, Pay, Office, Wait };

    explicit AutoplayPlayer(engine::Scene& scene);

    // Reads the shop as the last frame left it and gives the input for the next frame of `dt`.
    void Step(BotInput& input, float dt);

    Job CurrentJob() const { return task.job; }
    // Drops the task under way, so the next step decides afresh: for a wrapper that plays with a
    // person's lapses (walking off with a part-full stack, past a pile). Its own runs never call it.
    void LeaveTask() { task = Task{}; }
    const BotNavigator& Navigator() const { return navigator; }
    int Taps() const { return taps; }
    // Visits to pay zones and offices started to buy something.
    int PurchasesStarted() const { return purchasesStarted; }

private:
    struct Task {
        Job job = Job::None;
        engine::Ref<const engine::GameObject> target;  // the station, zone, pile or office area
        engine::Ref<const engine::GameObject> row;     // Office: the row to buy
        int32_t startLevel = 0;                        // Pay and Office: how far it had gone
        float elapsed = 0;
        float idle = 0;        // seconds inside with nothing changing
        uint64_t seen = 0;     // what last changed inside: stacks, carried items, cash
        bool reenter = false;  // step out first: the station reacts to arrivals only
        bool tapped = false;
    };

    using Look = ShopRecord::Look;
    using Offer = ShopRecord::Offer;

    void Decide(const Look& shop);
    bool Done(const Look& shop);
    bool HandlePanel(BotInput& input);
    void Begin(Job job, const engine::GameObject* target, bool mustArriveFresh = false);
    void KeepOffZones();
    // Where in the target's area to head for: the middle, or, when pay zones lie close, the
    // point of the area farthest from them, so arriving and leaving keep off them.
    glm::vec3 AimIn(const BotArea& area) const;

    // The lowest price per weight among what the wallet covers; the first in scene order on a tie.
    std::optional<Offer> BestOffer(const Look& shop);

    ShopRecord& record;
    BotNavigator navigator;
    float zonesIn = 0;
    Task task;
    std::vector<BotArea> avoid;                        // the pay zones and offices the current task keeps off
    std::vector<const engine::GameObject*> payPlaces;  // room for the record's list, kept
    float decideIn = 0;
    float panelWait = 0;
    int taps = 0;
    int purchasesStarted = 0;
};

}  // namespace game
