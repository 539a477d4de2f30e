#pragma once
// What the windowed loop needs of the machine it runs on: a window to read events from and draw
// into, a sound output, and a clock. WindowPlatform (engine/render) is the real one over SDL and
// OpenGL; NullPlatform is its twin without any of them, so the same loop runs in tests.
#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class Scene;
class UiPass;
struct WindowEvent;

// Something drawn with the UI pass over the scene and its UI model (the game's menus).
class UiOverlay {
public:
    virtual ~UiOverlay() = default;
    // Before the scene's UI: the overlay's rectangles that world labels must keep off.
    virtual void KeepWorldClear(UiPass&, glm::vec2 /*windowSize*/) {}
    virtual void DrawOverlay(UiPass& ui, glm::vec2 windowSize) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Window: the next pending event (false when none), sizes, and the frame.
    virtual bool PollEvent(WindowEvent& event) = 0;
    virtual glm::ivec2 WindowSize() const = 0;    // points
    virtual glm::ivec2 DrawableSize() const = 0;  // pixels
    virtual float PixelScale() const = 0;         // drawable pixels per point
    // Drawable pixels at the edges the UI keeps out of (left, top, right, bottom): a phone's
    // notch and home bar. None on the desktop.
    virtual glm::vec4 SafeAreaInsets() const { return glm::vec4(0.0f); }
    virtual bool Fullscreen() const = 0;
    // Draws the scene, its UI model, then `overlay` (may be null) into the frame.
    virtual void Draw(Scene& scene, float deltaTime, UiOverlay* overlay) = 0;
    // Writes the frame drawn so far as a PNG; false (the reason logged) when it could not.
    virtual bool Screenshot(const std::filesystem::path& path) = 0;
    virtual void Present() = 0;

    // Audio: puts the scene's sound on the output; a machine without one stays silent.
    virtual void InstallAudio(Scene& scene) = 0;
    // Haptics: puts the scene's pulses on what the machine can feel them with (a gamepad's
    // rumble); without one they are only counted.
    virtual void InstallHaptics(Scene& /*scene*/) {}

    // Clock: seconds from a fixed start.
    virtual double Now() = 0;
    virtual void SleepUntil(double time) = 0;
};

}  // namespace engine
