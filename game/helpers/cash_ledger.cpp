#include "game/helpers/cash_ledger.h"

#include "engine/core/scene.h"

namespace game {

CashLedger& CashLedger::Of(engine::Scene& scene) {
    return scene.System<CashLedger>();
}

}  // namespace game
