/*
 * Draws small scenes into a hidden window, reads the frames back as images and compares them with
 * frames drawn from lists built in the test. SetUp stacks window, renderer and scene renderer; a
 * test then fills the scene through Add and takes pictures with Shot. The comparison side starts
 * from a copy of the scene renderer's Frame(), so both pictures share its settings and differ in
 * what the test replaces. The last test looks at no pixels and counts heap allocations around Draw
 * instead.
 */
#include "engine/render/scene_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "allocation_counter.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/mesh_renderer_system.h"
#include "engine/render/renderer.h"
#include "frame_capture.h"
#include "little_shop.h"

namespace engine {
namespace {

using fixtures::Image;

class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = fixtures::OpenHiddenWindow();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the code after this may
        // dereference the window.
        ASSERT_NE(window, nullptr) << "no display: run the window tests under scripts/with-display";
        renderer = std::make_unique<Renderer>(*window);
        sceneRenderer = std::make_unique<SceneRenderer>(*renderer);
        // Gives the frame list a camera for scenes that hold no Camera component, such as the one
        // in the first test.
        fixtures::SetCamera(sceneRenderer->Frame(), window->DrawableSize(), {0.0f, 0.0f, 0.0f});
    }

    // Returns the component so a caller can set materials or shadows before the first Shot. One
    // test keeps the crate's reference while adding another object, so components must stay at
    // their address as the scene grows.
    MeshRenderer& Add(const std::string& name, MeshKind mesh, glm::vec4 colour, glm::vec3 position,
                      glm::vec3 size) {
        GameObject& object = scene.CreateObject(name);
        object.transform().SetLocalPosition(position);
        MeshRenderer& r = object.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.colour = colour;
        r.size = size;
        return r;
    }

    // Uses EXPECT since ASSERT cannot return from a function with a result. A picture that cannot
    // be loaded comes back as an empty Image, and the temporary file is removed either way.
    Image Shot() {
        sceneRenderer->Draw(scene);
        const std::string path = fixtures::TempPng("scene");
        EXPECT_TRUE(renderer->Screenshot(path));
        std::optional<Image> image = fixtures::LoadPng(path);
        std::remove(path.c_str());
        return image.value_or(Image{});
    }

    // Members are destroyed in reverse order, so the window must stay first: it has to outlive the
    // renderers built on it.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SceneRenderer> sceneRenderer;
    Scene scene;
};

// The scene's renderers draw the same frame as the equivalent hand-made list.
TEST_F(SceneRendererTest, DrawsTheSceneLikeTheListItStandsFor) {
    // The material slot has to exist before materials[0] is written below.
    Add("Floor", MeshKind::Quad, fixtures::Wood, {0, 0, 0}, {20, 1, 20}).materials.resize(1);
    scene.Find("Floor")->GetComponent<MeshRenderer>()->materials[0].surface = Surface::Planks;
    MeshRenderer& crate = Add("Crate", MeshKind::Box, {0.3f, 0.6f, 0.9f, 1.0f}, {1, 0.5f, 0}, {1, 1, 1});
    crate.castShadow = true;
    Add("Loaf", MeshKind::Capsule, fixtures::Bread, {-1, 0.3f, 1}, glm::vec3(0.6f)).castShadow = true;
    const Image fromScene = Shot();

    DrawList byHand = sceneRenderer->Frame();
    byHand.instances = {
        {MeshKind::Quad, Surface::Planks, fixtures::Wood, fixtures::Place({0, 0, 0}, {20, 1, 20}), {}},
        {MeshKind::Box, Surface::Lit, {0.3f, 0.6f, 0.9f, 1.0f}, fixtures::Place({1, 0.5f, 0}, {1, 1, 1}), {}},
        {MeshKind::Capsule,
         Surface::Lit,
         fixtures::Bread,
         fixtures::Place({-1, 0.3f, 1}, glm::vec3(0.6f)),
         {}},
    };
    // Shadows lie at the casters' positions with y set to 0. The second number is half the
    // caster's width: 1 gives 0.5 for the crate, 0.6 gives 0.3 for the loaf.
    byHand.shadows = {{{1, 0, 0}, 0.5f, 0.45f}, {{-1, 0, 1}, 0.3f, 0.45f}};
    const Image fromList = fixtures::Capture(*renderer, *window, byHand, 1);
    EXPECT_EQ(fixtures::ChangedShare(fromScene, fromList, {0, 0}, window->DrawableSize()), 0.0);

    // Switching the crate's object off takes it out of the next frame.
    crate.gameObject().SetActive(false);
    EXPECT_GT(fixtures::ChangedShare(fromScene, Shot(), {0, 0}, window->DrawableSize()), 0.01);
}

// With a main camera in the scene the frame is seen through it, at the frame's aspect.
TEST_F(SceneRendererTest, SeesThroughTheMainCamera) {
    Add("Floor", MeshKind::Quad, fixtures::Wood, {0, 0, 0}, {20, 1, 20});
    Add("Crate", MeshKind::Box, {0.3f, 0.6f, 0.9f, 1.0f}, {0, 0.5f, 0}, {1, 1, 1});
    GameObject& eye = scene.CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.transform().SetLocalPosition({0.0f, 4.0f, -6.0f});
    // Target minus position, (0, -3.5, 6), aims the eye at the crate's centre.
    eye.transform().SetForward(glm::vec3(0.0f, 0.5f, 0.0f) - glm::vec3(0.0f, 4.0f, -6.0f));
    Camera& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = 40.0f;
    const Image seen = Shot();

    const glm::ivec2 size = window->DrawableSize();
    // The test leaves the aspect alone, so drawing must have set it.
    EXPECT_FLOAT_EQ(camera.aspect, static_cast<float>(size.x) / static_cast<float>(size.y));
    const glm::ivec3 middle = seen.At(size.x / 2, size.y / 2);
    // The crate's own colour has blue 153 levels above red (0.9 against 0.3); a margin of 40
    // leaves room for shading.
    EXPECT_GT(middle.z, middle.x + 40) << "the crate fills the middle of the view";

    DrawList byHand = sceneRenderer->Frame();
    // The matrices are read after Shot, when the camera already has the frame's aspect.
    byHand.view = camera.ViewMatrix();
    byHand.projection = camera.ProjectionMatrix();
    MeshRendererSystem::Of(scene).Collect(byHand);
    EXPECT_EQ(fixtures::ChangedShare(seen, fixtures::Capture(*renderer, *window, byHand, 1), {0, 0}, size),
              0.0);
}

TEST_F(SceneRendererTest, WarmedSceneFrameAllocatesNothing) {
    Add("Floor", MeshKind::Quad, fixtures::Wood, {0, 0, 0}, {20, 1, 20});
    for (int i = 0; i < 5000; ++i)
        Add("Note", MeshKind::Box, fixtures::Banknote,
            {(i % 50) * 0.4f - 10.0f, 0.02f + (i / 2500) * 0.05f, ((i / 50) % 50) * 0.3f - 7.0f},
            {0.36f, 0.04f, 0.2f});
    // Unmeasured draws first, so buffers can grow to the scene's size.
    for (int i = 0; i < 3; ++i) sceneRenderer->Draw(scene);
    // 5000 notes and the floor; adding the culled ones makes the sum independent of the view.
    EXPECT_EQ(renderer->LastFrame().instances + renderer->LastFrame().culled, 5001);
    long allocations = 0;
    for (int i = 0; i < 5; ++i) {
        // The scene's own step stays outside the count.
        scene.Frame(1.0f / 60.0f);
        const long before = fixtures::AllocationCount();
        sceneRenderer->Draw(scene);
        allocations += fixtures::AllocationCount() - before;
    }
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace engine
