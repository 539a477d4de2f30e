#include "game/managers/offline_earnings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/field_rules.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/core/wall_clock.h"
#include "engine/pool/object_pool.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_group.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/extension_methods.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/audio_manager.h"
#include "game/managers/cash_manager.h"
#include "game/managers/workers_manager.h"
#include "game/profiles/counters/reception_profile.h"

namespace game {

namespace {

std::string ShareInRange(const float& value) {
    if (value >= 0.0f && value <= 1.0f) return {};
    return "must be 0..1, got " + std::to_string(value);
}

int32_t ToStored(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void OfflineEarnings::Describe(engine::TypeBuilder<OfflineEarnings>& t) {
    t.OnePerScene();
    t.Field("share", &OfflineEarnings::share, engine::NoFlags, &ShareInRange);
    t.Field("capMinutes", &OfflineEarnings::capMinutes, engine::NoFlags, &engine::Positive<float>);
    t.Field("sheet", &OfflineEarnings::sheet);
    t.Field("amountText", &OfflineEarnings::amountText);
    t.Field("notePrefab", &OfflineEarnings::notePrefab);
    t.Field("collector", &OfflineEarnings::collector);
    t.Field("noteJumpPower", &OfflineEarnings::noteJumpPower);
    t.Field("noteFlightSeconds", &OfflineEarnings::noteFlightSeconds);
    t.Operation("Collect", &OfflineEarnings::Collect);
}

int32_t OfflineEarnings::EarnedAway(int32_t rate, double minutes) const {
    if (rate <= 0 || !(minutes > 0)) return 0;
    const double paid =
        static_cast<double>(share) * rate * std::min(minutes, static_cast<double>(capMinutes));
    return ToStored(static_cast<int64_t>(std::floor(paid)));
}

int64_t OfflineEarnings::ClockSeconds() const {
    return engine::WallClock::Of(const_cast<engine::Scene&>(scene())).Now() - kLastSeenEpoch;
}

void OfflineEarnings::Start() {
    engine::Scene& s = scene();
    wallet = s.FindObjectOfType<CashManager>(true);
    workers = s.FindObjectOfType<WorkersManager>(true);
    for (ReceptionProfile* counter : s.FindObjectsOfType<ReceptionProfile>(true))
        counters.emplace_back(counter);
    helpCashMark = CashLedger::Of(s).PaidWithoutBakerTotal();

    engine::PrefsStore& prefs = s.Prefs();
    curRate = std::max(0, prefs.GetInt(PrefKeys::OfflineRate, 0));
    curPending = std::max(0, prefs.GetInt(PrefKeys::OfflinePending, 0));
    if (prefs.HasKey(PrefKeys::LastSeen)) lastSeen = prefs.GetInt(PrefKeys::LastSeen, 0);
    const int64_t now = ClockSeconds();
    if (lastSeen >= 0 && now > lastSeen) {
        const int64_t away = now - lastSeen;
        const int32_t earned =
            away < kMinAwaySeconds ? 0 : EarnedAway(curRate, static_cast<double>(away) / 60.0);
        // However often the time away is counted (a copied save, a kill before Collect), what
        // waits is never more than the cap pays.
        const int32_t most = EarnedAway(curRate, static_cast<double>(capMinutes));
        const int32_t pending =
            std::max(curPending, static_cast<int32_t>(std::min<int64_t>(int64_t{curPending} + earned, most)));
        if (pending != curPending) {
            curPending = pending;
            prefs.SetInt(PrefKeys::OfflinePending, curPending);
        }
        KeepLastSeen(now);
    } else if (lastSeen < 0 && HelpHired()) {
        KeepLastSeen(now);
    }
    if (lastSeen >= 0 && now < lastSeen)
        engine::Log::Info("the clock reads before the game was last seen; nothing is paid for time away");
    if (curPending > 0) ShowSheet();
}

bool OfflineEarnings::HelpHired() const {
    if (const WorkersManager* w = workers.Get(); w && w->WorkerCount() > 0) return true;
    for (const engine::Ref<ReceptionProfile>& ref : counters)
        if (const ReceptionProfile* counter = ref.Get(); counter && counter->hasAHelper) return true;
    return false;
}

void OfflineEarnings::KeepLastSeen(int64_t seconds) {
    // Only forward, and only what a 32-bit count holds.
    if (seconds <= lastSeen || seconds < 0 || seconds > std::numeric_limits<int32_t>::max()) return;
    lastSeen = seconds;
    scene().Prefs().SetInt(PrefKeys::LastSeen, static_cast<int32_t>(seconds));
}

void OfflineEarnings::Update() {
    const int64_t paid = CashLedger::Of(scene()).PaidWithoutBakerTotal();
    const int64_t earned = paid - helpCashMark;
    helpCashMark = paid;
    if (!HelpHired()) return;
    helpSeconds += FrameTime().unscaledDeltaTime;
    helpCash += earned;
    KeepLastSeen(ClockSeconds());
    const double minutes = helpSeconds / 60.0;
    if (minutes < kMinRateMinutes) return;
    const int32_t rate = ToStored(static_cast<int64_t>(std::floor(static_cast<double>(helpCash) / minutes)));
    if (rate == curRate) return;
    curRate = rate;
    scene().Prefs().SetInt(PrefKeys::OfflineRate, curRate);
}

void OfflineEarnings::StillSeen() {
    if (HelpHired()) KeepLastSeen(ClockSeconds());
}

void OfflineEarnings::ShowSheet() {
    if (amountText) amountText->SetText("While you were away: " + CashManager::FormatCash(curPending));
    if (sheet) ExtensionMethods::ShowCanvas(*sheet);
}

void OfflineEarnings::Collect() {
    if (sheet) ExtensionMethods::HideCanvas(*sheet);
    if (curPending <= 0 || collecting) return;
    if (!notePrefab || !collector) {
        Credit(curPending);
        return;
    }
    collecting = true;
    if (AudioManager* audio = AudioManager::Instance(scene())) audio->PlaySound("AddCoins");
    StartRoutine("FlyToWallet", FlyToWallet(curPending));
}

void OfflineEarnings::Credit(int32_t amount) {
    amount = std::min(amount, curPending);
    if (amount <= 0) return;
    curPending -= amount;
    scene().Prefs().SetInt(PrefKeys::OfflinePending, curPending);
    CashLedger::Of(scene()).AwayCollected(amount);
    if (CashManager* purse = wallet.Get()) purse->IncrementCash(amount);
}

engine::Routine OfflineEarnings::FlyToWallet(int32_t amount) {
    const int32_t notes = std::clamp(amount, 1, kMostNotes);
    engine::Scene& s = scene();
    auto& pool = engine::ObjectPool::Of(s);
    auto& tweens = engine::Tweens::Of(s);
    // The pile, laid at once in front of the player: a short tower of notes.
    std::vector<engine::Ref<engine::GameObject>> pile;
    pile.reserve(static_cast<size_t>(notes));
    const engine::Transform& at = *collector;
    const glm::vec3 front = at.Position() + at.Rotation() * glm::vec3(0, 0, 1.2f);
    for (int32_t i = 0; i < notes; ++i) {
        const glm::vec3 place = front + glm::vec3(0, 0.05f * static_cast<float>(i), 0);
        pile.emplace_back(pool.Take(notePrefab, place, glm::quat(1, 0, 0, 0)));
    }
    // Each note carries an even share; the first ones one dollar more, so the shares add up.
    const int32_t each = amount / notes;
    int32_t extra = amount % notes;
    engine::Ref<OfflineEarnings> self(this);
    for (auto it = pile.rbegin(); it != pile.rend(); ++it) {
        engine::Transform* to = collector.Get();
        engine::Ref<engine::GameObject> note = *it;
        const int32_t worth = each + (extra > 0 ? 1 : 0);
        if (extra > 0) --extra;
        if (!note) continue;
        if (!to) {
            // The player is gone: what is left is credited as it stands.
            pool.Return(*note);
            Credit(worth);
            continue;
        }
        note->transform().SetParent(to, true);
        ++notesFlying;
        tweens.LocalJump(note->transform(), glm::vec3(0), noteJumpPower, 1, noteFlightSeconds)
            .SetEase(engine::Ease::Linear)
            .OnComplete([self, note, worth, shop = &s] {
                if (note) engine::ObjectPool::Of(*shop).Return(*note);
                if (!self) return;
                --self->notesFlying;
                self->Credit(worth);
            });
        co_await engine::NextFrame();
    }
    collecting = false;
}

}  // namespace game
