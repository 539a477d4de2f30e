#include "app/progress_report.h"

#include "engine/core/enum_names.h"
#include "game/helpers/shop_record.h"

namespace app {

void AddProgressFields(nlohmann::json& report, engine::Scene& scene) {
    const game::ShopRecord& shop = game::ShopRecord::Of(scene);
    nlohmann::json& unlocked = report["unlocked"];
    unlocked = nlohmann::json::array();
    for (const game::ShopRecord::Built& zone : shop.Unlocked())
        unlocked.push_back({{"type", engine::EnumToString(zone.type)}, {"id", zone.id}});

    nlohmann::json& upgrades = report["upgrades"];
    upgrades["rows"] = nlohmann::json::object();
    upgrades["zones"] = nlohmann::json::object();
    for (const auto& [type, level] : shop.RowLevels()) upgrades["rows"][engine::EnumToString(type)] = level;
    for (const auto& [stem, count] : shop.ZoneUpgrades()) upgrades["zones"][stem] = count;
}

}  // namespace app
