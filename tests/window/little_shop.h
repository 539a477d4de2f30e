#pragma once
// A hard-coded little bread shop drawn by the window tests and the render benchmark: wood floor,
// cream walls, a bread machine, a counter with a queue, a sink, tables with seats, golden loaves,
// trays, banknote piles, an unlock zone, a few sparkles. About 300 instances.
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "engine/mesh/draw_list.h"

namespace fixtures {

using engine::DrawInstance;
using engine::DrawList;
using engine::MeshKind;
using engine::Surface;

inline constexpr glm::vec4 Wood{0.80f, 0.58f, 0.36f, 1.0f};
inline constexpr glm::vec4 Cream{0.97f, 0.91f, 0.78f, 1.0f};
inline constexpr glm::vec4 Bread{0.95f, 0.68f, 0.26f, 1.0f};
inline constexpr glm::vec4 Tray{0.66f, 0.68f, 0.70f, 1.0f};
inline constexpr glm::vec4 DirtyTray{0.55f, 0.40f, 0.26f, 1.0f};
inline constexpr glm::vec4 Banknote{0.36f, 0.74f, 0.33f, 1.0f};

inline glm::mat4 Place(glm::vec3 position, glm::vec3 size, float yawDegrees = 0.0f) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(m, size);
}

inline void Add(DrawList& list, MeshKind mesh, glm::vec4 colour, const glm::mat4& model,
                Surface surface = Surface::Lit) {
    list.instances.push_back(DrawInstance{mesh, surface, colour, model, glm::vec2(0.0f)});
}

// A loaf lies on its side: the capsule's long axis turned to x.
inline glm::mat4 Loaf(glm::vec3 position, float yawDegrees = 0.0f) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, glm::half_pi<float>(), glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::scale(m, glm::vec3(0.42f));
}

inline void AddCharacter(DrawList& list, glm::vec3 feet, glm::vec4 body,
                         glm::vec4 hat = {0.0f, 0.0f, 0.0f, 0.0f}) {
    Add(list, MeshKind::Capsule, body, Place(feet + glm::vec3(0.0f, 0.55f, 0.0f), {0.9f, 1.1f, 0.9f}));
    Add(list, MeshKind::Sphere, {0.98f, 0.80f, 0.64f, 1.0f},
        Place(feet + glm::vec3(0.0f, 1.3f, 0.0f), glm::vec3(0.42f)));
    if (hat.w > 0.0f)
        Add(list, MeshKind::Cylinder, hat, Place(feet + glm::vec3(0.0f, 1.58f, 0.0f), {0.36f, 0.24f, 0.36f}));
    list.shadows.push_back({feet, 0.45f, 0.6f});
}

inline void AddBanknotePile(DrawList& list, glm::vec3 corner, int columns, int rows, int layers) {
    for (int layer = 0; layer < layers; ++layer)
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const glm::vec3 at = corner + glm::vec3(column * 0.4f, 0.025f + layer * 0.05f, row * 0.24f);
                Add(list, MeshKind::Box, Banknote, Place(at, {0.36f, 0.04f, 0.2f}));
            }
}

// The follow camera: high behind the baker, turned 45 degrees, looking down.
inline void SetCamera(DrawList& list, glm::ivec2 frameSize, glm::vec3 target = {0.0f, 0.0f, 1.0f}) {
    const glm::vec3 eye = target + glm::vec3(6.0f, 10.5f, 6.0f);
    list.view = glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    const float aspect =
        frameSize.y > 0 ? static_cast<float>(frameSize.x) / static_cast<float>(frameSize.y) : 1.0f;
    // Portrait screens widen the view vertically so the shop's width still fits.
    const float fov =
        aspect < 1.0f ? 2.0f * std::atan(std::tan(glm::radians(20.0f)) / aspect) : glm::radians(40.0f);
    list.projection = glm::perspective(fov, aspect, 0.3f, 80.0f);
}

inline void BuildLittleShop(DrawList& list, glm::ivec2 frameSize) {
    list.Clear();
    SetCamera(list, frameSize);

    // Room: floor, two walls with skirting, the door gap marked by posts.
    Add(list, MeshKind::Quad, Wood, Place({0.0f, 0.0f, 0.0f}, {12.0f, 1.0f, 14.0f}), Surface::Planks);
    Add(list, MeshKind::Box, Cream, Place({0.0f, 1.25f, -7.1f}, {12.4f, 2.5f, 0.2f}));
    Add(list, MeshKind::Box, Cream, Place({-6.1f, 1.25f, 0.0f}, {0.2f, 2.5f, 14.0f}));
    Add(list, MeshKind::Box, {0.62f, 0.42f, 0.28f, 1.0f}, Place({0.0f, 0.1f, -6.95f}, {12.0f, 0.2f, 0.1f}));
    Add(list, MeshKind::Box, {0.62f, 0.42f, 0.28f, 1.0f}, Place({-5.95f, 0.1f, 0.0f}, {0.1f, 0.2f, 14.0f}));
    for (int i = 0; i < 4; ++i)  // windows on the back wall
        Add(list, MeshKind::RoundedBox, {0.62f, 0.84f, 0.95f, 1.0f},
            Place({-4.0f + i * 2.6f, 1.5f, -6.98f}, {1.4f, 1.0f, 0.08f}));

    // Bread machine (red) with its output shelf of loaves.
    const glm::vec3 machine{-4.2f, 0.0f, -4.8f};
    Add(list, MeshKind::RoundedBox, {0.90f, 0.33f, 0.27f, 1.0f},
        Place(machine + glm::vec3(0.0f, 0.8f, 0.0f), {2.0f, 1.6f, 1.6f}));
    Add(list, MeshKind::RoundedBox, {0.28f, 0.16f, 0.12f, 1.0f},
        Place(machine + glm::vec3(0.0f, 0.9f, 0.78f), {1.2f, 0.7f, 0.1f}));
    Add(list, MeshKind::Cylinder, {0.85f, 0.85f, 0.88f, 1.0f},
        Place(machine + glm::vec3(0.6f, 1.85f, -0.3f), {0.3f, 0.5f, 0.3f}));
    Add(list, MeshKind::Box, {0.55f, 0.57f, 0.6f, 1.0f},
        Place(machine + glm::vec3(1.7f, 0.4f, 0.3f), {1.2f, 0.8f, 1.2f}));
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 6; ++i)
            Add(list, fixtures::MeshKind::Capsule, Bread,
                Loaf(machine +
                     glm::vec3(1.45f + (i % 2) * 0.5f, 0.92f + (i / 2) * 0.22f, -0.05f + row * 0.35f)));

    // Dine-in counter (teal) with food and clean trays, a queue of customers in front.
    const glm::vec3 counter{1.2f, 0.0f, -2.6f};
    Add(list, MeshKind::RoundedBox, {0.24f, 0.64f, 0.68f, 1.0f},
        Place(counter + glm::vec3(0.0f, 0.55f, 0.0f), {3.0f, 1.1f, 1.0f}));
    Add(list, MeshKind::Box, {0.93f, 0.87f, 0.76f, 1.0f},
        Place(counter + glm::vec3(0.0f, 1.13f, 0.0f), {3.1f, 0.06f, 1.1f}));
    for (int i = 0; i < 6; ++i)
        Add(list, MeshKind::RoundedBox, Tray,
            Place(counter + glm::vec3(-1.0f, 1.19f + i * 0.07f, 0.0f), {0.7f, 0.06f, 0.5f}));
    for (int i = 0; i < 8; ++i)
        Add(list, MeshKind::Capsule, Bread,
            Loaf(counter + glm::vec3(0.4f + (i % 2) * 0.5f, 1.27f + (i / 2) * 0.22f, 0.0f)));
    AddCharacter(list, counter + glm::vec3(0.0f, 0.0f, 1.2f), {0.36f, 0.52f, 0.90f, 1.0f});
    AddCharacter(list, counter + glm::vec3(0.0f, 0.0f, 2.3f), {0.95f, 0.55f, 0.70f, 1.0f});
    AddCharacter(list, counter + glm::vec3(0.0f, 0.0f, 3.4f), {0.55f, 0.80f, 0.40f, 1.0f});
    AddBanknotePile(list, counter + glm::vec3(1.9f, 0.0f, -0.4f), 2, 3, 4);

    // Sink (light blue) with dirty trays waiting.
    const glm::vec3 sink{-4.4f, 0.0f, 0.6f};
    Add(list, MeshKind::RoundedBox, {0.66f, 0.84f, 0.94f, 1.0f},
        Place(sink + glm::vec3(0.0f, 0.5f, 0.0f), {1.4f, 1.0f, 2.2f}));
    Add(list, MeshKind::Box, {0.45f, 0.65f, 0.85f, 1.0f},
        Place(sink + glm::vec3(0.0f, 1.01f, 0.0f), {1.0f, 0.04f, 1.4f}));
    Add(list, MeshKind::Cylinder, {0.8f, 0.82f, 0.85f, 1.0f},
        Place(sink + glm::vec3(-0.55f, 1.3f, 0.0f), {0.12f, 0.6f, 0.12f}));
    for (int i = 0; i < 4; ++i)
        Add(list, MeshKind::RoundedBox, DirtyTray,
            Place(sink + glm::vec3(1.3f, 0.03f + i * 0.07f, 0.6f), {0.7f, 0.06f, 0.5f}));

    // Dining tables, each with four seats, a tray on some.
    for (int t = 0; t < 4; ++t) {
        const glm::vec3 table{-1.4f + (t % 2) * 3.4f, 0.0f, 1.6f + (t / 2) * 3.0f};
        Add(list, MeshKind::Cylinder, {0.72f, 0.48f, 0.30f, 1.0f},
            Place(table + glm::vec3(0.0f, 0.85f, 0.0f), {1.5f, 0.1f, 1.5f}));
        Add(list, MeshKind::Cylinder, {0.45f, 0.30f, 0.20f, 1.0f},
            Place(table + glm::vec3(0.0f, 0.42f, 0.0f), {0.18f, 0.84f, 0.18f}));
        list.shadows.push_back({table, 0.9f, 0.35f});
        for (int s = 0; s < 4; ++s) {
            const float angle = glm::half_pi<float>() * static_cast<float>(s) + 0.4f;
            const glm::vec3 seat = table + glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * 1.15f;
            Add(list, MeshKind::Cylinder, {0.98f, 0.74f, 0.30f, 1.0f},
                Place(seat + glm::vec3(0.0f, 0.25f, 0.0f), {0.55f, 0.5f, 0.55f}));
        }
        if (t != 1) {
            Add(list, MeshKind::RoundedBox, t == 2 ? DirtyTray : Tray,
                Place(table + glm::vec3(0.2f, 0.93f, 0.1f), {0.7f, 0.06f, 0.5f}, 20.0f));
            AddBanknotePile(list, table + glm::vec3(-0.9f, 0.0f, 1.3f), 2, 2, 2);
        }
    }

    // The baker carrying a stack of loaves, in the middle of the shop.
    const glm::vec3 baker{0.6f, 0.0f, 0.8f};
    AddCharacter(list, baker, {0.98f, 0.98f, 0.96f, 1.0f}, {0.99f, 0.99f, 0.99f, 1.0f});
    for (int i = 0; i < 12; ++i)
        Add(list, MeshKind::Capsule, Bread, Loaf(baker + glm::vec3(0.0f, 0.75f + i * 0.2f, 0.55f), 90.0f));

    // Bread racks along the left wall.
    for (int r = 0; r < 2; ++r) {
        const glm::vec3 rack{-5.4f, 0.0f, -2.2f + r * 1.6f};
        Add(list, MeshKind::Box, {0.62f, 0.42f, 0.28f, 1.0f},
            Place(rack + glm::vec3(0.0f, 0.75f, 0.0f), {0.8f, 1.5f, 1.3f}));
        for (int i = 0; i < 12; ++i)
            Add(list, MeshKind::Capsule, Bread,
                Loaf(rack + glm::vec3(0.3f, 0.45f + (i / 4) * 0.45f, -0.45f + (i % 4) * 0.3f), 90.0f));
    }

    // An unlock zone in front of the door: a striped see-through pad with its cash on it.
    Add(list, MeshKind::Quad, {0.98f, 0.96f, 0.90f, 0.75f}, Place({4.4f, 0.02f, 3.6f}, {2.0f, 1.0f, 2.0f}),
        Surface::Stripes);
    AddBanknotePile(list, {4.0f, 0.02f, 3.4f}, 2, 2, 3);

    // Plants in the corners and a door.
    for (const glm::vec3 pot : {glm::vec3(5.2f, 0.0f, -6.3f), glm::vec3(-5.3f, 0.0f, 6.2f)}) {
        // The pot is a cone stood on its tip.
        glm::mat4 potModel = glm::translate(glm::mat4(1.0f), pot + glm::vec3(0.0f, 0.3f, 0.0f));
        potModel = glm::scale(glm::rotate(potModel, glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f)),
                              {0.7f, 0.6f, 0.7f});
        Add(list, MeshKind::Cone, {0.80f, 0.45f, 0.30f, 1.0f}, potModel);
        Add(list, MeshKind::Sphere, {0.35f, 0.68f, 0.32f, 1.0f},
            Place(pot + glm::vec3(0.0f, 0.95f, 0.0f), glm::vec3(0.9f)));
        list.shadows.push_back({pot, 0.45f, 0.4f});
    }
    Add(list, MeshKind::RoundedBox, {0.62f, 0.42f, 0.28f, 1.0f},
        Place({3.4f, 1.1f, -7.0f}, {1.3f, 2.2f, 0.15f}));

    // Sparkles over the machine: it just finished a loaf.
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 0.52f;
        list.billboards.push_back({machine + glm::vec3(std::cos(a) * 0.9f, 2.2f + 0.3f * std::sin(a * 3.0f),
                                                       std::sin(a) * 0.9f + 0.6f),
                                   0.22f,
                                   {1.0f, 0.92f, 0.45f, 0.9f}});
    }

    // Loaves and trays cast their own small shadows where they rest on the floor.
    list.shadows.push_back({machine + glm::vec3(0.0f, 0.0f, 0.2f), 1.3f, 0.3f});
    list.shadows.push_back({counter, 1.4f, 0.3f});
}

// Many banknotes: the worst case of a shop full of uncollected cash. Notes are thin boxes, or
// flat quads (a third of the triangles a software rasteriser has to set up).
inline void AddBanknoteField(DrawList& list, int count, MeshKind note = MeshKind::Box) {
    const int perPile = 40;  // 2 x 4 x 5
    for (int pile = 0; count > 0; ++pile) {
        const glm::vec3 corner{-5.0f + (pile % 12) * 0.9f, 0.0f, -5.5f + (pile / 12) * 1.2f};
        for (int n = 0; n < perPile && count > 0; ++n, --count) {
            const glm::vec3 at =
                corner + glm::vec3((n % 2) * 0.4f, 0.025f + (n / 8) * 0.05f, ((n / 2) % 4) * 0.24f);
            Add(list, note, Banknote,
                Place(at + glm::vec3(0.0f, note == MeshKind::Quad ? 0.02f : 0.0f, 0.0f),
                      {0.36f, 0.04f, 0.2f}));
        }
    }
}

}  // namespace fixtures
