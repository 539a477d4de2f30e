#pragma once
// The shop's money as it moves, counted where each move happens, so that a check can tell that
// none was made or lost on the way: what the wallet started with, the notes laid in the starting
// pile and paid by guests and cars, the notes collected and what they credited, and what was paid
// into zones and offices. One per scene, so two shops in one process keep their own books.
#include <cstdint>

#include "engine/core/scene_system.h"

namespace engine {
class Scene;
}

namespace game {

class CashLedger : public engine::SceneSystem {
public:
    static constexpr engine::SystemOrder kOrder{engine::SystemPhase::None, 0};
    using SceneSystem::SceneSystem;

    static CashLedger& Of(engine::Scene& scene);

    // The wallet as the store and the first-run grant left it, before any frame.
    void WalletOpened(int32_t total) { startingWallet = total; }
    // Notes laid at once in the onboarding's starting pile.
    void StartingNotesLaid(int32_t notes) { startingNotes += notes > 0 ? notes : 0; }
    // Notes a pile held when the game last closed, laid in it again at load.
    void RestoredNotesLaid(int32_t notes) { restoredNotes += notes > 0 ? notes : 0; }
    // Notes a served guest or car, or a guest leaving its table, pays onto a pile.
    void NotesPaid(int32_t notes) { notesPaid += notes > 0 ? notes : 0; }
    // A note that reached the player and credited the wallet with `value`.
    void NoteCollected(int32_t value) {
        ++notesCollected;
        cashCollected += value;
    }
    // Cash taken from the wallet by a pay zone step or an upgrade row.
    void PaidIn(int32_t amount) { cashPaidIn += amount; }
    // The worth of notes paid onto a pile without the baker serving: a cashier's serve, a guest
    // paying as they leave their table. What the hired help's rate away is measured on.
    void PaidWithoutBaker(int64_t worth) { paidWithoutBaker += worth > 0 ? worth : 0; }
    // Cash credited to the wallet from the earnings away.
    void AwayCollected(int32_t amount) { awayCollected += amount > 0 ? amount : 0; }

    int64_t StartingWallet() const { return startingWallet; }
    int64_t StartingNotes() const { return startingNotes; }
    int64_t RestoredNotes() const { return restoredNotes; }
    int64_t NotesPaidTotal() const { return notesPaid; }
    int64_t NotesCollected() const { return notesCollected; }
    int64_t CashCollected() const { return cashCollected; }
    int64_t CashPaidIn() const { return cashPaidIn; }
    int64_t PaidWithoutBakerTotal() const { return paidWithoutBaker; }
    int64_t AwayCollectedTotal() const { return awayCollected; }

private:
    int64_t startingWallet = 0;
    int64_t startingNotes = 0;
    int64_t restoredNotes = 0;
    int64_t notesPaid = 0;
    int64_t notesCollected = 0;
    int64_t cashCollected = 0;
    int64_t cashPaidIn = 0;
    int64_t paidWithoutBaker = 0;
    int64_t awayCollected = 0;
};

}  // namespace game
