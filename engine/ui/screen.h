#pragma once
// The screen the UI is laid out on. UI space is in pixels from the top left, y down, the way
// windows and touch screens report pointers. Layouts are authored in reference pixels for a
// 540 x 960 portrait screen; Scale() turns them into real pixels.
#include <glm/glm.hpp>

#include "engine/core/scene_system.h"

namespace engine {

class Scene;

// A rectangle in screen pixels.
struct ScreenRect {
    glm::vec2 min{0};
    glm::vec2 size{0};

    glm::vec2 Max() const { return min + size; }
    glm::vec2 Centre() const { return min + size * 0.5f; }
    // Left and top edges inside, right and bottom edges outside, so touching rects never share
    // a point.
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
};

class Screen : public SceneSystem {
public:
    // No frame hook (see scene.h).
    static constexpr SystemOrder kOrder{SystemPhase::None, 0};
    static constexpr glm::vec2 kReferenceSize{540.0f, 960.0f};
    // A 390-point-wide phone fits the reference width at 0.72.
    static constexpr float kMinPointsPerReference = 0.72f;

    explicit Screen(Scene& scene) : SceneSystem(scene) {}
    static Screen& Of(Scene& scene);

    // The app calls this with the window's drawable size. It also resets the scale to the one
    // that fits the reference screen inside this one (inside its safe area).
    void SetSize(glm::vec2 pixels);
    // Drawable pixels per window point (per CSS pixel on the web). Once set, the scale never
    // goes below kMinPointsPerReference points a reference pixel, so the smallest text and
    // buttons of a layout keep their size in points on a short window; 0 unsets it.
    void SetPixelDensity(float pixelsPerPoint);
    // Pixels at the edges the UI keeps out of (a notch, rounded corners, a home bar): left,
    // top, right, bottom. The platform sets them; zero on the desktop. Layouts are placed in
    // SafeRect and the scale fits the reference screen into it.
    void SetSafeArea(glm::vec4 insets);
    // Reference pixels to real pixels, for an app that wants another fit.
    void SetScale(float scale);

    glm::vec2 Size() const { return size; }
    float Scale() const { return scale; }
    ScreenRect Rect() const { return {glm::vec2(0), size}; }
    ScreenRect SafeRect() const;
    glm::vec4 SafeArea() const { return safeArea; }
    float PixelDensity() const { return pixelDensity; }
    // A camera viewport point (0..1, y up) to screen pixels (y down); depth is dropped.
    glm::vec2 ViewportToScreen(const glm::vec3& viewport) const;

private:
    void Refit();

    glm::vec2 size = kReferenceSize;
    float scale = 1.0f;
    float pixelDensity = 0.0f;
    glm::vec4 safeArea{0.0f};
};

}  // namespace engine
