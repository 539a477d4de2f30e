#pragma once
// Drives a scene. Headless runs use a fixed frame time, so the same seed and the same inputs
// give the same run; the window loop lives with the renderer.
#include "engine/core/scene.h"

namespace engine {

class EngineLoop {
public:
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

    // Runs `frames` frames of `frameTime` seconds each.
    static void RunFrames(Scene& scene, long frames, float frameTime = kDefaultFrameTime);
    // Runs whole frames until `seconds` of simulated time have passed; returns the frames run.
    static long RunSeconds(Scene& scene, double seconds, float frameTime = kDefaultFrameTime);
};

}  // namespace engine
