#include "engine/render/window_placement.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

namespace engine {

glm::ivec2 WindowPlacement::FitSize(glm::ivec2 size, glm::ivec2 room) {
    size = glm::max(size, glm::ivec2(1));
    room = glm::max(room, glm::ivec2(1));
    if (size.x <= room.x && size.y <= room.y) return size;
    const double scale = std::min(static_cast<double>(room.x) / size.x, static_cast<double>(room.y) / size.y);
    // Rounded down: a pixel over the edge is still over it.
    return glm::max(glm::ivec2(static_cast<int>(std::floor(size.x * scale)),
                               static_cast<int>(std::floor(size.y * scale))),
                    glm::ivec2(1));
}

WindowPlace WindowPlacement::Place(glm::ivec2 size, std::optional<glm::ivec2> at, const DisplayArea& area,
                                   int display) {
    WindowPlace place;
    place.display = display;
    place.size = FitSize(size, area.size);
    const glm::ivec2 lo = area.position, hi = area.position + area.size;
    if (at && at->x >= lo.x && at->y >= lo.y && at->x + place.size.x <= hi.x && at->y + place.size.y <= hi.y)
        place.position = *at;
    else
        place.position = area.position + (area.size - place.size) / 2;
    return place;
}

}  // namespace engine
