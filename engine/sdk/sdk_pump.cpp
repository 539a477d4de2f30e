/*
 * Ticks one SDK interface per frame, taken from App() at construction, so a later
 * PublisherSdk::Use leaves it unchanged.
 */
#include "engine/sdk/sdk_pump.h"

#include "engine/core/scene.h"
#include "engine/sdk/publisher_sdk.h"

namespace engine {

SdkPump::SdkPump(Scene& scene) : SceneSystem(scene), target(&PublisherSdk::App()) {}

SdkPump& SdkPump::Of(Scene& scene) {
    return scene.System<SdkPump>();
}

void SdkPump::BeforeUpdate(float) {
    target->Tick();
}

}  // namespace engine
