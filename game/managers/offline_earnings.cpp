#include "game/managers/offline_earnings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/field_rules.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/core/wall_clock.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_group.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/extension_methods.h"
#include "game/helpers/pref_keys.h"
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
    if (curPending <= 0) return;
    const int32_t amount = curPending;
    curPending = 0;
    scene().Prefs().SetInt(PrefKeys::OfflinePending, 0);
    CashLedger::Of(scene()).AwayCollected(amount);
    if (CashManager* purse = wallet.Get()) purse->IncrementCash(amount);
}

}  // namespace game
