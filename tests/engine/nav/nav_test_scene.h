#pragma once
// A small shop for the nav component tests: a 12 x 12 m floor with its top at y = 0, a wall
// across the middle from the west edge to x = 3 (the way round is at the east end), and one agent
// south of the wall. Built the way the loader builds a scene: in a build scope, then loaded.
#include <functional>
#include <glm/geometric.hpp>

#include "engine/app/engine_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/nav/nav.h"

namespace engine::test {

inline constexpr float kFrame = EngineLoop::kDefaultFrameTime;

inline GameObject& AddSurface(Scene& scene, const char* name, NavSurfaceKind kind, glm::vec3 position,
                              glm::vec3 size, float yawDegrees = 0.0f) {
    GameObject& o = scene.CreateObject(name);
    o.transform().SetPosition(position);
    o.transform().SetLocalScale(size);
    o.transform().SetEulerAngles({0.0f, yawDegrees, 0.0f});
    o.AddComponent<NavSurface>().kind = kind;
    return o;
}

struct NavShop {
    Scene scene;
    GameObject* wall = nullptr;
    GameObject* walker = nullptr;
    NavAgent* agent = nullptr;
    const glm::vec3 start{-3.0f, 0.0f, -4.0f};
    const glm::vec3 behindWall{-3.0f, 0.0f, 4.0f};

    NavShop() {
        {
            auto build = scene.Build();
            AddSurface(scene, "Floor", NavSurfaceKind::Floor, {0.0f, -0.05f, 0.0f}, {12.0f, 0.1f, 12.0f});
            wall =
                &AddSurface(scene, "Wall", NavSurfaceKind::Obstacle, {-1.5f, 0.5f, 0.0f}, {9.0f, 1.0f, 0.4f});
            walker = &scene.CreateObject("Walker");
            walker->transform().SetPosition(start);
            agent = &walker->AddComponent<NavAgent>();
        }
        scene.NotifyLoaded();
    }

    glm::vec3 WalkerPosition() const { return walker->transform().Position(); }

    // Runs frames until `done` holds (checked after each frame); returns the frames run, or -1.
    int RunUntil(const std::function<bool()>& done, int maxFrames,
                 const std::function<void()>& eachFrame = {}) {
        for (int frame = 1; frame <= maxFrames; ++frame) {
            EngineLoop::RunFrames(scene, 1, kFrame);
            if (eachFrame) eachFrame();
            if (done()) return frame;
        }
        return -1;
    }
    int WalkUntilNear(glm::vec3 goal, int maxFrames, float tolerance = 0.15f,
                      const std::function<void()>& eachFrame = {}) {
        return RunUntil([&] { return glm::distance(WalkerPosition(), goal) < tolerance; }, maxFrames,
                        eachFrame);
    }
};

// Whether a point lies inside the footprint of a marker's box, seen from above.
inline bool InsideFootprint(const NavSurface& surface, glm::vec3 p) {
    const NavBox box = surface.Box();
    const glm::vec3 local = glm::inverse(glm::angleAxis(box.yaw, glm::vec3(0, 1, 0))) * (p - box.centre);
    return std::abs(local.x) < box.halfExtents.x && std::abs(local.z) < box.halfExtents.z;
}

}  // namespace engine::test
