/*
 * Forwards the game's SDK calls to the SdkApp passed in, while Tick drives whichever one App()
 * picks.
 */
#include "engine/sdk/publisher_sdk.h"

namespace engine {

namespace {
SdkApp* chosenApp = nullptr;
}  // namespace

SdkApp& PublisherSdk::App() {
    if (chosenApp) return *chosenApp;
    // Built on the first call with no app chosen, which also fixes its default log path.
    static SdkApp app;
    return app;
}

void PublisherSdk::Use(SdkApp* app) {
    chosenApp = app;
}

void PublisherSdk::AddReadyListener(SdkApp& app, std::function<void()> listener) {
    app.AddReadyListener(std::move(listener));
}

void PublisherSdk::Initialize(SdkApp& app) {
    app.Initialize();
}

void PublisherSdk::NotifyLevelStart(SdkApp& app, int64_t level, std::function<void()> completion) {
    app.NotifyLevelStart(level, std::move(completion));
}

void PublisherSdk::Tick() {
    App().Tick();
}

}  // namespace engine
