#include "engine/app/engine_loop.h"

#include <cmath>

#include "engine/core/scene.h"
#include "engine/store/prefs_store.h"

namespace engine {

long EngineLoop::RunFrames(Scene& scene, long frames, float frameTime, const std::atomic<bool>* stop,
                           const AfterFrame& afterFrame) {
    long run = 0;
    while (run < frames) {
        if (stop != nullptr && stop->load()) break;
        // Step: one frame of the scene.
        scene.Frame(frameTime);
        // End: the frame is whole.
        EndFrame(scene);
        ++run;
        if (afterFrame) afterFrame(run);
    }
    return run;
}

long EngineLoop::RunSeconds(Scene& scene, double seconds, float frameTime, const std::atomic<bool>* stop,
                            const AfterFrame& afterFrame) {
    return RunFrames(scene, FramesIn(seconds, frameTime), frameTime, stop, afterFrame);
}

long EngineLoop::FramesIn(double seconds, float frameTime) {
    if (!(seconds > 0) || !(frameTime > 0)) return 0;
    return static_cast<long>(std::llround(seconds / frameTime));
}

void EngineLoop::EndFrame(Scene& scene) {
    // The store commits only whole frames: a kill never keeps half of one.
    if (PrefsStore* store = scene.PrefsIfAny()) store->EndFrame();
}

}  // namespace engine
