/*
 * Stores a material's texture offsets by property id and describes its fields to the type system.
 * Names become ids through one table shared by the whole process and guarded by a mutex. The main
 * texture's id leads to its own member, which Describe can expose as a field, while other ids go
 * to a list searched in order.
 */
#include "engine/mesh/material.h"

#include <mutex>
#include <string>

#include "engine/core/field_traits.h"

namespace engine {
namespace {

int MainTextureId() {
    static const int id = Material::PropertyToId(Material::MainTextureProperty);
    return id;
}

}  // namespace

int Material::PropertyToId(std::string_view name) {
    static std::mutex guard;
    static std::vector<std::string> names;
    std::lock_guard lock(guard);
    // An id is the name's index plus one: the first name asked for gets 1, the second 2. Names are
    // only appended, so an id never changes.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i) + 1;
    names.emplace_back(name);
    return static_cast<int>(names.size());
}

void Material::SetTextureOffset(int propertyId, glm::vec2 offset) {
    if (propertyId == MainTextureId()) {
        mainTextureOffset = offset;
        return;
    }
    for (auto& [id, value] : otherOffsets)
        if (id == propertyId) {
            value = offset;
            return;
        }
    otherOffsets.emplace_back(propertyId, offset);
}

glm::vec2 Material::GetTextureOffset(int propertyId) const {
    if (propertyId == MainTextureId()) return mainTextureOffset;
    for (const auto& [id, value] : otherOffsets)
        if (id == propertyId) return value;
    return glm::vec2(0.0f);
}

void Material::Describe(TypeBuilder<Material>& t) {
    t.Field("surface", &Material::surface);
    t.Field("colour", &Material::colour);
    t.Field("textureOffset", &Material::mainTextureOffset);
}

}  // namespace engine
