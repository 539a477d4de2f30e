#pragma once
// The shop as its readers see it: the autoplay player, the run report and the series. One per
// scene, so two shops in one process keep their own.
//
// It counts at the source what a run did (guests and cars served, told by the counter that
// served them; cash earned and spent, told by the pile and the zones and rows that pay, through
// the cash books) and answers what the readers ask of the shop as it stands: where the stations
// are and what their stacks hold, the piles, the open offers with the price left to finish them,
// the zones built, the upgrades, the onboarding's missions. Readers go through it rather than
// into the stations' run-time fields, so a station's insides change in one place.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_system.h"
#include "game/enumerators/boarding_state.h"
#include "game/enumerators/item_upgrade_type.h"
#include "game/enumerators/player_contents.h"
#include "game/enumerators/unlock_type.h"
#include "game/helpers/shop_catalog.h"
#include "game/helpers/shop_station.h"

namespace engine {
class Button;
class GameObject;
class PanelGroup;
class Scene;
}  // namespace engine

namespace game {

class PlayerMovement;

class ShopRecord : public engine::SceneSystem {
public:
    static constexpr engine::SystemOrder kOrder{engine::SystemPhase::None, 0};
    using SceneSystem::SceneSystem;

    static ShopRecord& Of(engine::Scene& scene);

    // What a run did. A run may go on in a new scene (a relaunch, a reset): its counts then go on
    // from those of the scene before (CarryOver).
    struct Tally {
        int64_t customersServed = 0;
        int64_t carsServed = 0;
        int64_t cashEarned = 0;  // credited to the wallet by the notes collected
        int64_t cashSpent = 0;   // paid into zones and upgrade rows
    };
    // Every count of the tally, once: its name where runs are written down, and whether the run
    // report carries it (the series carries every report field). A new count is a member above,
    // a row here and a call to Add where it happens.
    struct TallyField {
        const char* name;
        int64_t Tally::*member;
        bool reported;
    };
    static constexpr TallyField kTallyFields[] = {
        {"customersServed", &Tally::customersServed, true},
        {"carsServed", &Tally::carsServed, true},
        {"cashEarned", &Tally::cashEarned, false},
        {"cashSpent", &Tally::cashSpent, true},
    };

    // Told by whatever the count is of, as it happens.
    void Add(int64_t Tally::*count, int64_t by = 1) { served.*count += by; }
    // Told by the counter that served.
    void CustomerServed() { Add(&Tally::customersServed); }
    void CarServed() { Add(&Tally::carsServed); }
    // The run's counts so far: the scenes before this one, and this one's.
    Tally Counts() const;
    // This scene goes on from a run whose earlier scenes counted `earlier`.
    void CarryOver(const Tally& earlier);

    // --- The shop as it stands ---

    int64_t Cash() const;
    long Workers() const;
    long JobsDone() const;

    struct Built {
        UnlockType type;
        int32_t id;
    };
    // The zones built, in the order they were paid; those paid before the order was kept first,
    // in scene order.
    std::vector<Built> Unlocked() const;
    // The level of every upgrade row, by row type, in scene order.
    std::vector<std::pair<ItemUpgradeType, int32_t>> RowLevels() const;
    // The upgrades bought at every station upgrade zone that has woken, by zone key stem.
    std::vector<std::pair<std::string, int32_t>> ZoneUpgrades() const;

    struct ReachedMission {
        BoardingState state;
        double atSeconds;
    };
    struct Onboarding {
        bool complete = false;  // the script has ended for good
        int32_t index = 0;
        BoardingState current = BoardingState::Complete;
        std::vector<ReachedMission> missions;  // reached in this scene, in order
    };
    // The onboarding script's state; none when the scene has no script.
    std::optional<Onboarding> OnboardingState() const;
    // The mission the player is asked to do: while the script runs and shows.
    std::optional<BoardingState> Mission() const;

    // --- What the autoplay player asks ---

    // One look at the shop: the player, the stations (each adds its part, see ShopStation) and
    // the queues.
    using Look = ShopLook;
    Look TakeLook();

    // Something that can be bought: a pay zone (a station or a station's upgrade) or an office row.
    struct Offer {
        enum class Kind { Zone, StationUpgrade, Row };
        Kind kind = Kind::Zone;
        const engine::GameObject* place = nullptr;  // the zone, or the office area for a row
        const engine::GameObject* row = nullptr;    // the row's own object
        UnlockType zoneType = UnlockType::Table;    // Zone
        bool counterUpgrade = false;                // StationUpgrade: a counter's (hires its cashier)
        ItemUpgradeType rowType = ItemUpgradeType::PlayerSpeed;  // Row
        int64_t cost = 0;                                        // the wallet it takes to finish
        int32_t level = 0;                                       // zones: upgrades made; rows: level
    };
    // Every open offer in scene order: zones not yet built that show, upgrade zones of built
    // stations and rows below their last level that an office sells.
    const std::vector<Offer>& Offers();
    // The wallet it takes to finish paying a zone: its steps, as the zone takes them (Prices::PayStep).
    static int64_t CostToFinish(int32_t remaining, int32_t fullPrice);

    // Dirty trays on the seat, if `place` is one.
    std::optional<size_t> SeatTrays(const engine::GameObject& place) const;
    // Notes in the pile, if `place` is one.
    std::optional<size_t> PileNotes(const engine::GameObject& place) const;
    // How far the pay zone has gone: 1 once a station zone is built, or the upgrades made at an
    // upgrade zone; none when `place` is neither.
    std::optional<int32_t> ZoneProgress(const engine::GameObject& place) const;
    struct RowState {
        int32_t level = 0;
        bool maxLevel = false;
        bool affordable = false;
    };
    std::optional<RowState> Row(const engine::GameObject& row) const;

    // The office panel shown and taking taps, if one is.
    const engine::PanelGroup* OpenPanel() const;
    // The office panel that holds the row.
    const engine::PanelGroup* PanelOf(const engine::GameObject& row) const;
    static bool PanelShown(const engine::PanelGroup* panel);
    // The button of the panel that buys the row, and the panel's close button.
    const engine::Button* BuyButton(const engine::PanelGroup& panel, const engine::GameObject& row) const;
    const engine::Button* CloseButton(const engine::PanelGroup& panel) const;
    // The buttons of the panel that buy one of its rows, in scene order.
    void RowButtons(const engine::PanelGroup& panel, std::vector<const engine::Button*>& out) const;
    // The player, if the scene has one.
    const PlayerMovement* Player();
    struct Place {
        const engine::GameObject* object;
        ShopPlace kind;
    };
    // Every place a walk may go to, by kind in ShopPlace's order and in scene order within a
    // kind: the live stations, the pay zones open for payment, the station upgrade zones and the
    // offices.
    void Places(std::vector<Place>& out);
    // The places whose areas a walk keeps off: zones not yet built, upgrade zones and offices.
    void PayPlaces(std::vector<const engine::GameObject*>& out);

    // Every station, zone, pile, row and button, found again when the scene has loaded objects
    // and otherwise at most every kIndexSeconds, for objects made during play.
    const ShopCatalog& Index();

    void OnLoaded() override { indexed = false; }

private:
    static constexpr double kIndexSeconds = 30.0;

    Tally carried;
    Tally served;  // this scene's serves; cash comes from the cash books
    ShopCatalog catalog;
    bool indexed = false;
    double indexedAt = 0;
    std::vector<Offer> offers;
};

}  // namespace game
