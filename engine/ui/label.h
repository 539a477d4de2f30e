#pragma once
// A line of text. On screen it is laid out in its object's rect (RectLayout), aligned
// horizontally by `alignment` and centred vertically. In world space it stands at its object's
// world position and the renderer projects it through the main camera; CameraLook keeps such
// labels turned to the camera.
#include <glm/glm.hpp>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/type_builder.h"

namespace engine {

enum class TextAlignment { Left, Centre, Right };

template <>
struct EnumNames<TextAlignment> {
    static constexpr std::string_view names[] = {"Left", "Centre", "Right"};
};

class Label : public Component {
public:
    std::string text;
    // Line height: reference pixels on screen, world units in world space.
    float fontSize = 32.0f;
    glm::vec4 colour{1};
    TextAlignment alignment = TextAlignment::Centre;
    bool worldSpace = false;
    // In world space, never shorter than this many reference pixels, so a far zone's name and
    // price stay readable (0: none).
    float minHeight = 0.0f;
    // On screen, text wider than its rect is drawn smaller to fit it (a wallet's "$1.95k").
    bool fitWidth = false;
    // On screen, a backing drawn just round the text (not the whole rect), and only while there
    // is text: a caption that comes and goes takes its plate with it. Alpha 0: none.
    glm::vec4 plate{0.0f};

    void SetText(std::string value) { text = std::move(value); }
    const std::string& Text() const { return text; }

    // Listed with the scene's UiRegistry while live, for the UI walk.
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Label>& t);
};

}  // namespace engine
