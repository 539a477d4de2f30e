#pragma once
// A small picture of what something is or buys (a table, an oven, a car...), drawn from the
// named entry of the PictogramBook. On screen it fits, centred and square, in its object's rect
// (RectLayout); in world space it stands upright at its object's world position, worldSize tall
// in world units, and never shorter than minHeight reference pixels, so a far one stays
// readable. An empty or unknown name draws nothing.
#include <glm/glm.hpp>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/type_builder.h"

namespace engine {

class Pictogram : public Component {
public:
    std::string name;
    bool worldSpace = false;
    float worldSize = 1.0f;
    float minHeight = 0.0f;
    // In world space, how far the picture stands above its position, in its own drawn heights:
    // 0.5 sets its bottom edge there, so it stays clear of a label just below at any distance.
    float lift = 0.0f;
    // A disc behind the picture, so it reads on any floor. Alpha 0: none.
    glm::vec4 plate{0.0f};

    void SetName(std::string value) { name = std::move(value); }
    const std::string& Name() const { return name; }

    // Listed with the scene's UiRegistry while live, for the UI walk.
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Pictogram>& t);
};

}  // namespace engine
