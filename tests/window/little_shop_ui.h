#pragma once
// The little shop's screen: the cash counter, a machine's progress ring, an unlock zone's price
// and fill projected from the world, and an upgrade button.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/mesh/draw_list.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window.h"

namespace fixtures {

// World point to window points; behind the camera gives false.
inline bool ToScreen(const engine::DrawList& list, glm::vec3 world, glm::ivec2 windowSize, glm::vec2& out) {
    const glm::vec4 clip = list.projection * list.view * glm::vec4(world, 1.0f);
    if (clip.w <= 0.0f) return false;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    out = {(ndc.x * 0.5f + 0.5f) * static_cast<float>(windowSize.x),
           (0.5f - ndc.y * 0.5f) * static_cast<float>(windowSize.y)};
    return true;
}

inline void DrawLittleShopUi(engine::UiPass& ui, const engine::DrawList& list, glm::ivec2 windowSize) {
    using engine::Anchor;
    using engine::TextStyle;
    const float width = static_cast<float>(windowSize.x);

    // Cash counter, top centre.
    ui.Panel({{width * 0.5f - 110.0f, 18.0f}, {220.0f, 64.0f}}, {0.18f, 0.12f, 0.08f, 0.55f}, 32.0f);
    ui.Panel({{width * 0.5f - 96.0f, 34.0f}, {52.0f, 32.0f}}, {0.36f, 0.74f, 0.33f, 1.0f}, 6.0f);
    ui.Text("1,250", {width * 0.5f + 30.0f, 50.0f},
            TextStyle{36.0f, {1.0f, 1.0f, 1.0f, 1.0f}, Anchor::Centre, true});

    glm::vec2 at;
    if (ToScreen(list, {-4.2f, 2.6f, -4.8f}, windowSize, at)) {
        ui.Fill({at - glm::vec2(26.0f), glm::vec2(52.0f)}, 0.65f, {0.2f, 0.12f, 0.08f, 0.6f},
                {1.0f, 0.82f, 0.3f, 1.0f}, engine::FillMethod::Radial);
    }
    if (ToScreen(list, {4.4f, 0.6f, 3.6f}, windowSize, at)) {
        ui.Text("$200", at, TextStyle{34.0f, {1.0f, 1.0f, 1.0f, 1.0f}, Anchor::Bottom, true});
        ui.Fill({at + glm::vec2(-60.0f, 6.0f), {120.0f, 18.0f}}, 0.4f, {0.2f, 0.12f, 0.08f, 0.55f},
                {0.45f, 0.85f, 0.35f, 1.0f});
    }

    // A bottom button over a faded panel group.
    ui.PushOpacity(0.9f);
    ui.Button("upgrade",
              {{width * 0.5f - 120.0f, static_cast<float>(windowSize.y) - 110.0f}, {240.0f, 76.0f}},
              "UPGRADE", {0.98f, 0.62f, 0.18f, 1.0f}, 32.0f);
    ui.PopOpacity();
}

}  // namespace fixtures
