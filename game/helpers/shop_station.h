#pragma once
// A station as the shop's readers see it (ShopRecord): what kind of place it is to a player
// walking the shop, and what it adds to a look at the shop. The read model finds every live
// station by this interface and asks each in scene order, so a new station says what it holds in
// its own class and adds its fields to ShopLook; nothing lists the stations.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "game/enumerators/boarding_state.h"
#include "game/enumerators/player_contents.h"

namespace engine {
class GameObject;
}

namespace game {

class PlayerMovement;

// The kinds of place in the shop, in the order a walk's places are listed: the stations' kinds
// and, among them, the pay zones, station upgrade zones and offices the read model lists itself.
enum class ShopPlace : uint8_t {
    Seat,
    Counter,
    CounterDrop,
    Machine,
    Pile,
    PayZone,
    UpgradeZone,
    Shelf,
    Sink,
    SinkDrop,
    Office,
};

// One look at the shop: the stations the autoplay player works at and what they hold.
struct ShopLook {
    const PlayerMovement* player = nullptr;
    int32_t carried = 0;
    PlayerContents kind = PlayerContents::None;
    int32_t capacity = 0;  // 0 without a carry stack
    bool canCarry = false;
    int64_t cash = 0;
    const engine::GameObject* counter = nullptr;      // the dine-in counter where guests are served
    const engine::GameObject* counterDrop = nullptr;  // where bread and trays for it are dropped
    const engine::GameObject* driveThru = nullptr;    // the drive-thru window, once built
    size_t counterFood = 0;
    size_t counterTrays = 0;
    size_t driveThruFood = 0;
    // Serving at a counter is the player's job until a cashier is hired there.
    bool playerServes = false;
    bool playerServesCars = false;
    bool carWaiting = false;
    bool customerWaiting = false;
    bool seatFree = false;
    const engine::GameObject* fullestMachine = nullptr;  // the first of the fullest
    size_t fullestMachineBread = 0;
    const engine::GameObject* trayShelf = nullptr;
    size_t shelfTrays = 0;
    const engine::GameObject* sink = nullptr;
    size_t sinkDirty = 0;
    bool sinkHasWorker = false;
    const engine::GameObject* sinkDrop = nullptr;
    const engine::GameObject* dirtySeat = nullptr;  // the first seat holding a dirty tray
    const engine::GameObject* fullestPile = nullptr;
    size_t fullestPileNotes = 0;
    std::optional<BoardingState> mission;
};

class ShopStation {
public:
    virtual ShopPlace Place() const = 0;
    // Adds what it holds to the look; the stations before it in scene order have added theirs,
    // so "the first" or "the fullest" is kept by testing what is there.
    virtual void Describe(ShopLook& look) const = 0;

protected:
    ~ShopStation() = default;
};

}  // namespace game
