#pragma once
// Helpers of the window tests: a hidden window with its renderer, and frames read back through
// the PNG screenshot path, so every check also goes through the file the game writes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace fixtures {

// Plain colours tests draw with and look for.
inline constexpr glm::vec4 White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr glm::vec4 Blue{0.0f, 0.0f, 1.0f, 1.0f};

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    // A pixel; outside the image (or of an image that failed to load) is a test failure.
    glm::ivec3 At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is outside the " << width << " x " << height
                          << " image";
            return glm::ivec3(-1);
        }
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    glm::ivec3 At(glm::vec2 p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

std::optional<Image> LoadPng(const std::string& path);

// A file name in the temporary folder, fresh for each call and each test process (ctest runs
// several at once).
std::string TempPng(const std::string& stem);

// Opens a hidden window; the tests need a display (scripts/with-display provides one).
std::unique_ptr<engine::Window> OpenHiddenWindow(glm::ivec2 size = {540, 960}, int msaaSamples = 4);

// Draws `list` for `frames` frames and reads the last one back.
Image Capture(engine::Renderer& renderer, engine::Window& window, const engine::DrawList& list,
              int frames = 2);

// Share of pixels inside [from, to) that differ between two frames of the same size.
double ChangedShare(const Image& a, const Image& b, glm::ivec2 from, glm::ivec2 to);

// Where a world point lands in the frame, in pixels from the top left.
glm::vec2 Project(const engine::DrawList& list, glm::vec3 world, glm::ivec2 frameSize);

}  // namespace fixtures
