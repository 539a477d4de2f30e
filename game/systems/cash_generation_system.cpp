#include "game/systems/cash_generation_system.h"

#include <algorithm>
#include <limits>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/pool/object_pool.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "game/enumerators/item_upgrade_type.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/audio_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"
#include "game/systems/player/player_movement.h"

namespace game {

void CashGenerationSystem::Describe(engine::TypeBuilder<CashGenerationSystem>& t) {
    // Notices the player only through a trigger volume of its own object.
    t.Requires<engine::Collider>();
    t.Field("cashPrefab", &CashGenerationSystem::cashPrefab, engine::Required);
    t.Field("cashStackPos", &CashGenerationSystem::cashStackPos, engine::Required);
    t.Field("spawnPos", &CashGenerationSystem::spawnPos, engine::Required);
    t.Field("cashPerPickUp", &CashGenerationSystem::cashPerPickUp);
    t.Field("tweenDelay", &CashGenerationSystem::tweenDelay);
    t.Field("jumpPower", &CashGenerationSystem::jumpPower);
    t.Field("yOffset", &CashGenerationSystem::yOffset);
    t.Field("xOffset", &CashGenerationSystem::xOffset);
    t.Field("zOffset", &CashGenerationSystem::zOffset);
    t.Field("maxXVal", &CashGenerationSystem::maxXVal);
    t.Field("maxZVal", &CashGenerationSystem::maxZVal);
}

void CashGenerationSystem::Awake() {
    // The profit row keeps its level in the save, but a pile's own value lives only for the run:
    // without this a restart took back every profit upgrade the player had paid for. A pile
    // first woken later in a run (a station built after the upgrade) reads the same level.
    const int64_t bought =
        std::max(0, scene().Prefs().GetInt(PrefKeys::Key("Level", ItemUpgradeType::AddProfits), 0));
    cashPerPickUp = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(cashPerPickUp) + bought, std::numeric_limits<int32_t>::max()));
}

void CashGenerationSystem::OnEnable() {
    ShopEvents::Of(scene()).OnIncrementProfits.Subscribe(this, &CashGenerationSystem::IncrementProfits);
}

void CashGenerationSystem::OnDisable() {
    ShopEvents::Of(scene()).OnIncrementProfits.Unsubscribe(this, &CashGenerationSystem::IncrementProfits);
}

void CashGenerationSystem::Start() {
    cashManager = CashManager::Instance(scene());
    audioManager = AudioManager::Instance(scene());
    RestoreNotes();
}

int32_t CashGenerationSystem::HeldNotes() const {
    // Notes to come are dropped with a stopped adding routine, as the shop's books count them.
    const int64_t coming = notesToCome > 0 && IsRoutineRunning("SpawnCash") ? notesToCome : 0;
    const int64_t held = static_cast<int64_t>(cashMade.size()) + std::max(notesInFlight, 0) + coming;
    return static_cast<int32_t>(std::min<int64_t>(held, std::numeric_limits<int32_t>::max()));
}

const std::string& CashGenerationSystem::NotesKey() {
    if (notesKey.empty()) notesKey = PrefKeys::Key(PrefKeys::PileNotes, PrefKeys::PathName(gameObject()));
    return notesKey;
}

// Written at each change of what the pile holds, in the same frame as the wallet's own write, so
// a save never holds a note both in a pile and in the wallet.
void CashGenerationSystem::SaveNotes() {
    if (!keepsNotes) return;
    // The save is read first, also for notes added before this pile's first frame: written
    // unread, they would be read back as notes to lay again.
    if (!notesRead) {
        RestoreNotes();
        return;
    }
    const int32_t held = HeldNotes();
    if (held == notesSaved) return;
    notesSaved = held;
    scene().Prefs().SetInt(NotesKey(), held);
}

void CashGenerationSystem::RestoreNotes() {
    if (!keepsNotes || notesRead) return;
    notesRead = true;
    engine::PrefsStore& prefs = scene().Prefs();
    if (!prefs.HasKey(NotesKey())) {
        SaveNotes();
        return;
    }
    notesSaved = prefs.GetInt(NotesKey(), 0);
    const int32_t notes = std::clamp(notesSaved, 0, kMaxRestoredNotes);
    // Money the shop starts this launch with, as the wallet is.
    CashLedger::Of(scene()).RestoredNotesLaid(notes);
    AddCashInStart(notes);
    // A clamped value is written back as what the pile now holds.
    SaveNotes();
}

void CashGenerationSystem::IncrementProfits() {
    cashPerPickUp = ProfitAfterUpgrade();
}

void CashGenerationSystem::AddCash(int32_t amount) {
    if (amount > 0) notesToCome += amount;
    StartRoutine("SpawnCash", SpawnCash(amount));
    SaveNotes();
}

void CashGenerationSystem::AddCashInStart(int32_t amount) {
    for (int32_t i = 0; i < amount; ++i) AddCashWithoutTween();
    SaveNotes();
}

engine::Routine CashGenerationSystem::SpawnCash(int32_t amount) {
    for (int32_t i = 0; i < amount; ++i) {
        AddCashStack();
        --notesToCome;
        co_await engine::Wait(0.02f);
    }
}

engine::GameObject& CashGenerationSystem::TakeNote() {
    glm::vec3 start = spawnPos ? spawnPos->Position() : transform().Position();
    engine::GameObject& note = engine::ObjectPool::Of(scene()).Take(cashPrefab, start, glm::quat(1, 0, 0, 0));
    // Listed as soon as it is taken from the pool, so the player can collect a note that is still
    // in flight.
    cashMade.emplace_back(note);
    note.transform().SetParent(cashStackPos.Get(), true);
    return note;
}

void CashGenerationSystem::AddCashStack() {
    // The place is read before AdvanceCursor moves on, so this note gets the current spot and the
    // next note the following one.
    glm::vec3 place(curXPos, curYPos, curZPos);
    engine::GameObject& note = TakeNote();
    auto& tweens = engine::Tweens::Of(scene());
    tweens.LocalJump(note.transform(), place, jumpPower, 1, tweenDelay).SetEase(engine::Ease::Linear);
    tweens.LocalRotate(note.transform(), glm::vec3(0), 0).SetEase(engine::Ease::Linear);
    AdvanceCursor();
}

void CashGenerationSystem::AddCashWithoutTween() {
    glm::vec3 place(curXPos, curYPos, curZPos);
    engine::GameObject& note = TakeNote();
    note.transform().SetLocalPosition(place);
    note.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    AdvanceCursor();
}

void CashGenerationSystem::AdvanceCursor() {
    curXPos += xOffset;
    // The x limit is inclusive and the z limit is not. With xOffset 1 and maxXVal 2 a row holds x
    // = 0, 1 and 2; with zOffset 1 and maxZVal 2 a layer holds rows z = 0 and 1, after which y
    // rises by yOffset.
    if (curXPos > maxXVal) {
        curXPos = 0;
        curZPos += zOffset;
        if (curZPos >= maxZVal) {
            curZPos = 0;
            curYPos += yOffset;
        }
    }
}

// Not the inverse of advancing: x and z clamp at 0 instead of wrapping to the previous row, so
// after a partial pickup the cursor may point at a place where a note still lies.
void CashGenerationSystem::MoveCursorBack() {
    // With xOffset 1 and maxXVal 2, three laid notes leave the cursor at x 0 of the second row,
    // and one pickup moves it to x 0 of the first row, not to x 2.
    curXPos -= xOffset;
    if (curXPos < 0) {
        curXPos = 0;
        curZPos -= zOffset;
        if (curZPos < 0) {
            curZPos = 0;
            curYPos = std::max(curYPos - yOffset, 0.0f);
        }
    }
}

// The pile must not be empty, since back() on an empty vector is undefined; GiveCashToPlayer tests
// for that first. The returned reference may be empty if the note's object is gone, and the cursor
// still moves back.
engine::Ref<engine::GameObject> CashGenerationSystem::GetLastCashItem() {
    engine::Ref<engine::GameObject> note = cashMade.back();
    cashMade.pop_back();
    MoveCursorBack();
    return note;
}

void CashGenerationSystem::OnTriggerEnter(engine::Collider& other) {
    PlayerMovement* player = other.gameObject().GetComponent<PlayerMovement>();
    if (!player) return;
    isPlayerTriggering = true;
    engine::Ref<engine::Transform> target =
        player->cashSpawnPos ? player->cashSpawnPos : engine::Ref<engine::Transform>(player->transform());
    StartRoutine("GiveCashToPlayer", GiveCashToPlayer(target));
}

void CashGenerationSystem::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().GetComponent<PlayerMovement>()) return;
    isPlayerTriggering = false;
    audioPlayed = false;
}

engine::Routine CashGenerationSystem::GiveCashToPlayer(engine::Ref<engine::Transform> player) {
    for (;;) {
        if (!isPlayerTriggering) {
            audioPlayed = false;
            co_return;
        }
        if (!cashMade.empty() && player) {
            if (!audioPlayed) {
                audioPlayed = true;
                if (audioManager) audioManager->PlaySound("AddCoins");
            }
            engine::Ref<engine::GameObject> note = GetLastCashItem();
            if (note) {
                auto& tweens = engine::Tweens::Of(scene());
                // A note may still be flying onto the pile. Its local flight would go on under
                // the new parent and throw the note to a spot beside the player.
                tweens.Kill(note->transform());
                note->transform().SetParent(player.Get(), true);
                engine::Ref<CashGenerationSystem> self(this);
                engine::Scene* s = &scene();
                ++notesInFlight;
                tweens.LocalJump(note->transform(), glm::vec3(0), jumpPower, 1, tweenDelay)
                    .SetEase(engine::Ease::Linear)
                    .OnComplete([self, note, s] {
                        if (note) engine::ObjectPool::Of(*s).Return(*note);
                        if (self) ++self->notesLanded;
                        // The note's worth is read when it lands: a profit upgrade bought
                        // meanwhile counts.
                        if (!self) return;
                        --self->notesInFlight;
                        if (!self->cashManager) {
                            self->SaveNotes();
                            return;
                        }
                        CashLedger::Of(*s).NoteCollected(self->cashPerPickUp);
                        self->cashManager->IncrementCash(self->cashPerPickUp);
                        self->SaveNotes();
                    });
            }
        }
        co_await engine::NextFrame();
    }
}

void CashGenerationSystem::Describe(ShopLook& look) const {
    if (cashMade.empty()) return;
    if (!look.fullestPile || cashMade.size() > look.fullestPileNotes) {
        look.fullestPile = &gameObject();
        look.fullestPileNotes = cashMade.size();
    }
}

}  // namespace game
