#include "engine/ui/rect_layout.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_registry.h"

namespace engine {

void RectLayout::Describe(TypeBuilder<RectLayout>& t) {
    t.Field("anchor", &RectLayout::anchor);
    t.Field("pivot", &RectLayout::pivot);
    t.Field("offset", &RectLayout::offset);
    t.Field("size", &RectLayout::size);
    t.Field("stretch", &RectLayout::stretch);
    t.Field("raycastTarget", &RectLayout::raycastTarget);
    t.Field("keepWorldClear", &RectLayout::keepWorldClear);
}

ScreenRect RectLayout::Place(const ScreenRect& parent, float scale) const {
    if (stretch) return parent;
    // A negative size counts as zero. With the default anchor, pivot and size, a 1080 x 1920
    // parent at the origin and scale 2 give 200 x 200 pixels at (440, 860).
    glm::vec2 pixels = glm::max(size, glm::vec2(0)) * scale;
    glm::vec2 anchorPoint = parent.min + anchor * parent.size;
    return {anchorPoint + offset * scale - pivot * pixels, pixels};
}

ScreenRect RectLayout::Rect() const {
    return RectOf(gameObject());
}

ScreenRect RectLayout::RectOf(const GameObject& object) {
    const Screen& screen = Screen::Of(object.scene());
    const Transform* parent = object.transform().Parent();
    ScreenRect outer = parent ? RectOf(parent->gameObject()) : screen.SafeRect();
    const RectLayout* layout = object.GetComponent<RectLayout>();
    return layout && layout->IsEnabled() ? layout->Place(outer, screen.Scale()) : outer;
}

void RectLayout::OnEnable() {
    UiRegistry::Of(scene()).Add(*this);
}

void RectLayout::OnDisable() {
    UiRegistry::RemoveFrom(scene(), *this);
}

}  // namespace engine
