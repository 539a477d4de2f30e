#pragma once
// Draws the scene's UI model (engine/ui) through a UiPass. The window loop calls Draw once a
// frame after the scene pass, between the pass's BeginFrame and EndFrame:
//
//   1. World-space labels, fills and pictures, far to near, seen through the main camera: a label stands
//      upright at its object's position, its fontSize in world units; a fill lies in its object's
//      local XY plane. Behind the camera or off the screen they are not drawn, and neither is one
//      that would overlap the HUD (what the objects with RectLayout::keepWorldClear draw) or, a
//      label, one not wholly on the screen: the UiPass leaves them out (UiPass::KeepClear). A
//      label or picture that would overlap a nearer one of another object is left out too (a
//      zone's own picture, name and price, siblings, stand together).
//   2. Screen-space elements in UiTree order, the order hit testing uses, so what is drawn on
//      top is what takes the touch: on each object its button face (or its fill), then its label.
//   3. The floating virtual stick, while a drag holds it.
//
// Panel-group opacity multiplies down the tree, and a subtree at 0 draws nothing. An object's
// own scale (a button's click pulse) scales what it and everything under it draw, about its
// pivot; hit testing keeps the unscaled rect. Drawing never clicks: a button looks pressed while
// the EventSystem holds it pressed under the pointer, and the EventSystem does the clicking. A
// button's face takes the colour of the FillImage on its object. The button that keys or the
// gamepad selected (EventSystem::FocusVisible) stands in a gold halo.
//
// Layout is in screen pixels (Screen, which the app keeps at the drawable size); the UiPass
// draws in window points. Once warmed to the scene's UI a frame allocates nothing.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/ui_pass.h"
#include "engine/ui/screen.h"

namespace engine {

class Button;
class Camera;
class Component;
class FillImage;
class GameObject;
class Label;
class Pictogram;
struct PictogramArt;
class Scene;
class Transform;
class UiPass;
class VirtualStick;

class UiModelDrawer {
public:
    // The face of a button whose object has no FillImage.
    static constexpr glm::vec4 DefaultButtonColour{0.98f, 0.62f, 0.18f, 1.0f};

    UiModelDrawer();

    void Draw(Scene& scene, UiPass& ui);

private:
    // Where an object's screen rect is drawn: layout pixels p go to offset + p * scale.
    struct Placement {
        const Transform* transform = nullptr;
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
    };
    struct WorldItem {
        GameObject* object;
        const Label* label;  // one of the three
        const FillImage* fill;
        const Pictogram* picture;
        glm::vec3 viewport;  // of the object's position
        float alpha;
        int order;  // in the walk: breaks ties of depth
        // A label's or a picture's box as it would be drawn, in points, and whether it is: one
        // that would cover a nearer one of another object's is left out (LayOutWorld). A label
        // keeps its text size.
        glm::vec2 boxLo{0.0f};
        glm::vec2 boxSize{0.0f};
        float textSize = 0.0f;
        bool shown = false;
    };
    struct ScreenItem {
        GameObject* object;
        const Label* label;
        const FillImage* fill;
        const Button* button;
        const Pictogram* picture;
        ScreenRect rect;  // as drawn, pixels
        float scale;      // of text and rounding
        float alpha;
        bool pressed;
        bool focused;    // selected by keys or the gamepad
        bool keepClear;  // HUD: world-space UI stays off what it draws
    };
    // What an object carries, by the dynamic type of each component.
    enum Kind : std::uint8_t {
        KindLabel = 1,
        KindFill = 2,
        KindButton = 4,
        KindStick = 8,
        KindLayout = 16,
        KindPicture = 32,
    };

    std::uint8_t KindOf(const Component& component);
    void Collect(Scene& scene, Camera* camera);
    void DrawWorldLabel(const WorldItem& item, UiPass& ui) const;
    void DrawWorldFill(const WorldItem& item, const Camera& camera, UiPass& ui);
    // Where each world picture would be drawn, and which are: nearest first, a picture whose
    // square overlaps one already kept is left out. Far zones' pictures keep their least size
    // while the perspective draws them together, and a heap of them reads as nothing.
    void LayOutWorld(const Camera& camera, const UiPass& ui);
    bool LabelBox(WorldItem& item, const Camera& camera, const UiPass& ui) const;
    // The picture's square in points; false when it is not drawn (too small or large, cut by the
    // screen's edge, or over the HUD).
    bool PictureSquare(const WorldItem& item, const Camera& camera, const UiPass& ui, glm::vec2& lo,
                       float& size) const;
    void DrawWorldPicture(const WorldItem& item, UiPass& ui);
    void DrawScreenItem(const ScreenItem& item, UiPass& ui);
    // A picture's shapes in the square at `lo`, `size` points across.
    void DrawArt(const PictogramArt& art, glm::vec2 lo, float size, UiPass& ui);
    // What a screen item covers, in points: its face or fill, else its label's plate (or bare
    // text); nothing for a label without text.
    UiRect CoverOf(const ScreenItem& item, const UiPass& ui) const;
    // A screen label's plate round its text, laid in `rect` (points).
    UiRect PlateOf(const Label& label, const UiRect& rect, float size, const UiPass& ui) const;
    // The label's text size in its rect: its own, or smaller where it fits its width.
    float FittedSize(const Label& label, const UiRect& rect, float size, const UiPass& ui) const;
    void DrawStick(UiPass& ui) const;
    // Points of the object's local XY plane projected to window points; false when any lies
    // behind the camera.
    bool Project(const std::vector<glm::vec2>& local, const glm::mat4& toWorld, const Camera& camera,
                 std::vector<glm::vec2>& out) const;

    const Screen* screen = nullptr;
    float pointsPerPixel = 1.0f;
    Ref<Camera> mainCamera;
    const VirtualStick* drawnStick = nullptr;
    float stickAlpha = 1.0f;
    // Found once per component type: a pointer compare is cheaper than casting every
    // component of the scene to each UI type every frame.
    std::unordered_map<const std::type_info*, std::uint8_t> kinds;
    std::vector<Placement> placements;
    std::vector<WorldItem> worldItems;
    std::vector<ScreenItem> screenItems;
    std::vector<glm::vec2> localPoints, clipped, points;
};

}  // namespace engine
