// Every engine folder has <folder>/<folder>.h bringing its public headers; this file is built
// with the engine tests, so a missing umbrella, one that no longer compiles on its own terms or
// one that drops a public header breaks the build. tests/CMakeLists.txt refuses a folder
// without its umbrella, so a new folder cannot be forgotten here.
#include "engine/anim/anim.h"
#include "engine/app/app.h"
#include "engine/camera/camera.h"
#include "engine/core/core.h"
#include "engine/events/events.h"
#include "engine/fx/fx.h"
#include "engine/input/input.h"
#include "engine/io/io.h"
#include "engine/mesh/mesh.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/pool/pool.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"
#include "engine/sdk/sdk.h"
#include "engine/store/store.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// One type of each public header, folder by folder: an umbrella that stops including one of
// them fails here.
template <class... T>
constexpr bool Complete = ((sizeof(T) > 0) && ...);

static_assert(Complete<Animator, IkSolver>);
static_assert(Complete<EngineLoop, NullPlatform, Platform, WindowedLoop>);
static_assert(Complete<Camera, CameraBrain, CameraPose, VirtualCamera, VirtualCameraRegistry>);
static_assert(Complete<Component, GameObject, Prefab, RoutineScheduler, Scene, SceneSystem, Transform,
                       Ref<GameObject>>);
static_assert(Complete<Event<int>>);
static_assert(Complete<Audio, AudioClip, AudioMixer, AudioRecipes, AudioSource, Haptics, NullAudioDevice,
                       ParticleEffect, ParticleEffectSystem>);
static_assert(Complete<VirtualStick, WindowEvent>);
static_assert(Complete<SceneError, SceneLoader>);
static_assert(Complete<DrawList, Material, MeshData, MeshRenderer, MeshRendererSystem>);
static_assert(Complete<NavAgent, NavSurface, NavSystem, NavWorld>);
static_assert(Complete<Collider, Physics, PhysicsSystem, PhysicsWorld, RigidBody>);
static_assert(Complete<ObjectPool>);
static_assert(Complete<Renderer, SceneRenderer, UiModelDrawer, UiPass, Window, WindowPlatform>);
static_assert(Complete<Routine, Wait, WaitUnscaled, NextFrame>);
static_assert(Complete<PublisherSdk, SdkApp, SdkPump>);
static_assert(Complete<PrefsStore, SettingsFile, StoreError>);
static_assert(Complete<TweenHandle, Tweens>);
static_assert(
    Complete<Button, ButtonCall, EventSystem, FillImage, Label, PanelGroup, RectLayout, Screen, UiTree>);

}  // namespace
}  // namespace engine
