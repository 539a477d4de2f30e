#include "game/helpers/sdk_init.h"

#include "engine/core/ref.h"
#include "engine/core/type_builder.h"
#include "engine/sdk/publisher_sdk.h"
#include "engine/sdk/sdk_pump.h"

namespace game {

void SdkInit::Describe(engine::TypeBuilder<SdkInit>&) {}

void SdkInit::Awake() {
    // The stand-in answers on its ticks, once a frame.
    engine::SdkPump::Of(scene());
    // The listener first, so a ready signal that comes at once is not missed. It may come after
    // this component has gone: the handle then reads empty.
    engine::Ref<SdkInit> self(this);
    engine::PublisherSdk::AddReadyListener(engine::PublisherSdk::App(), [self] {
        if (SdkInit* init = self.Get()) init->OnSdkReady();
    });
    engine::PublisherSdk::Initialize(engine::PublisherSdk::App());
}

void SdkInit::OnSdkReady() {
    engine::PublisherSdk::NotifyLevelStart(engine::PublisherSdk::App(), 0, {});
}

}  // namespace game
