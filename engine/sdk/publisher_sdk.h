#pragma once
// The calls the game makes on the publisher SDK. Only these are fixed; see SdkApp for what the
// local stand-in does with them.
#include <cstdint>
#include <functional>

#include "engine/sdk/sdk_app.h"

namespace engine {

class PublisherSdk {
public:
    // The process's application interface.
    static SdkApp& App();
    // Makes App() return `app` from now on (tests, tools); nullptr goes back to the process's
    // own. `app` must outlive its use.
    static void Use(SdkApp* app);

    // `listener` runs once, on the tick that makes the SDK ready (on the next tick when it is
    // ready already). Add it before Initialize so an early ready is not missed.
    static void AddReadyListener(SdkApp& app, std::function<void()> listener);
    // Starts the SDK; takes no initialisation parameters. A second call is ignored.
    static void Initialize(SdkApp& app);
    // Reports that `level` has started; `completion` may be empty.
    static void NotifyLevelStart(SdkApp& app, int64_t level, std::function<void()> completion);

    // Ticks App(); SdkPump calls it once a frame.
    static void Tick();
};

}  // namespace engine
