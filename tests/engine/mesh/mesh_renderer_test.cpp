/*
 * Places mesh renderers in a scene and checks the draw list that the scene's MeshRendererSystem
 * collects from them. Each test starts with a fresh Scene from the fixture, adds renderers by
 * code, scene text or template, and then reads the instances and blob shadows back from a
 * DrawList. The checks go from which renderers draw to how size, turn and offset combine with the
 * object's transform, then to materials, shadows, loading and copying.
 */
#include "engine/mesh/mesh_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/ext/matrix_transform.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/engine_types.h"
#include "engine/io/scene_error.h"
#include "engine/io/scene_loader.h"
#include "engine/mesh/mesh_renderer_system.h"

namespace engine {
namespace {

class MeshRendererTest : public ::testing::Test {
protected:
    // Runs before each test, so the registration is repeated within one process and has to
    // tolerate that.
    void SetUp() override { RegisterEngineTypes(); }

    // Hands back a reference that tests go on using after adding more objects, so a component must
    // stay at its address while the scene grows.
    MeshRenderer& AddRenderer(const std::string& name, glm::vec4 colour, Transform* parent = nullptr) {
        GameObject& object = scene.CreateObject(name, parent);
        MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
        renderer.colour = colour;
        return renderer;
    }

    DrawList Collect() {
        DrawList list;
        MeshRendererSystem::Of(scene).Collect(list);
        return list;
    }

    // Exact comparison works because a renderer with default materials passes its colour on
    // unchanged; a material with another tint would make the count miss it.
    static int CountColour(const DrawList& list, glm::vec4 colour) {
        int n = 0;
        for (const DrawInstance& i : list.instances) n += i.colour == colour;
        return n;
    }

    Scene scene;
};

constexpr glm::vec4 Red{1, 0, 0, 1}, Green{0, 1, 0, 1}, Blue{0, 0, 1, 1}, Gold{1, 0.8f, 0.2f, 1};

// Only renderers that are enabled on active objects draw, and they come back when switched on.
TEST_F(MeshRendererTest, CollectsExactlyTheLiveRenderers) {
    MeshRenderer& shown = AddRenderer("Shown", Red);
    MeshRenderer& disabled = AddRenderer("Disabled", Green);
    MeshRenderer& hiddenParent = AddRenderer("HiddenParent", Blue);
    // Enabled and active itself, yet it must not draw while its parent is inactive.
    MeshRenderer& child = AddRenderer("Child", Gold, &hiddenParent.transform());
    MeshRenderer& destroyed = AddRenderer("Destroyed", Gold);
    (void)shown;
    disabled.SetEnabled(false);
    hiddenParent.gameObject().SetActive(false);
    scene.Destroy(destroyed.gameObject());
    scene.Frame(1.0f / 60.0f);

    DrawList list = Collect();
    EXPECT_EQ(list.instances.size(), 1u);
    EXPECT_EQ(CountColour(list, Red), 1);

    disabled.SetEnabled(true);
    hiddenParent.gameObject().SetActive(true);
    // The child is now off by its own flag, so three draw: Shown, Disabled and HiddenParent. No
    // frame runs before the next collect, so the switches have to count at once.
    child.gameObject().SetActive(false);
    list = Collect();
    EXPECT_EQ(list.instances.size(), 3u);
    EXPECT_EQ(CountColour(list, Green), 1);
    EXPECT_EQ(CountColour(list, Blue), 1);
    EXPECT_EQ(CountColour(list, Gold), 0);
}

TEST_F(MeshRendererTest, MeshSitsInItsObjectWithSizeOffsetAndTurn) {
    MeshRenderer& parent = AddRenderer("Counter", Red);
    parent.transform().SetLocalPosition({2.0f, 0.0f, -1.0f});
    parent.transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    parent.transform().SetLocalScale(glm::vec3(2.0f));
    MeshRenderer& loaf = AddRenderer("Loaf", Gold, &parent.transform());
    loaf.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    loaf.mesh = MeshKind::Capsule;
    // The uneven size shows whether it acts before the turn. Sized first, the capsule's top keeps
    // its 0.5 and lands at x = -0.25; sized after the turn, it would be halved to -0.25 and land
    // at 0.
    loaf.size = {0.5f, 1.0f, 0.5f};
    loaf.offset = {0.25f, 0.0f, 0.0f};
    loaf.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));

    const DrawList list = Collect();
    const DrawInstance* drawn = nullptr;
    for (const DrawInstance& i : list.instances)
        if (i.mesh == MeshKind::Capsule) drawn = &i;
    ASSERT_NE(drawn, nullptr);
    // The capsule's top (unit y = 0.5) goes: size -> 0.5, turned onto -x, offset +0.25 -> x = -0.25
    // in the loaf, lifted 1, then the counter's scale 2, turn and place.
    const glm::vec3 top = glm::vec3(drawn->model * glm::vec4(0.0f, 0.5f, 0.0f, 1.0f));
    const glm::vec3 expected = loaf.transform().TransformPoint({-0.25f, 0.0f, 0.0f});
    EXPECT_NEAR(glm::distance(top, expected), 0.0f, 1e-5f);
    // By hand: (-0.25, 0, 0) lifted by 1 is (-0.25, 1, 0), doubled is (-0.5, 2, 0), turned 90
    // degrees about y is (0, 2, 0.5), and moved by the counter's position is (2, 2, -0.5).
    EXPECT_NEAR(glm::distance(expected, glm::vec3(2.0f, 2.0f, -1.0f + 0.5f)), 0.0f, 1e-5f);
}

TEST_F(MeshRendererTest, EachMaterialDrawsTheMeshOnce) {
    MeshRenderer& belt = AddRenderer("Belt", {0.5f, 0.5f, 0.5f, 1.0f});
    belt.materials.resize(2);
    belt.materials[1].surface = Surface::Stripes;
    belt.materials[1].colour = {1.0f, 1.0f, 1.0f, 0.5f};
    belt.GetMaterial(1).SetTextureOffset(Material::PropertyToId("_BaseMap"), {0.0f, 0.75f});
    // A large offset on a second property makes a mix-up visible: uvOffset must stay (0, 0.75).
    belt.GetMaterial(1).SetTextureOffset(Material::PropertyToId("_BumpMap"), {9.0f, 9.0f});

    const DrawList list = Collect();
    ASSERT_EQ(list.instances.size(), 2u);
    EXPECT_EQ(list.instances[0].surface, Surface::Lit);
    EXPECT_EQ(list.instances[0].uvOffset, glm::vec2(0.0f));
    EXPECT_EQ(list.instances[1].surface, Surface::Stripes);
    EXPECT_EQ(list.instances[1].colour, glm::vec4(0.5f, 0.5f, 0.5f, 0.5f))
        << "material tints the renderer's colour";
    EXPECT_EQ(list.instances[1].uvOffset, glm::vec2(0.0f, 0.75f))
        << "only the main texture scrolls the surface";

    EXPECT_THROW(belt.GetMaterial(2), std::out_of_range);
    try {
        belt.GetMaterial(-1);
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("Belt"), std::string::npos) << e.what();
    }
}

TEST_F(MeshRendererTest, ShadowsLieOnTheFloorBelow) {
    MeshRenderer& baker = AddRenderer("Baker", Red);
    baker.transform().SetLocalPosition({1.0f, 0.8f, 2.0f});
    // With no radius set, the shadow takes half of the larger of x and z: max(0.6, 0.8) / 2 = 0.4.
    // The height of 1.2 plays no part, though it is the largest.
    baker.size = {0.6f, 1.2f, 0.8f};
    baker.castShadow = true;
    MeshRenderer& table = AddRenderer("Table", Green);
    table.castShadow = true;
    table.shadowRadius = 1.5f;
    table.shadowStrength = 0.2f;
    AddRenderer("Wall", Blue);

    const DrawList list = Collect();
    ASSERT_EQ(list.shadows.size(), 2u);
    // The order of the shadows is not relied on; the table's radius of 1.5 tells the two apart.
    const BlobShadow& under = list.shadows[0].radius == 1.5f ? list.shadows[1] : list.shadows[0];
    EXPECT_EQ(under.position, glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(under.radius, 0.4f) << "half the wider of the flat sizes";
    const BlobShadow& set = list.shadows[0].radius == 1.5f ? list.shadows[0] : list.shadows[1];
    EXPECT_FLOAT_EQ(set.strength, 0.2f);
}

// Reused lists: a second collect replaces, it does not append.
TEST_F(MeshRendererTest, CollectReplacesTheLastFrame) {
    AddRenderer("One", Red).castShadow = true;
    DrawList list;
    list.billboards.push_back({});
    MeshRendererSystem::Of(scene).Collect(list);
    MeshRendererSystem::Of(scene).Collect(list);
    EXPECT_EQ(list.instances.size(), 1u);
    EXPECT_EQ(list.shadows.size(), 1u);
    EXPECT_EQ(list.billboards.size(), 1u) << "particles are the caller's";
}

TEST_F(MeshRendererTest, LoadsFromASceneFile) {
    SceneLoader::LoadText(scene, R"({
        "objects": [{
            "name": "Shelf", "position": [1, 0, 0],
            "components": [{
                "type": "MeshRenderer", "mesh": "Capsule", "colour": "#f0c040",
                "size": [0.4, 1, 0.4], "rotation": [0, 0, 90],
                "materials": [{}, {"surface": "Stripes", "colour": [1, 1, 1, 0.5], "textureOffset": [0.5, 0]}],
                "castShadow": true
            }]
        }]
    })",
                          "shelf.json");
    const MeshRenderer* renderer = scene.Find("Shelf")->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mesh, MeshKind::Capsule);
    // Hex f0 is 240 and a channel is divided by 255, so red reads about 0.941.
    EXPECT_NEAR(renderer->colour.x, 240.0f / 255.0f, 1e-6f);
    ASSERT_EQ(renderer->materials.size(), 2u);
    EXPECT_EQ(renderer->materials[1].surface, Surface::Stripes);
    EXPECT_EQ(renderer->materials[1].MainTextureOffset(), glm::vec2(0.5f, 0.0f));

    const DrawList list = Collect();
    ASSERT_EQ(list.instances.size(), 2u);
    EXPECT_EQ(list.shadows.size(), 1u);
    // Turned a quarter about z, the capsule's long axis lies along x.
    EXPECT_NEAR(glm::length(glm::vec3(list.instances[0].model[1])), 1.0f, 1e-5f);
    // Column 1 of the matrix is where the unit y axis goes, free of translation, and its length is
    // the y size of 1. The absolute value accepts a turn in either direction.
    EXPECT_NEAR(std::abs(list.instances[0].model[1].x), 1.0f, 1e-5f);
}

TEST_F(MeshRendererTest, UnknownMeshKindInAFileNamesTheFieldAndTheChoices) {
    try {
        SceneLoader::LoadText(
            scene,
            R"({"objects": [{"name": "Oven", "components": [{"type": "MeshRenderer", "mesh": "Pyramid"}]}]})",
            "oven.json");
        ADD_FAILURE() << "an unknown mesh kind must be refused";
    } catch (const SceneError& e) {
        const std::string message = e.what();
        // The message has to lead from the file to the object, the field and the rejected value.
        // RoundedBox does not occur in the input, so it can only come from the valid choices.
        for (const char* part : {"oven.json", "Oven", "mesh", "Pyramid", "RoundedBox"})
            EXPECT_NE(message.find(part), std::string::npos) << part << " missing from: " << message;
    }
}

TEST_F(MeshRendererTest, TemplateCopiesDrawWithTheirOwnMaterials) {
    GameObject& note = scene.CreateTemplate("Banknote");
    MeshRenderer& source = note.AddComponent<MeshRenderer>();
    source.colour = Green;
    source.size = {0.36f, 0.04f, 0.2f};
    source.materials.resize(1);
    EXPECT_EQ(Collect().instances.size(), 0u) << "templates never draw";

    GameObject& a =
        scene.Instantiate(*scene.FindTemplate("Banknote").Get(), {1, 0, 0}, glm::quat(1, 0, 0, 0));
    GameObject& b =
        scene.Instantiate(*scene.FindTemplate("Banknote").Get(), {2, 0, 0}, glm::quat(1, 0, 0, 0));
    // Only the first copy is changed; the second one's offset staying at zero shows that copies do
    // not share their materials.
    a.GetComponent<MeshRenderer>()->GetMaterial(0).SetTextureOffset(Material::PropertyToId("_BaseMap"),
                                                                    {1, 1});
    const DrawList list = Collect();
    ASSERT_EQ(list.instances.size(), 2u);
    EXPECT_EQ(CountColour(list, Green), 2);
    EXPECT_EQ(b.GetComponent<MeshRenderer>()->GetMaterial(0).MainTextureOffset(), glm::vec2(0.0f));
    // With no rotation and a scale of 1, this entry is the x size taken from the template. Both
    // copies have the same size, so either may come first.
    EXPECT_EQ(list.instances[0].model[0][0], 0.36f);
}

}  // namespace
}  // namespace engine
