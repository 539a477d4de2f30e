/*
 * Walks the scene's UI tree on each call, turns enabled fill images, labels and the pressed button
 * into UiPass calls, then draws the dragged stick after them. Rects, font sizes and projected
 * points start in screen pixels and are multiplied by one factor, toPoints, on their way to the
 * pass. World-space items also go through Project, which needs a camera: without one they are left
 * out while screen-space items still draw. The camera and the stick are kept between calls and
 * looked up again when the kept one no longer serves.
 */
#include "engine/render/scene_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/virtual_stick.h"
#include "engine/render/ui_pass.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_tree.h"

namespace engine {
namespace {

FillMethod MethodOf(FillShape shape) {
    switch (shape) {
        case FillShape::Horizontal:
            return FillMethod::Horizontal;
        case FillShape::Vertical:
            return FillMethod::Vertical;
        case FillShape::Radial:
            return FillMethod::Radial;
    }
    // Reached by a value that matches no case above; without it the function would end with no
    // return value.
    return FillMethod::Horizontal;
}

// Where a world point lands on screen (pixels) and how many pixels a world unit spans there;
// false behind the camera.
bool Project(const Camera& camera, const Screen& screen, glm::vec3 world, glm::vec2& at,
             float& pixelsPerUnit) {
    const glm::vec3 viewport = camera.WorldToViewportPoint(world);
    // The negated comparison also rejects a NaN depth, which a plain test for being too near would
    // let through.
    if (!(viewport.z > camera.near)) return false;
    at = screen.ViewportToScreen(viewport);
    // A screen 1080 pixels high that shows 9 world units at this depth gives 120 pixels per unit.
    pixelsPerUnit = screen.Size().y / camera.ViewHeightAt(viewport.z);
    // Both outputs are already written when this fails, so callers may use them only after a true
    // result.
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(pixelsPerUnit);
}

void DrawLabel(UiPass& ui, const Label& label, glm::vec2 at, float size, Anchor anchor) {
    TextStyle style;
    style.size = size;
    style.colour = label.colour;
    style.anchor = anchor;
    ui.Text(label.text, at, style);
}

}  // namespace

void SceneUi::Draw(Scene& scene, UiPass& ui, float pixelScale) {
    // At a pixelScale of 2 the factor is 0.5, so a rect 100 pixels wide is drawn 50 points wide. A
    // zero or negative scale counts as 1.
    const float toPoints = pixelScale > 0.0f ? 1.0f / pixelScale : 1.0f;
    const Screen& screen = Screen::Of(scene);
    const Button* pressed = EventSystem::Of(scene).Pressed();
    Camera* camera = curCamera.Get();
    if (camera == nullptr || !camera->IsActiveAndEnabled()) {
        camera = Camera::Main(scene);
        curCamera = camera;
    }

    UiTree::Walk(scene, [&](const UiNode& node) {
        const GameObject& object = *node.object;
        const auto* fill = object.GetComponent<FillImage>();
        const auto* label = object.GetComponent<Label>();
        const auto* button = object.GetComponent<Button>();
        if (fill && !fill->IsEnabled()) fill = nullptr;
        if (label && !label->IsEnabled()) label = nullptr;
        // Leaving before PushOpacity keeps every push below matched by the PopOpacity at the end.
        if ((!fill && !label && !button) || node.alpha <= 0.0f) return;

        ui.PushOpacity(node.alpha);
        const UiRect rect{node.rect.min * toPoints, node.rect.size * toPoints};
        if (fill && !fill->worldSpace) {
            ui.Fill(rect, fill->FillAmount(), fill->backColour, fill->colour, MethodOf(fill->shape));
        } else if (fill && camera) {
            // Drawn facing the screen at the projected size of its world rect.
            glm::vec2 at;
            float perUnit;
            if (Project(*camera, screen, object.transform().Position(), at, perUnit)) {
                // For example, a world size of 1.5 by 0.2 at 120 pixels per unit and a factor of
                // 0.5 becomes 90 by 12 points. Half of that is taken off the projected point,
                // which is the centre.
                const glm::vec2 size = fill->worldSize * perUnit * toPoints;
                ui.Fill({at * toPoints - 0.5f * size, size}, fill->FillAmount(), fill->backColour,
                        fill->colour, MethodOf(fill->shape));
            }
        }
        // Drawn between the node's fill and its label, so the face darkens but the text on it does
        // not.
        if (button && button == pressed) ui.Panel(rect, {0.0f, 0.0f, 0.0f, 0.2f});
        if (label && !label->worldSpace) {
            const float size = label->fontSize * screen.Scale() * toPoints;
            const float middle = rect.position.y + 0.5f * rect.size.y;
            // The x handed over must suit the anchor: a rect at 10 that is 100 wide gives 10, 60
            // or 110.
            switch (label->alignment) {
                case TextAlignment::Left:
                    DrawLabel(ui, *label, {rect.position.x, middle}, size, Anchor::Left);
                    break;
                case TextAlignment::Centre:
                    DrawLabel(ui, *label, {rect.position.x + 0.5f * rect.size.x, middle}, size,
                              Anchor::Centre);
                    break;
                case TextAlignment::Right:
                    DrawLabel(ui, *label, {rect.position.x + rect.size.x, middle}, size, Anchor::Right);
                    break;
            }
        } else if (label && camera) {
            glm::vec2 at;
            float perUnit;
            if (Project(*camera, screen, object.transform().Position(), at, perUnit))
                DrawLabel(ui, *label, at * toPoints, label->fontSize * perUnit * toPoints, Anchor::Centre);
        }
        ui.PopOpacity();
    });

    VirtualStick* stick = curStick.Get();
    // An inactive stick is kept and just not drawn. While the scene has none, every call searches
    // again.
    if (stick == nullptr) {
        stick = scene.FindObjectOfType<VirtualStick>(true);
        curStick = stick;
    }
    if (stick && stick->IsActiveAndEnabled() && stick->IsDragging()) {
        const float radius = stick->RadiusPixels() * toPoints;
        const glm::vec2 base = stick->BasePosition() * toPoints;
        const glm::vec2 knob = stick->KnobPosition() * toPoints;
        // An amount of 0 and a fully transparent fill colour leave the faint back colour as the
        // base disc.
        ui.Fill({base - radius, glm::vec2(2.0f * radius)}, 0.0f, {1.0f, 1.0f, 1.0f, 0.3f},
                {1.0f, 1.0f, 1.0f, 0.0f}, FillMethod::Radial);
        // A base radius of 80 points gives a knob radius of 36.
        const float knobRadius = 0.45f * radius;
        ui.Fill({knob - knobRadius, glm::vec2(2.0f * knobRadius)}, 1.0f, {1.0f, 1.0f, 1.0f, 0.85f},
                {1.0f, 1.0f, 1.0f, 0.85f}, FillMethod::Radial);
    }
}

}  // namespace engine
