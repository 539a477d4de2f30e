#pragma once
// A coloured shape filled from 0 to 1: progress bars, the ring over a pay zone, or, left at 1,
// a plain panel background. On screen it covers its object's rect (RectLayout). In world space
// it lies in its object's local XY plane, centred on the object, worldSize across: turn the
// object to lay it on the floor.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"
#include "engine/core/type_builder.h"

namespace engine {

// How the filled part grows: from the left edge, from the bottom edge, or clockwise from the
// top around the centre.
enum class FillShape { Horizontal, Vertical, Radial };

template <>
struct EnumNames<FillShape> {
    static constexpr std::string_view names[] = {"Horizontal", "Vertical", "Radial"};
};

class FillImage : public Component {
public:
    FillShape shape = FillShape::Horizontal;
    glm::vec4 colour{1};                           // the filled part
    glm::vec4 backColour{0.0f, 0.0f, 0.0f, 0.0f};  // the rest; transparent draws nothing
    bool worldSpace = false;
    glm::vec2 worldSize{1.0f};  // world units, in world space only

    // Always within 0..1; a value out of range is clamped and NaN reads as 0.
    float FillAmount() const;
    void SetFillAmount(float amount);

    // Listed with the scene's UiRegistry while live, for the UI walk.
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<FillImage>& t);

private:
    float fillAmount = 1.0f;
};

}  // namespace engine
