#pragma once
// Frame timing of one scene. Routines, tweens and timers count simulated seconds, never frames.

namespace engine {

struct Time {
    float deltaTime = 0;          // scaled seconds of this frame (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;  // seconds of this frame, whatever the time scale
    double time = 0;              // scaled seconds since the scene started
    double unscaledTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    long frameCount = 0;
    int targetFrameRate = -1;  // -1: no cap; the window loop honours it
};

}  // namespace engine
