/*
 * Renders draw lists in a hidden window and brings the result back as RGB pixels that tests can
 * compare. Capture goes through a temporary PNG, which LoadPng decodes and Capture then deletes.
 * Project gives the pixel where a world point lands, in the top-down coordinates that
 * ChangedShare's rectangle uses.
 */
#include "frame_capture.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace fixtures {

std::optional<Image> LoadPng(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    // The last argument forces three channels whatever the file holds, which the copy of width *
    // height * 3 bytes below depends on.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (data == nullptr) return std::nullopt;
    Image image{width, height,
                std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(width) * height * 3)};
    stbi_image_free(data);
    return image;
}

// The process id keeps test programs running side by side apart; the counter separates calls
// within one.
std::string TempPng(const std::string& stem) {
    static std::atomic<int> counter{0};
    return ::testing::TempDir() + "breadshop_" + stem + "_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter++) + ".png";
}

std::unique_ptr<engine::Window> OpenHiddenWindow(glm::ivec2 size, int msaaSamples) {
    engine::WindowOptions options;
    options.size = size;
    options.hidden = true;
    options.msaaSamples = msaaSamples;
    return engine::Window::Open(options);
}

Image Capture(engine::Renderer& renderer, engine::Window& window, const engine::DrawList& list, int frames) {
    const std::string path = TempPng("frame");
    for (int i = 0; i < frames; ++i) {
        renderer.Draw(list);
        // Only the last frame is saved, and before Swap, after which the back buffer's contents
        // are undefined.
        if (i + 1 == frames) {
            EXPECT_TRUE(renderer.Screenshot(path));
        }
        window.Swap();
    }
    std::optional<Image> image = LoadPng(path);
    EXPECT_TRUE(image.has_value()) << path;
    std::remove(path.c_str());
    // A failed load has already failed the test; the empty image lets it carry on.
    return image.value_or(Image{});
}

double ChangedShare(const Image& a, const Image& b, glm::ivec2 from, glm::ivec2 to) {
    // Images of different sizes, or empty ones, count as unchanged.
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 0.0;
    long changed = 0, total = 0;
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x) {
            const glm::ivec3 d = glm::abs(a.At(x, y) - b.At(x, y));
            // The channel differences must add up to more than 24: 8 in each channel is ignored,
            // 9, 8 and 8 counts. The to corner is exclusive.
            changed += (d.x + d.y + d.z) > 24;
            ++total;
        }
    return total > 0 ? static_cast<double>(changed) / static_cast<double>(total) : 0.0;
}

glm::vec2 Project(const engine::DrawList& list, glm::vec3 world, glm::ivec2 frameSize) {
    const glm::vec4 clip = list.projection * list.view * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 to pixels and flips y, since rows count downwards: in a 200x100 frame, (0, 0)
    // gives (100, 50) and y = 1 gives row 0.
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(frameSize.x),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(frameSize.y)};
}

}  // namespace fixtures
