#pragma once
// The player's wallet: one whole-number total shown in a screen label and kept under
// "TotalCash". Every change refreshes the label, saves the total and raises OnCashUpdated.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/ref.h"

namespace engine {
class Label;
}

namespace game {

class CashManager : public engine::Component {
public:
    // The scene's wallet, published when it wakes; nullptr when the scene has none.
    static CashManager* Instance(const engine::Scene& scene);

    int32_t totalCash = 0;
    int32_t startingCash = 0;
    engine::Ref<engine::Label> cashText;

    void Awake() override;

    void IncrementCash(int32_t amount);
    void DecrementCashAmount(int32_t amount);
    int32_t GetTotalCash() const { return totalCash; }

    // The k/M money text, shared with the upgrade rows' price labels: "$999", "$1.5k", "$1.23M".
    static std::string FormatCash(int32_t amount);

    static void Describe(engine::TypeBuilder<CashManager>& t);

private:
    void CheckForFloatingErrorForCurCash();
    void SaveTotal();
};

}  // namespace game
