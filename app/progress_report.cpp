#include "app/progress_report.h"

#include <algorithm>
#include <vector>

#include "engine/core/enum_names.h"
#include "engine/core/scene.h"
#include "game/managers/cash_manager.h"
#include "game/managers/shop_events.h"
#include "game/profiles/item_upgrade_profile.h"
#include "game/profiles/unlock_profile.h"
#include "game/systems/counter_upgrade_base.h"

namespace app {

SpendCounter::SpendCounter(engine::Scene& scene) {
    Track(scene);
}

SpendCounter::~SpendCounter() {
    Leave();
}

void SpendCounter::Track(engine::Scene& followed) {
    Leave();
    scene = &followed;
    events = &game::ShopEvents::Of(followed);
    alive = events->Lifetime();
    events->OnCashUpdated.Subscribe(this, &SpendCounter::OnCashUpdated);
    wallet = game::CashManager::Instance(followed);
    if (wallet) lastTotal = wallet->totalCash;
}

void SpendCounter::Leave() {
    // A scene that has gone took its events, and this counter's place in them, with it.
    if (events && !alive.expired()) events->OnCashUpdated.Unsubscribe(this, &SpendCounter::OnCashUpdated);
    events = nullptr;
    scene = nullptr;
}

void SpendCounter::OnCashUpdated() {
    // Called only by the followed scene's events, which live no longer than that scene.
    game::CashManager* current = game::CashManager::Instance(*scene);
    if (!current) return;
    if (current == wallet.Get() && current->totalCash < lastTotal)
        spent += int64_t{lastTotal} - current->totalCash;
    wallet = current;
    lastTotal = current->totalCash;
}

void AddProgressFields(nlohmann::json& report, engine::Scene& scene) {
    std::vector<game::UnlockProfile*> built;
    for (game::UnlockProfile* zone : scene.FindObjectsOfType<game::UnlockProfile>(true))
        if (zone->isUnlocked) built.push_back(zone);
    std::stable_sort(built.begin(), built.end(),
                     [](const game::UnlockProfile* a, const game::UnlockProfile* b) {
                         return a->unlockOrder < b->unlockOrder;
                     });
    nlohmann::json& unlocked = report["unlocked"];
    unlocked = nlohmann::json::array();
    for (const game::UnlockProfile* zone : built)
        unlocked.push_back({{"type", engine::EnumToString(zone->type)}, {"id", zone->prefsId}});

    nlohmann::json& upgrades = report["upgrades"];
    upgrades["rows"] = nlohmann::json::object();
    upgrades["zones"] = nlohmann::json::object();
    for (const game::ItemUpgradeProfile* row : scene.FindObjectsOfType<game::ItemUpgradeProfile>(true))
        upgrades["rows"][engine::EnumToString(row->upgradeType)] = row->level;
    for (const game::CounterUpgradeBase* zone : scene.FindObjectsOfType<game::CounterUpgradeBase>(true))
        // A zone that never woke (under an object never shown) has no key stem yet.
        if (!zone->PrefString().empty()) upgrades["zones"][zone->PrefString()] = zone->upgradeCount;
}

}  // namespace app
