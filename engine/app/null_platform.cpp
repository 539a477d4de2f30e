/*
 * Hands out queued events in order, logs the loop's calls in counters and lists, and moves a
 * simulated clock instead of waiting.
 */
#include "engine/app/null_platform.h"

#include <algorithm>

namespace engine {

bool NullPlatform::PollEvent(WindowEvent& event) {
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
}

void NullPlatform::Draw(Scene&, float deltaTime, UiOverlay*) {
    ++draws;
    drawnDeltaTimes.push_back(deltaTime);
}

bool NullPlatform::Screenshot(const std::filesystem::path& path) {
    screenshots.push_back(path);
    return screenshotWorks;
}

void NullPlatform::Present() {
    ++presents;
    now += frameCost;
}

void NullPlatform::InstallAudio(Scene&) {
    ++audioInstalls;
}

void NullPlatform::SleepUntil(double time) {
    sleeps.push_back(time);
    // A sleep never turns the clock back: at 2.0, sleeping until 1.5 leaves 2.0.
    now = std::max(now, time);
}

}  // namespace engine
