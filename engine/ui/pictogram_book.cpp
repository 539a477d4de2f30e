#include "engine/ui/pictogram_book.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <utility>

namespace engine {

PictogramArt& PictogramArt::Polygon(std::vector<glm::vec2> corners, glm::vec4 colour) {
    PictogramShape shape;
    shape.colour = colour;
    shape.points = std::move(corners);
    shapes.push_back(std::move(shape));
    return *this;
}

PictogramArt& PictogramArt::Box(glm::vec2 lo, glm::vec2 hi, glm::vec4 colour) {
    return Polygon({lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}, colour);
}

PictogramArt& PictogramArt::Ellipse(glm::vec2 centre, glm::vec2 radii, glm::vec4 colour, int segments) {
    std::vector<glm::vec2> corners;
    corners.reserve(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        corners.push_back(centre + radii * glm::vec2(std::cos(a), std::sin(a)));
    }
    return Polygon(std::move(corners), colour);
}

PictogramArt& PictogramArt::Circle(glm::vec2 centre, float radius, glm::vec4 colour) {
    PictogramShape shape;
    shape.kind = PictogramShapeKind::Circle;
    shape.colour = colour;
    shape.centre = centre;
    shape.radius = radius;
    shapes.push_back(std::move(shape));
    return *this;
}

PictogramArt& PictogramArt::Ring(glm::vec2 centre, float radius, float thickness, glm::vec4 colour) {
    PictogramShape shape;
    shape.kind = PictogramShapeKind::Ring;
    shape.colour = colour;
    shape.centre = centre;
    shape.radius = radius;
    shape.thickness = thickness;
    shapes.push_back(std::move(shape));
    return *this;
}

std::map<std::string, PictogramArt, std::less<>>& PictogramBook::Entries() {
    static std::map<std::string, PictogramArt, std::less<>> entries;
    return entries;
}

void PictogramBook::Add(std::string name, PictogramArt art) {
    Entries().insert_or_assign(std::move(name), std::move(art));
}

const PictogramArt* PictogramBook::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    const auto& entries = Entries();
    const auto it = entries.find(name);
    return it != entries.end() ? &it->second : nullptr;
}

}  // namespace engine
