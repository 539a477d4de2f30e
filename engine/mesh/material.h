#pragma once
// One material of a mesh renderer: how its surface is shaded, a tint over the renderer's
// colour, and texture offsets addressed by shader property id ("_BaseMap" is the main texture,
// whose offset scrolls the stripes).
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/mesh/surface.h"

namespace engine {

class Material {
public:
    static constexpr std::string_view MainTextureProperty = "_BaseMap";

    // The same id for the same name for the whole run; ids of different names differ.
    static int PropertyToId(std::string_view name);

    void SetTextureOffset(int propertyId, glm::vec2 offset);
    // (0, 0) for a property never set.
    glm::vec2 GetTextureOffset(int propertyId) const;
    glm::vec2 MainTextureOffset() const { return mainTextureOffset; }

    Surface surface = Surface::Lit;
    glm::vec4 colour{1.0f};  // multiplies the renderer's colour

    static void Describe(TypeBuilder<Material>& t);

private:
    glm::vec2 mainTextureOffset{0.0f};
    std::vector<std::pair<int, glm::vec2>> otherOffsets;  // rarely more than one
};

}  // namespace engine
