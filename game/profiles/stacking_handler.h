#pragma once
// A station stack: items resting on a scene point, bottom first, each one item height above
// the last. Items arrive with a hop and are only ever taken from the top.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/enumerators/machine_state.h"
#include "game/enumerators/player_contents.h"

namespace engine {
class Label;
}

namespace game {

class SittingPoint;
class StackingSystem;

class StackingHandler : public engine::Component {
public:
    PlayerContents contents = PlayerContents::None;
    MachineState curState = MachineState::Free;
    std::vector<engine::Ref<engine::GameObject>> soupsMade;
    engine::Ref<engine::Transform> stackPivot;
    float tweenDelay = 0;
    float jumpPower = 0;
    float yOffset = 0;
    // The carriers at this station now, each told apart: a carrier's runs here go on only while
    // it is among them, so one carrier walking off never ends another's run.
    std::vector<engine::Ref<StackingSystem>> carriersPresent;
    float curYPos = 0;
    // The seat this stack belongs to, if any: taking its last item frees the seat.
    engine::Ref<SittingPoint> seat;
    // Items drawn at most (0: all); the rest are counted on countBadge, a world label under
    // stackPivot that the stack places over its drawn tower (TowerDisplay).
    int32_t maxDrawnItems = 0;
    engine::Ref<engine::Label> countBadge;
    // A stack keeps its count in the save and is laid again at the next launch, without a hop:
    // bread from itemPrefab (the machine that fills it says which; others use the scene's loaf),
    // never above itemLimit (below 0: none); trays from the scene's tray, clean or dirty as the
    // stack holds them. A seat laid with dirty trays stays booked until they are collected.
    engine::Prefab itemPrefab;
    int32_t itemLimit = -1;
    static constexpr std::string_view kFoodTemplate = "Bread";
    static constexpr std::string_view kTrayTemplate = "Tray";
    // A restored stack never lays more than this, whatever an edited save says.
    static constexpr int32_t kMaxRestoredItems = 1000;

    void Start() override;

    // Re-parents the item under stackPivot and hops it onto the top of the stack.
    void Awake() override;
    void AddToStack(engine::Ref<engine::GameObject> soupProfile);
    // Removes the top item and returns it; it stays under stackPivot until the caller moves it.
    // The last item of a seat's stack frees the seat.
    // Callers test for an empty stack first: an empty one asserts in debug builds and yields an
    // empty reference otherwise.
    engine::Ref<engine::GameObject> GetLastSoupItem();

    bool IsEmpty() const { return soupsMade.empty(); }
    // What a stack a station may lack holds: nothing without one.
    static size_t CountIn(const engine::Ref<StackingHandler>& stack) {
        const StackingHandler* s = stack.Get();
        return s ? s->soupsMade.size() : 0;
    }

    // A carrier arrives (once, however often it is told) or leaves.
    void CarrierEntered(StackingSystem& carrier);
    void CarrierLeft(const StackingSystem& carrier);
    bool IsCarrierPresent(const StackingSystem& carrier) const;
    // Some carrier is at this station.
    bool IsPlayerTriggering() const;

    static void Describe(engine::TypeBuilder<StackingHandler>& t);

private:
    engine::Transform& Pivot();
    void ShowCount();
    bool KeepsCount() const { return contents != PlayerContents::None; }
    void SaveCount();

    std::string countKey;
    int32_t countSaved = 0;  // what the save holds for this stack (0 when it holds nothing)
    bool traysKept = false;  // the save held TraysLaid when the stack woke
};

}  // namespace game
