#include "engine/camera/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// Angles are in degrees. The expected z is the distance along the camera's forward axis, negative
// behind it.
struct ProjectionCase {
    const char* name;
    glm::vec3 cameraPosition;
    glm::vec3 cameraEuler;
    float aspect;
    glm::vec3 world;
    glm::vec3 expected;
};

// A 90 degree lens: at depth d the view spans -d..d vertically, and aspect times that across.
TEST(Camera, WorldToViewportPointAtCentreEdgesAndBehind) {
    // In the wide case the view at depth 10 spans -20..20 across, so x = 10 lies at (10/20 + 1)/2
    // = 0.75. Behind the camera, 2/-5 = -0.4 gives 0.5 - 0.2 = 0.3. In the camera plane the depth
    // is 0, and the expected centre rules out a plain division by it.
    const ProjectionCase cases[] = {
        {"centre", {0, 0, 0}, {0, 0, 0}, 1, {0, 0, 10}, {0.5f, 0.5f, 10}},
        {"right edge", {0, 0, 0}, {0, 0, 0}, 1, {10, 0, 10}, {1, 0.5f, 10}},
        {"left edge", {0, 0, 0}, {0, 0, 0}, 1, {-10, 0, 10}, {0, 0.5f, 10}},
        {"top edge, y up", {0, 0, 0}, {0, 0, 0}, 1, {0, 10, 10}, {0.5f, 1, 10}},
        {"lower left quarter", {0, 0, 0}, {0, 0, 0}, 1, {-5, -5, 10}, {0.25f, 0.25f, 10}},
        {"wide view", {0, 0, 0}, {0, 0, 0}, 2, {10, 0, 10}, {0.75f, 0.5f, 10}},
        {"moved camera", {3, 4, 5}, {0, 0, 0}, 1, {3, 4, 7}, {0.5f, 0.5f, 2}},
        // Turned to face +x, its right is -z.
        {"yawed camera", {0, 0, 0}, {0, 90, 0}, 1, {10, 0, -10}, {1, 0.5f, 10}},
        // Pitched 45 degrees down from above: the origin straight ahead.
        {"pitched camera", {0, 10, -10}, {45, 0, 0}, 1, {0, 0, 0}, {0.5f, 0.5f, std::sqrt(200.0f)}},
        {"behind, on the axis", {0, 0, 0}, {0, 0, 0}, 1, {0, 0, -5}, {0.5f, 0.5f, -5}},
        // Behind the camera x and y fall inside 0..1 mirrored: only the depth tells.
        {"behind, off the axis", {0, 0, 0}, {0, 0, 0}, 1, {2, 1, -5}, {0.3f, 0.4f, -5}},
        {"in the camera plane", {0, 0, 0}, {0, 0, 0}, 1, {0, 0, 0}, {0.5f, 0.5f, 0}},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        GameObject& o = scene.CreateObject("Camera");
        o.transform().SetPosition(c.cameraPosition);
        o.transform().SetRotation(EulerDegrees(c.cameraEuler));
        Camera& cam = o.AddComponent<Camera>();
        cam.fieldOfView = 90;
        cam.aspect = c.aspect;
        glm::vec3 v = cam.WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
    }
}

TEST(Camera, MatricesProjectLikeWorldToViewportPoint) {
    Scene scene;
    GameObject& o = scene.CreateObject("Camera");
    o.transform().SetPosition({2, 9, -7});
    // The direction runs from the camera at (2, 9, -7) to the origin, so the first point probed
    // below lies on the view axis.
    o.transform().SetRotation(LookRotation(glm::vec3(-2, -9, 7)));
    Camera& cam = o.AddComponent<Camera>();
    cam.fieldOfView = 50;
    cam.aspect = 0.5625f;
    cam.near = 0.5f;
    cam.far = 80;
    const glm::mat4 viewProjection = cam.ProjectionMatrix() * cam.ViewMatrix();
    for (glm::vec3 p : {glm::vec3(0), glm::vec3(1.5f, 0, 2), glm::vec3(-3, 1, -1), glm::vec3(4, -2, 6)}) {
        glm::vec4 clip = viewProjection * glm::vec4(p, 1);
        glm::vec3 v = cam.WorldToViewportPoint(p);
        // A perspective matrix puts the view depth in w, so it must equal the depth returned as z.
        EXPECT_NEAR(clip.w, v.z, 1e-4f);
        // Dividing by w gives -1..1, and halving and shifting maps that to the viewport's 0..1.
        EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, v.x, 1e-5f);
        EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, v.y, 1e-5f);
    }
    // The near and far planes land on the ends of GL's depth range.
    glm::vec3 eye = o.transform().Position(), ahead = o.transform().Forward();
    // The distances 0.5 and 80 repeat the near and far values set above and must change with them.
    glm::vec4 nearClip = viewProjection * glm::vec4(eye + ahead * 0.5f, 1);
    glm::vec4 farClip = viewProjection * glm::vec4(eye + ahead * 80.0f, 1);
    EXPECT_NEAR(nearClip.z / nearClip.w, -1, 1e-4f);
    EXPECT_NEAR(farClip.z / farClip.w, 1, 1e-4f);
}

// A narrow screen widens the vertical angle until the view spans the minimum across; a wide
// one keeps its own; the widening stops at kMaxFieldOfView. Drawing and projection agree.
TEST(Camera, ANarrowScreenWidensTheViewToItsMinimumAcross) {
    struct Case {
        const char* name;
        float aspect;
        float minAcross;
        float vertical;  // expected
    } cases[] = {
        {"landscape keeps its own", 16.0f / 9.0f, 56, 55},
        {"off", 0.5625f, 0, 55},
        {"portrait widens", 0.5625f, 56,
         glm::degrees(2 * std::atan(std::tan(glm::radians(28.0f)) / 0.5625f))},
        {"capped", 0.2f, 90, Camera::kMaxFieldOfView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Camera& cam = scene.CreateObject("Camera").AddComponent<Camera>();
        cam.fieldOfView = 55;
        cam.aspect = c.aspect;
        cam.minHorizontalFieldOfView = c.minAcross;
        EXPECT_NEAR(cam.VerticalFieldOfView(), c.vertical, 1e-3f);
        // A point on the top edge of the view at depth 10 projects to y = 1, in both paths.
        const float top = 10 * std::tan(glm::radians(c.vertical) * 0.5f);
        EXPECT_NEAR(cam.WorldToViewportPoint({0, top, 10}).y, 1, 1e-4f);
        const glm::vec4 clip = cam.ProjectionMatrix() * cam.ViewMatrix() * glm::vec4(0, top, 10, 1);
        EXPECT_NEAR(clip.y / clip.w, 1, 1e-4f);
        EXPECT_NEAR(cam.ViewHeightAt(10), 2 * top, 1e-3f);
    }
    Scene scene;
    Camera& upright = scene.CreateObject("Camera").AddComponent<Camera>();
    upright.aspect = 0.5625f;
    upright.minHorizontalFieldOfView = 56;
    // Its right edge sits 28 degrees off the axis.
    EXPECT_NEAR(upright.WorldToViewportPoint({10 * std::tan(glm::radians(28.0f)), 0, 10}).x, 1, 1e-4f);
}

TEST(Camera, UnusableLensIsWarnedAboutAndStillProjectsFinitely) {
    Log::Capture log;
    Scene scene;
    Camera& cam = scene.CreateObject("Camera").AddComponent<Camera>();
    // A zero angle, a NaN aspect and a negative near plane: each alone could put infinities or NaN
    // into the projection.
    cam.fieldOfView = 0;
    cam.aspect = std::nanf("");
    cam.near = -1;
    // Called by hand after the fields are set, so that the lens check sees these values and not
    // the defaults.
    cam.Awake();
    EXPECT_TRUE(log.Contains("unusable lens"));
    glm::vec3 v = cam.WorldToViewportPoint({1, 1, 5});
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    glm::mat4 p = cam.ProjectionMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
}

// Each camera created before the main one fails a single condition: no tag, a disabled component
// or an inactive object.
TEST(Camera, MainIsTheFirstLiveCameraTaggedMainCamera) {
    Scene scene;
    Camera *disabled, *inactive, *main;
    {
        auto build = scene.Build();
        scene.CreateObject("Untagged").AddComponent<Camera>();
        GameObject& d = scene.CreateObject("Disabled");
        d.SetTag("MainCamera");
        disabled = &d.AddComponent<Camera>();
        disabled->SetEnabled(false);
        GameObject& parent = scene.CreateObject("Rig");
        GameObject& i = scene.CreateObject("Inactive", &parent.transform());
        i.SetTag("MainCamera");
        i.SetActive(false);
        inactive = &i.AddComponent<Camera>();
        GameObject& m = scene.CreateObject("Main", &parent.transform());
        m.SetTag("MainCamera");
        main = &m.AddComponent<Camera>();
    }
    EXPECT_EQ(Camera::Main(scene), main);
    main->gameObject().SetActive(false);
    // With the main one inactive the answer is null; the live but untagged camera is not used in
    // its place.
    EXPECT_EQ(Camera::Main(scene), nullptr);
    inactive->gameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(scene), inactive);
}

}  // namespace
}  // namespace engine
