#pragma once
// Where a screen-space UI element sits: a rectangle placed inside the rectangle of its nearest
// ancestor with a RectLayout (the whole screen at the top). Every screen-space element on an
// object (Label, FillImage, Button) takes this rect; an object without a RectLayout takes its
// parent's.
//
// Placement, all in reference pixels and screen directions (x right, y down):
//   anchor   the point of the parent rect it hangs from, 0..1 ((0, 0) top left, (1, 1) bottom right)
//   pivot    the point of this rect that sits on the anchor, 0..1 of its own size
//   offset   moves it from the anchor
//   size     its width and height
//   stretch  ignore the above and cover the parent rect (full-screen panels and blockers)
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/type_builder.h"
#include "engine/ui/screen.h"

namespace engine {

class GameObject;

class RectLayout : public Component {
public:
    glm::vec2 anchor{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 offset{0};
    glm::vec2 size{100.0f};
    bool stretch = false;
    // Catches touches inside its rect (a panel's background), so they do not reach what lies
    // under it: buttons beneath, or the floor where the virtual stick would start.
    bool raycastTarget = false;
    // The HUD: what this object draws on screen (its fill, button face or label plate) is kept
    // clear of world-space labels and fills, which are left out where they would overlap it.
    bool keepWorldClear = false;

    // This rect inside `parent`, with reference pixels scaled by `scale`.
    ScreenRect Place(const ScreenRect& parent, float scale) const;
    // This rect on the scene's screen, through the rects of the ancestors.
    ScreenRect Rect() const;
    // The rect an object's screen-space elements use.
    static ScreenRect RectOf(const GameObject& object);

    // Listed with the scene's UiRegistry while live, for the UI walk.
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<RectLayout>& t);
};

}  // namespace engine
