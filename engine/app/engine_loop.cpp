#include "engine/app/engine_loop.h"

#include <cmath>

#include "engine/core/scene.h"
#include "engine/store/prefs_store.h"

namespace engine {

void EngineLoop::RunFrames(Scene& scene, long frames, float frameTime) {
    for (long i = 0; i < frames; ++i) {
        scene.Frame(frameTime);
        if (PrefsStore* store = scene.PrefsIfAny()) store->EndFrame();
    }
}

long EngineLoop::RunSeconds(Scene& scene, double seconds, float frameTime) {
    if (!(seconds > 0) || !(frameTime > 0)) return 0;
    // Count frames up front: summing frame times would drift by a frame over long runs.
    long frames = static_cast<long>(std::llround(seconds / frameTime));
    RunFrames(scene, frames, frameTime);
    return frames;
}

}  // namespace engine
