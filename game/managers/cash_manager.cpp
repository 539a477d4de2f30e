#include "game/managers/cash_manager.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_builder.h"
#include "engine/store/prefs_store.h"
#include "engine/ui/label.h"
#include "game/helpers/cash_ledger.h"
#include "game/helpers/pref_keys.h"
#include "game/managers/events_manager.h"

namespace game {

namespace {
// Totals are 32-bit; a sum past the range would be undefined behaviour, so it saturates.
int32_t Saturate(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The total in units of `divisor`, rounded to two decimals with ties to even, printed in the
// shortest form that reads back as the same single-precision number.
std::string Scaled(int32_t total, float divisor) {
    float quotient = static_cast<float>(total) / divisor;
    // The rounding is done on the widened value: 12.345f is a hair above 12.345 and rounds up.
    double rounded = std::nearbyint(static_cast<double>(quotient) * 100.0) / 100.0;
    float value = static_cast<float>(rounded);
    char buffer[32];
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
#else
    // libc++ 13 (the web build) cannot print floats with to_chars: the fewest digits that read
    // back as the same float, as to_chars would choose for the amounts shown.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
#endif
}
}  // namespace

void CashManager::Describe(engine::TypeBuilder<CashManager>& t) {
    t.OnePerScene();
    t.Field("totalCash", &CashManager::totalCash);
    t.Field("startingCash", &CashManager::startingCash);
    t.Field("cashText", &CashManager::cashText);
}

void CashManager::Awake() {
    Instance = this;
    engine::PrefsStore& prefs = scene().Prefs();
    if (prefs.HasKey(PrefKeys::TotalCash)) {
        totalCash = prefs.GetInt(PrefKeys::TotalCash, totalCash);
        // Play never takes the total below 0: the save was edited or damaged. The total is kept,
        // as the progress beside it was saved with it; spending waits until it is above 0 again.
        if (totalCash < 0)
            engine::Log::Warning("save key " + engine::QuotedKey(PrefKeys::TotalCash) + " holds " +
                                 std::to_string(totalCash) + ", below 0; playing on with it");
    } else {
        prefs.SetInt(PrefKeys::TotalCash, totalCash);
    }
    if (prefs.GetInt(PrefKeys::Added, 0) == 0) {
        totalCash = Saturate(static_cast<int64_t>(totalCash) + startingCash);
        prefs.SetInt(PrefKeys::Added, 1);
    }
    CashLedger::Of(scene()).WalletOpened(totalCash);
    CheckForFloatingErrorForCurCash();
}

void CashManager::IncrementCash(int32_t amount) {
    totalCash = Saturate(static_cast<int64_t>(totalCash) + amount);
    CheckForFloatingErrorForCurCash();
    EventsManager::CashUpdated();
    SaveTotal();
}

void CashManager::DecrementCashAmount(int32_t amount) {
    int64_t left = static_cast<int64_t>(totalCash) - amount;
    totalCash = left < 0 ? 0 : Saturate(left);
    CheckForFloatingErrorForCurCash();
    EventsManager::CashUpdated();
    SaveTotal();
}

std::string CashManager::FormatCash(int32_t amount) {
    std::string text = "$";
    if (amount >= 1000000)
        text.append(Scaled(amount, 1000000.0f)).push_back('M');
    else if (amount >= 1000)
        text.append(Scaled(amount, 1000.0f)).push_back('k');
    else
        text.append(std::to_string(amount));
    return text;
}

void CashManager::CheckForFloatingErrorForCurCash() {
    if (cashText) cashText->SetText(FormatCash(totalCash));
    SaveTotal();
}

void CashManager::SaveTotal() {
    scene().Prefs().SetInt(PrefKeys::TotalCash, totalCash);
}

}  // namespace game
