#pragma once
// The pictures Pictogram components draw, by name: each a few filled shapes (convex polygons,
// discs, rings) in a unit box, x right and y down, painted in order. The game adds its pictures
// once at start-up, before any scene draws; the book is read-only after that.
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PictogramShapeKind { Polygon, Circle, Ring };

struct PictogramShape {
    PictogramShapeKind kind = PictogramShapeKind::Polygon;
    glm::vec4 colour{1.0f};
    std::vector<glm::vec2> points;  // a polygon's corners, convex, in order
    glm::vec2 centre{0.5f};         // a disc or ring
    float radius = 0.0f;
    float thickness = 0.0f;  // a ring's, in the unit box
};

struct PictogramArt {
    std::vector<PictogramShape> shapes;

    // Builders for the pictures' authors.
    PictogramArt& Polygon(std::vector<glm::vec2> corners, glm::vec4 colour);
    PictogramArt& Box(glm::vec2 lo, glm::vec2 hi, glm::vec4 colour);
    PictogramArt& Ellipse(glm::vec2 centre, glm::vec2 radii, glm::vec4 colour, int segments = 20);
    PictogramArt& Circle(glm::vec2 centre, float radius, glm::vec4 colour);
    PictogramArt& Ring(glm::vec2 centre, float radius, float thickness, glm::vec4 colour);
};

class PictogramBook {
public:
    static void Add(std::string name, PictogramArt art);
    // Null for a name never added (or empty).
    static const PictogramArt* Find(std::string_view name);

private:
    static std::map<std::string, PictogramArt, std::less<>>& Entries();
};

}  // namespace engine
