#pragma once
// The progression part of the run report: what the wallet paid out during the run, which zones
// are built in the order they were paid, and how far every upgrade has gone.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/ref.h"

namespace engine {
class Scene;
}
namespace game {
class CashManager;
class ShopEvents;
}  // namespace game

namespace app {

// Sums every fall of the wallet's total in the scene it follows (zones and upgrade rows are the
// only spenders). A new wallet, after a progress reset, is taken as it comes, not as a fall.
class SpendCounter {
public:
    SpendCounter() = default;
    explicit SpendCounter(engine::Scene& scene);
    ~SpendCounter();
    SpendCounter(const SpendCounter&) = delete;
    SpendCounter& operator=(const SpendCounter&) = delete;

    int64_t Spent() const { return spent; }
    // Follows the wallet of `scene` from now on (one loaded after this counter was made), and no
    // longer the scene before.
    void Track(engine::Scene& scene);

private:
    void Leave();
    void OnCashUpdated();

    engine::Scene* scene = nullptr;      // only while `alive` has not expired
    game::ShopEvents* events = nullptr;  // likewise
    std::weak_ptr<const void> alive;
    engine::Ref<game::CashManager> wallet;
    int32_t lastTotal = 0;
    int64_t spent = 0;
};

// Adds unlocked ([{type, id}] of the built zones, in the order they were paid; zones paid
// before the order was kept come first, in scene order) and upgrades ({rows: level by row
// type, zones: upgrades bought by zone key stem}).
void AddProgressFields(nlohmann::json& report, engine::Scene& scene);

}  // namespace app
