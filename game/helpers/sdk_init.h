#pragma once
// Starts the publisher SDK when the scene is created and, once the SDK says it is ready, reports
// that level 0 has started. That is the game's only report; nothing waits for the SDK, so the
// game plays the same whether or not it ever becomes ready.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace game {

class SdkInit : public engine::Component {
public:
    void Awake() override;

    static void Describe(engine::TypeBuilder<SdkInit>& t);

private:
    void OnSdkReady();
};

}  // namespace game
