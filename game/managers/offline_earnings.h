#pragma once
// What the hired help earns while the game is closed. Through a session it measures a rate: the
// cash paid onto piles without the baker serving (a cashier's serves, guests paying as they
// leave their table) per minute of play with a cashier or a worker hired. At the next start it
// pays `share` of that rate for the minutes away, up to `capMinutes`, into a pending amount that
// the sheet offers ("While you were away: $X", Collect).
//
// The pending amount is stored as the game starts, and the last-seen time moves to that start
// with it, so a game killed before Collect neither loses nor doubles it. The clock is not
// trusted: a clock that went back pays nothing and leaves the last-seen time where it was (it
// only ever moves forward); a jump of days pays the cap; pending never exceeds what the cap pays,
// so a copied save cannot stack more. Without hired help nothing is measured or written.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "engine/routines/routine.h"

namespace engine {
class Label;
class PanelGroup;
}  // namespace engine

namespace game {

class CashManager;
class ReceptionProfile;
class WorkersManager;

class OfflineEarnings : public engine::Component {
public:
    // The last-seen time is stored as whole seconds from here (2026-01-01 00:00:00 UTC): a 32-bit
    // count that lasts past 2094, where seconds from 1970 would not fit.
    static constexpr int64_t kLastSeenEpoch = 1767225600;
    // Minutes of hired help a session needs before its rate replaces the stored one: a few
    // seconds with a cashier would give a rate of one lucky serve.
    static constexpr double kMinRateMinutes = 1.0;
    // Time away shorter than this pays nothing: a quick relaunch is no time away, and would put
    // up the sheet for a few dollars.
    static constexpr int64_t kMinAwaySeconds = 60;

    // Collect lays what waits as a pile of banknotes in front of the player, and the notes fly
    // into the player as a cash pile's do, one a frame, each crediting its share of the amount as
    // it lands: what has not landed still waits in the save, so a game killed mid-flight neither
    // loses nor doubles any of it.
    static constexpr int32_t kMostNotes = 20;

    float share = 0.3f;      // of the measured rate, paid while away: 0..1
    float capMinutes = 120;  // minutes away paid at most
    engine::Ref<engine::PanelGroup> sheet;
    engine::Ref<engine::Label> amountText;
    // The notes and where they fly; without either, Collect credits the wallet at once.
    engine::Prefab notePrefab;
    engine::Ref<engine::Transform> collector;
    float noteJumpPower = 1.2f;
    float noteFlightSeconds = 0.3f;

    void Start() override;
    void Update() override;

    // Closes the sheet and sends the pending amount to the wallet, once however often it is
    // pressed.
    void Collect();
    // Notes of the amount collected that are still on their way to the player.
    int32_t NotesFlying() const { return notesFlying; }
    // The game runs without its frames (paused): with help hired, the last-seen time moves on to
    // the clock as a frame would move it.
    void StillSeen();

    int32_t Pending() const { return curPending; }
    int32_t RatePerMinute() const { return curRate; }
    // What `minutes` away would pay at `rate` a minute: share × rate × minutes, the minutes held
    // to the cap; 0 for no time or no rate.
    int32_t EarnedAway(int32_t rate, double minutes) const;

    static void Describe(engine::TypeBuilder<OfflineEarnings>& t);

private:
    bool HelpHired() const;
    int64_t ClockSeconds() const;  // from kLastSeenEpoch
    void KeepLastSeen(int64_t seconds);
    void ShowSheet();
    void Credit(int32_t amount);
    engine::Routine FlyToWallet(int32_t amount);

    engine::Ref<CashManager> wallet;
    engine::Ref<WorkersManager> workers;
    std::vector<engine::Ref<ReceptionProfile>> counters;
    int32_t curPending = 0;
    int32_t curRate = 0;
    int64_t lastSeen = -1;     // as stored; -1 when never
    int64_t helpCashMark = 0;  // the ledger's help cash at the last frame
    double helpSeconds = 0;
    int64_t helpCash = 0;
    bool collecting = false;  // a flight to the wallet is under way
    int32_t notesFlying = 0;
};

}  // namespace game
