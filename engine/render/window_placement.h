#pragma once
// Where the game's window goes on a display: inside the display's usable area (its bounds less
// task bars and docks), scaled down keeping its aspect where it would not fit, and centred
// unless a remembered place still lies wholly inside. Pure arithmetic: Window::Open asks SDL
// for the areas and applies the answer.
#include <glm/vec2.hpp>
#include <optional>

namespace engine {

struct DisplayArea {
    glm::ivec2 position{0};
    glm::ivec2 size{0};
};

struct WindowPlace {
    glm::ivec2 position{0};  // top left, desktop points
    glm::ivec2 size{0};
    int display = 0;

    bool operator==(const WindowPlace&) const = default;
};

class WindowPlacement {
public:
    // `size` scaled down, keeping its aspect, to fit inside `room`; unchanged when it fits.
    static glm::ivec2 FitSize(glm::ivec2 size, glm::ivec2 room);

    // The place of a window of `size` wanted on `area`, scaled down to fit it: a remembered
    // place (`at`) is kept where the window still lies wholly inside, else it is centred.
    static WindowPlace Place(glm::ivec2 size, std::optional<glm::ivec2> at, const DisplayArea& area,
                             int display);
};

}  // namespace engine
