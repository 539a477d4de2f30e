#pragma once
// Ticks the publisher SDK once a frame, before Update, so its ready listeners and callbacks run
// on the main thread at a fixed point of the frame. A scene that starts the SDK attaches it:
// `engine::SdkPump::Of(scene)`. It ticks PublisherSdk::App() unless told another interface.
#include "engine/core/scene_system.h"

namespace engine {

class Scene;
class SdkApp;

class SdkPump : public SceneSystem {
public:
    // Its place in the frame (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::BeforeUpdate, 100};
    explicit SdkPump(Scene& scene);

    static SdkPump& Of(Scene& scene);

    // The interface to tick; it must outlive the scene.
    void SetApp(SdkApp& app) { target = &app; }

    void BeforeUpdate(float dt) override;

private:
    SdkApp* target;
};

}  // namespace engine
