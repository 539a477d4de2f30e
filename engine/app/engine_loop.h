#pragma once
// The headless loop: a fixed frame time, so the same seed and the same inputs give the same run.
// Each frame has two phases:
//
//   1. Step     the scene runs one frame (its own order is in engine/core/scene.h)
//   2. End      EndFrame: whatever must see a frame whole, once every phase before it is done
//
// The windowed loop (windowed_loop.h) ends its frames with the same EndFrame.
#include <atomic>
#include <functional>

#include "engine/core/scene.h"

namespace engine {

class EngineLoop {
public:
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

    // Called after each frame's end with the frames run so far (a run's time series watches it).
    using AfterFrame = std::function<void(long framesRun)>;

    // Runs `frames` frames of `frameTime` seconds each, fewer when `stop` turns true; returns the
    // frames run.
    static long RunFrames(Scene& scene, long frames, float frameTime = kDefaultFrameTime,
                          const std::atomic<bool>* stop = nullptr, const AfterFrame& afterFrame = {});
    // Runs whole frames until `seconds` of simulated time have passed; returns the frames run.
    static long RunSeconds(Scene& scene, double seconds, float frameTime = kDefaultFrameTime,
                           const std::atomic<bool>* stop = nullptr, const AfterFrame& afterFrame = {});
    // The frames of `seconds`, counted up front: summing frame times drifts by a frame over long
    // runs.
    static long FramesIn(double seconds, float frameTime = kDefaultFrameTime);

    // The last phase of every frame of both loops, after the scene's frame and (windowed) after
    // drawing and the game's answers to what was drawn.
    static void EndFrame(Scene& scene);
};

}  // namespace engine
