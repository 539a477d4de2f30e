#pragma once
// The platform without a machine: events are queued by hand, nothing is drawn or heard, and the
// clock moves only when slept on or when a frame is presented (by `frameCost`). It records what
// the loop asked of it, so tests drive the windowed loop headless.
#include <deque>
#include <filesystem>
#include <vector>

#include "engine/app/platform.h"
#include "engine/input/window_event.h"

namespace engine {

class NullPlatform : public Platform {
public:
    void Push(const WindowEvent& event) { events.push_back(event); }

    bool PollEvent(WindowEvent& event) override;
    glm::ivec2 WindowSize() const override { return windowSize; }
    glm::ivec2 DrawableSize() const override { return windowSize * 2; }
    float PixelScale() const override { return 2.0f; }
    bool Fullscreen() const override { return fullscreen; }
    void Draw(Scene& scene, float deltaTime, UiOverlay* overlay) override;
    bool Screenshot(const std::filesystem::path& path) override;
    void Present() override;
    void InstallAudio(Scene& scene) override;
    double Now() override { return now; }
    void SleepUntil(double time) override;

    glm::ivec2 windowSize{540, 960};
    bool fullscreen = false;
    double now = 0;
    double frameCost = 1.0 / 60.0;  // clock time a presented frame takes
    bool screenshotWorks = true;

    long draws = 0;
    long presents = 0;
    long audioInstalls = 0;
    std::vector<float> drawnDeltaTimes;
    std::vector<double> sleeps;  // the times slept until
    std::vector<std::filesystem::path> screenshots;

private:
    std::deque<WindowEvent> events;
};

}  // namespace engine
