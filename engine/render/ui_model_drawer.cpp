#include "engine/render/ui_model_drawer.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/camera/camera.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/virtual_stick.h"
#include "engine/render/ui_pass.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "engine/ui/pictogram.h"
#include "engine/ui/pictogram_book.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_tree.h"

namespace engine {
namespace {

constexpr float kRounding = 16.0f;    // reference pixels, screen panels and buttons
constexpr float kFocusMargin = 6.0f;  // reference pixels the focus halo stands out by
constexpr glm::vec4 kFocusColour{1.0f, 0.82f, 0.25f, 1.0f};
// Round a screen label's text, a share of its size on each side.
constexpr glm::vec2 kPlatePadding{0.45f, 0.12f};
constexpr float kWorldRounding = 0.25f;  // of the shorter side, world fills
constexpr int kCornerSegments = 6;
constexpr int kCircleSegments = 48;
constexpr float kMinTextPixels = 2.0f;  // smaller is unreadable: a label far away is left out
// A label brushing the lens would cover the screen many times over; it is left out too.
constexpr float kMaxTextScreens = 2.0f;

// Stops NaN and infinity at the door; one such value would spoil the bounds and the points
// computed from it.
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// An object's scale as the UI sees it: a pulse can pass through 0, a mirror is not a UI thing.
glm::vec2 PulseScale(const glm::vec3& scale) {
    // A non-finite axis falls back to 1, the unscaled size, and a sign is dropped: (-0.5, NaN)
    // becomes (0.5, 1).
    return {std::abs(Finite(scale.x, 1.0f)), std::abs(Finite(scale.y, 1.0f))};
}

// There is no default case, so a compiler can warn when a shape is added; the last return only
// serves a value outside the enumerators.
FillMethod MethodOf(FillShape shape) {
    switch (shape) {
        case FillShape::Horizontal:
            return FillMethod::Horizontal;
        case FillShape::Vertical:
            return FillMethod::Vertical;
        case FillShape::Radial:
            return FillMethod::Radial;
    }
    return FillMethod::Horizontal;
}

// All three anchors are centred vertically, so the y passed along with them must be the middle of
// the text, not its top.
Anchor AnchorOf(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Left:
            return Anchor::Left;
        case TextAlignment::Centre:
            return Anchor::Centre;
        case TextAlignment::Right:
            return Anchor::Right;
    }
    return Anchor::Centre;
}

// How far the text's box reaches left of the point it is aligned on, as a share of its width.
float AlignShare(TextAlignment alignment) {
    // DrawScreenItem reads the same share the other way round, as the point across the rect that
    // the text hangs on: 0 is the left edge, 1 the right.
    switch (alignment) {
        case TextAlignment::Left:
            return 0.0f;
        case TextAlignment::Centre:
            return 0.5f;
        case TextAlignment::Right:
            return 1.0f;
    }
    return 0.5f;
}

// A button that cannot be pressed now reads as greyed out, keeping a hint of its colour.
glm::vec4 Greyed(glm::vec4 colour) {
    // The luma weights add up to 1, so the grey lies between 0.55 and 0.85. White has luma 1 and
    // ends at 0.2 * 1 + 0.8 * 0.85 = 0.88; black ends at 0.8 * 0.55 = 0.44. Alpha is kept.
    const float luma = glm::dot(glm::vec3(colour), glm::vec3(0.3f, 0.59f, 0.11f));
    return {glm::mix(glm::vec3(colour), glm::vec3(0.55f + 0.3f * luma), 0.8f), colour.w};
}

// Light text gets a drop shadow to stand out on the bright floor; dark text on a light panel
// reads better without one.
bool WantsShadow(glm::vec4 colour) {
    // Alpha plays no part. Pure green, at 0.59, counts as light; pure red, at 0.3, does not.
    return glm::dot(glm::vec3(colour), glm::vec3(0.3f, 0.59f, 0.11f)) > 0.5f;
}

// Expects lo to be the smaller corner. A box that only touches the screen's edge still counts as
// visible.
bool Outside(glm::vec2 lo, glm::vec2 hi, glm::vec2 screen) {
    return hi.x < 0.0f || hi.y < 0.0f || lo.x > screen.x || lo.y > screen.y;
}

// The result is positive, so a depth that passes a test against it can be divided by or used as a
// distance.
float NearOf(const Camera& camera) {
    return std::isfinite(camera.near) && camera.near > 0.0f ? camera.near : 0.01f;
}

// Clockwise from twelve o'clock as seen from the front (looking along the object's +z).
glm::vec2 OnCircle(float angle, float radius) {
    // Sine goes to x and cosine to y, so angle 0 gives (0, radius) and a quarter turn gives
    // (radius, 0). Here y points up, unlike on the screen.
    return {std::sin(angle) * radius, std::cos(angle) * radius};
}

// Writes a closed convex outline of 4 * (6 + 1) = 28 points, starting at the top of the +x, +y
// corner and turning the same way as OnCircle.
void RoundedRect(glm::vec2 half, float radius, std::vector<glm::vec2>& out) {
    out.clear();
    // With a larger radius the corner centres would pass each other and the outline would cross
    // itself, which neither ClipAtMost nor a convex fill can take.
    radius = std::min(radius, std::min(half.x, half.y));
    const glm::vec2 corners[] = {{half.x, half.y}, {half.x, -half.y}, {-half.x, -half.y}, {-half.x, half.y}};
    const glm::vec2 inward[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    // Corner c covers the quarter turn that starts at c * 90 degrees, which is why the corners are
    // listed in turning order; another order would tangle the outline.
    for (int c = 0; c < 4; ++c) {
        const glm::vec2 centre = corners[c] + inward[c] * radius;
        // Both ends of the arc are emitted. The straight sides need no points of their own: they
        // join one corner's last point to the next corner's first.
        for (int i = 0; i <= kCornerSegments; ++i) {
            const float angle =
                glm::half_pi<float>() *
                (static_cast<float>(c) + static_cast<float>(i) / static_cast<float>(kCornerSegments));
            out.push_back(centre + OnCircle(angle, radius));
        }
    }
}

// Keeps the part of a convex polygon where the coordinate `axis` is at most `limit`.
void ClipAtMost(const std::vector<glm::vec2>& in, int axis, float limit, std::vector<glm::vec2>& out) {
    // in and out must be different vectors, since out is emptied before in is read.
    out.clear();
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The modulo closes the outline, so the edge from the last point back to the first is
        // clipped as well.
        const glm::vec2 a = in[i], b = in[(i + 1) % n];
        const bool aIn = a[axis] <= limit, bIn = b[axis] <= limit;
        if (aIn) out.push_back(a);
        // An edge with one end on each side adds its crossing point. From -1 to 3 with limit 1 the
        // factor is (1 + 1) / (3 + 1) = 0.5, the middle of the edge. The ends differ along the
        // axis here, so the divisor is not zero.
        if (aIn != bIn) out.push_back(a + (b - a) * ((limit - a[axis]) / (b[axis] - a[axis])));
    }
}

}  // namespace

UiModelDrawer::UiModelDrawer() {
    placements.reserve(32);
    // Room for 48 + 28 + 2 = 78 points, more than either the circle or the rounded rectangle
    // needs, so the outlines cause no allocation while drawing.
    localPoints.reserve(kCircleSegments + 4 * (kCornerSegments + 1) + 2);
    clipped.reserve(localPoints.capacity() + 2);
    points.reserve(clipped.capacity());
}

std::uint8_t UiModelDrawer::KindOf(const Component& component) {
    const std::type_info& type = typeid(component);
    if (auto it = kinds.find(&type); it != kinds.end()) return it->second;
    const Component* c = &component;
    std::uint8_t kind = 0;
    if (dynamic_cast<const Label*>(c)) kind |= KindLabel;
    if (dynamic_cast<const FillImage*>(c)) kind |= KindFill;
    if (dynamic_cast<const Button*>(c)) kind |= KindButton;
    if (dynamic_cast<const VirtualStick*>(c)) kind |= KindStick;
    if (dynamic_cast<const RectLayout*>(c)) kind |= KindLayout;
    if (dynamic_cast<const Pictogram*>(c)) kind |= KindPicture;
    kinds.emplace(&type, kind);
    return kind;
}

void UiModelDrawer::Draw(Scene& scene, UiPass& ui) {
    screen = &Screen::Of(scene);
    pointsPerPixel = 1.0f / ui.PixelsPerPoint();
    Camera* camera = mainCamera.Get();
    if (camera == nullptr || !camera->IsActiveAndEnabled()) {
        camera = Camera::Main(scene);
        mainCamera = camera;
    }
    Collect(scene, camera);
    for (const ScreenItem& item : screenItems)
        if (item.keepClear) ui.KeepClear(CoverOf(item, ui));

    if (camera != nullptr) {
        ui.SetLayer(UiLayer::World);
        // Far to near, so a nearer price covers a farther one; on one object the fill goes under
        // the label.
        std::sort(worldItems.begin(), worldItems.end(), [](const WorldItem& a, const WorldItem& b) {
            if (a.viewport.z != b.viewport.z) return a.viewport.z > b.viewport.z;
            return a.order < b.order;
        });
        LayOutWorld(*camera, ui);
        for (const WorldItem& item : worldItems) {
            ui.SetOwner(item.object->Name());
            if (item.label != nullptr)
                DrawWorldLabel(item, ui);
            else if (item.picture != nullptr)
                DrawWorldPicture(item, ui);
            else
                DrawWorldFill(item, *camera, ui);
        }
        ui.SetLayer(UiLayer::Screen);
    }
    for (const ScreenItem& item : screenItems) {
        ui.SetOwner(item.object->Name());
        DrawScreenItem(item, ui);
    }
    ui.SetOwner("VirtualStick");
    DrawStick(ui);
    ui.SetOwner({});
    // No pointer into the scene outlives the frame; the lists keep their storage.
    worldItems.clear();
    screenItems.clear();
    placements.clear();
    drawnStick = nullptr;
}

void UiModelDrawer::Collect(Scene& scene, Camera* camera) {
    worldItems.clear();
    screenItems.clear();
    placements.clear();
    drawnStick = nullptr;
    const EventSystem* events = scene.FindSystem<EventSystem>();
    const Button* held = events != nullptr && events->IsPointerDown() ? events->Pressed() : nullptr;
    const GameObject* focused = events != nullptr && events->FocusVisible() ? events->Selected() : nullptr;
    const glm::vec2 pointer = events != nullptr ? events->PointerPosition() : glm::vec2(-1.0f);
    const float near = camera != nullptr ? NearOf(*camera) : 0.0f;
    int order = 0;

    UiTree::Walk(scene, [&](const UiNode& node) {
        GameObject& object = *node.object;
        const Transform& transform = object.transform();
        // The walk goes depth first, so the parent's placement is the last one still open.
        while (!placements.empty() && placements.back().transform != transform.Parent())
            placements.pop_back();
        const Placement parent = placements.empty() ? Placement{} : placements.back();

        const Label* label = nullptr;
        const FillImage* fill = nullptr;
        const Button* button = nullptr;
        const VirtualStick* stick = nullptr;
        const RectLayout* layout = nullptr;
        const Pictogram* picture = nullptr;
        for (const auto& c : object.Components()) {
            if (!c->IsEnabled()) continue;
            const std::uint8_t kind = KindOf(*c);
            if (kind == 0) continue;
            const Component* component = c.get();
            if ((kind & KindLabel) && label == nullptr) label = static_cast<const Label*>(component);
            if ((kind & KindFill) && fill == nullptr) fill = static_cast<const FillImage*>(component);
            if ((kind & KindButton) && button == nullptr) button = static_cast<const Button*>(component);
            if ((kind & KindStick) && stick == nullptr) stick = static_cast<const VirtualStick*>(component);
            if ((kind & KindLayout) && layout == nullptr) layout = static_cast<const RectLayout*>(component);
            if ((kind & KindPicture) && picture == nullptr)
                picture = static_cast<const Pictogram*>(component);
        }
        // A picture with nothing to show is not drawn at all.
        if (picture != nullptr && PictogramBook::Find(picture->name) == nullptr) picture = nullptr;

        const glm::vec2 pivot =
            layout != nullptr ? node.rect.min + layout->pivot * node.rect.size : node.rect.Centre();
        const glm::vec2 scale = PulseScale(transform.LocalScale());
        Placement own{&transform, parent.offset + pivot * (1.0f - scale) * parent.scale,
                      scale * parent.scale};
        const ScreenRect drawn{own.offset + node.rect.min * own.scale, node.rect.size * own.scale};
        const bool pressed = button != nullptr && button == held && node.rect.Contains(pointer);
        // What lies on a pressed button sinks with its face.
        if (pressed) {
            const float lip = UiPass::ButtonLip(drawn.size.y * pointsPerPixel);
            own.offset.y += UiPass::ButtonSink(lip) / pointsPerPixel;
        }
        placements.push_back(own);

        if (!(node.alpha > 0.0f)) return;
        const bool worldPicture = picture && picture->worldSpace;
        if (camera != nullptr &&
            ((label && label->worldSpace) || (fill && fill->worldSpace) || worldPicture)) {
            const glm::vec3 viewport = camera->WorldToViewportPoint(transform.Position());
            if (viewport.z >= near) {
                if (fill && fill->worldSpace)
                    worldItems.push_back({&object, nullptr, fill, nullptr, viewport, node.alpha, order++});
                if (worldPicture)
                    worldItems.push_back({&object, nullptr, nullptr, picture, viewport, node.alpha, order++});
                if (label && label->worldSpace)
                    worldItems.push_back({&object, label, nullptr, nullptr, viewport, node.alpha, order++});
            }
        }
        const Label* screenLabel = label && !label->worldSpace ? label : nullptr;
        const FillImage* screenFill = fill && !fill->worldSpace ? fill : nullptr;
        const Pictogram* screenPicture = picture && !picture->worldSpace ? picture : nullptr;
        if (button || screenLabel || screenFill || screenPicture) {
            const float textScale = std::min(own.scale.x, own.scale.y);
            screenItems.push_back({&object, screenLabel, screenFill, button, screenPicture, drawn, textScale,
                                   node.alpha, pressed, button != nullptr && &object == focused,
                                   layout != nullptr && layout->keepWorldClear});
        }
        if (stick != nullptr && stick->IsActiveAndEnabled()) {
            drawnStick = stick;
            stickAlpha = node.alpha;
        }
    });
}

bool UiModelDrawer::LabelBox(WorldItem& item, const Camera& camera, const UiPass& ui) const {
    const Label& label = *item.label;
    if (label.text.empty()) return false;
    const float k = pointsPerPixel;
    const float worldHeight = label.fontSize * std::abs(item.object->transform().LossyScale().y);
    float pixels = worldHeight / camera.ViewHeightAt(item.viewport.z) * screen->Size().y;
    if (!(pixels >= kMinTextPixels) || pixels > kMaxTextScreens * screen->Size().y) return false;
    pixels = std::max(pixels, Finite(label.minHeight, 0.0f) * screen->Scale());
    item.textSize = pixels * k;
    const glm::vec2 at = screen->ViewportToScreen(item.viewport) * k;
    item.boxSize = ui.MeasureText(label.text, item.textSize);
    item.boxLo = {at.x - item.boxSize.x * AlignShare(label.alignment), at.y - 0.5f * item.boxSize.y};
    if (Outside(item.boxLo, item.boxLo + item.boxSize, screen->Size() * k)) return false;
    return ui.Admits(UiShape::Text, {item.boxLo, item.boxSize});
}

void UiModelDrawer::DrawWorldLabel(const WorldItem& item, UiPass& ui) const {
    if (!item.shown) return;
    const Label& label = *item.label;
    const glm::vec2 at{item.boxLo.x + item.boxSize.x * AlignShare(label.alignment),
                       item.boxLo.y + 0.5f * item.boxSize.y};
    ui.PushOpacity(item.alpha);
    ui.Text(label.text, at,
            TextStyle{item.textSize, label.colour, AnchorOf(label.alignment), WantsShadow(label.colour)});
    ui.PopOpacity();
}

bool UiModelDrawer::Project(const std::vector<glm::vec2>& local, const glm::mat4& toWorld,
                            const Camera& camera, std::vector<glm::vec2>& out) const {
    // All or nothing: a point behind the camera would project to a misleading place, so the whole
    // shape is refused. On false, out may hold the first few points and must not be drawn. It must
    // also be a different vector from local.
    out.clear();
    const float near = NearOf(camera);
    for (const glm::vec2& p : local) {
        const glm::vec3 world(toWorld * glm::vec4(p, 0.0f, 1.0f));
        const glm::vec3 viewport = camera.WorldToViewportPoint(world);
        if (!(viewport.z >= near)) return false;
        out.push_back(screen->ViewportToScreen(viewport) * pointsPerPixel);
    }
    return true;
}

void UiModelDrawer::DrawWorldFill(const WorldItem& item, const Camera& camera, UiPass& ui) {
    const FillImage& fill = *item.fill;
    const glm::vec2 size{std::abs(Finite(fill.worldSize.x, 0.0f)), std::abs(Finite(fill.worldSize.y, 0.0f))};
    if (!(size.x > 0.0f && size.y > 0.0f)) return;
    const glm::mat4& toWorld = item.object->transform().LocalToWorld();
    const bool radial = fill.shape == FillShape::Radial;
    const float radius = 0.5f * std::min(size.x, size.y);

    if (radial) {
        localPoints.clear();
        for (int i = 0; i < kCircleSegments; ++i)
            localPoints.push_back(OnCircle(
                glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(kCircleSegments), radius));
    } else {
        RoundedRect(0.5f * size, kWorldRounding * std::min(size.x, size.y), localPoints);
    }
    if (!Project(localPoints, toWorld, camera, points)) return;
    glm::vec2 lo = points[0], hi = points[0];
    for (const glm::vec2& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Seen edge on, or scaled down to nothing (a station popping in), it would leave a speck.
    if (Outside(lo, hi, screen->Size() * pointsPerPixel) || hi.x - lo.x < 0.5f || hi.y - lo.y < 0.5f) return;
    if (!ui.Admits(UiShape::Polygon, {lo, hi - lo})) return;

    ui.PushOpacity(item.alpha);
    ui.Polygon(points, fill.backColour);
    const float amount = fill.FillAmount();
    if (amount > 0.0f && radial) {
        // Quarter turns at most, so every piece stays convex.
        const float sweep = glm::two_pi<float>() * amount;
        for (float done = 0.0f; done < sweep; done += glm::half_pi<float>()) {
            const float to = std::min(sweep, done + glm::half_pi<float>());
            const int steps =
                std::max(2, static_cast<int>(std::ceil(12.0f * (to - done) / glm::half_pi<float>())));
            clipped.clear();
            clipped.push_back(glm::vec2(0.0f));
            for (int i = 0; i <= steps; ++i)
                clipped.push_back(
                    OnCircle(done + (to - done) * static_cast<float>(i) / static_cast<float>(steps), radius));
            if (Project(clipped, toWorld, camera, points)) ui.Polygon(points, fill.colour);
        }
    } else if (amount > 0.0f) {
        // Horizontal grows from the left edge (-x), vertical from the bottom edge (-y).
        const int axis = fill.shape == FillShape::Horizontal ? 0 : 1;
        ClipAtMost(localPoints, axis, -0.5f * size[axis] + size[axis] * amount, clipped);
        if (Project(clipped, toWorld, camera, points)) ui.Polygon(points, fill.colour);
    }
    ui.PopOpacity();
}

void UiModelDrawer::DrawArt(const PictogramArt& art, glm::vec2 lo, float size, UiPass& ui) {
    for (const PictogramShape& shape : art.shapes) {
        switch (shape.kind) {
            case PictogramShapeKind::Polygon:
                if (shape.points.size() < 3) break;
                points.clear();
                for (const glm::vec2& p : shape.points) points.push_back(lo + p * size);
                ui.Polygon(points, shape.colour);
                break;
            case PictogramShapeKind::Circle:
                ui.Circle(lo + shape.centre * size, shape.radius * size, shape.colour);
                break;
            case PictogramShapeKind::Ring:
                ui.Circle(lo + shape.centre * size, shape.radius * size, shape.colour,
                          std::max(1.0f, shape.thickness * size));
                break;
        }
    }
}

void UiModelDrawer::LayOutWorld(const Camera& camera, const UiPass& ui) {
    // The list runs far to near: the nearest boxes are kept first.
    for (auto it = worldItems.rbegin(); it != worldItems.rend(); ++it) {
        WorldItem& item = *it;
        if (item.label != nullptr) {
            item.shown = LabelBox(item, camera, ui);
        } else if (item.picture != nullptr) {
            float side = 0.0f;
            item.shown = PictureSquare(item, camera, ui, item.boxLo, side);
            item.boxSize = glm::vec2(side);
        } else {
            continue;
        }
        if (!item.shown) continue;
        // A zone's own picture, name and price stand together; only another object's boxes
        // push it out.
        const Transform* group = item.object->transform().Parent();
        const glm::vec2 lo = item.boxLo, hi = lo + item.boxSize;
        for (auto kept = worldItems.rbegin(); kept != it; ++kept) {
            if (!kept->shown || (kept->label == nullptr && kept->picture == nullptr)) continue;
            if (group != nullptr && kept->object->transform().Parent() == group) continue;
            const glm::vec2 keptHi = kept->boxLo + kept->boxSize;
            if (lo.x < keptHi.x && kept->boxLo.x < hi.x && lo.y < keptHi.y && kept->boxLo.y < hi.y) {
                item.shown = false;
                break;
            }
        }
    }
}

bool UiModelDrawer::PictureSquare(const WorldItem& item, const Camera& camera, const UiPass& ui,
                                  glm::vec2& lo, float& size) const {
    const Pictogram& picture = *item.picture;
    if (PictogramBook::Find(picture.name) == nullptr) return false;
    const float k = pointsPerPixel;
    const float worldHeight =
        Finite(picture.worldSize, 0.0f) * std::abs(item.object->transform().LossyScale().y);
    float pixels = worldHeight / camera.ViewHeightAt(item.viewport.z) * screen->Size().y;
    if (!(pixels >= kMinTextPixels) || pixels > kMaxTextScreens * screen->Size().y) return false;
    pixels = std::max(pixels, Finite(picture.minHeight, 0.0f) * screen->Scale());
    size = pixels * k;
    const glm::vec2 at =
        screen->ViewportToScreen(item.viewport) * k - glm::vec2(0.0f, size * Finite(picture.lift, 0.0f));
    lo = at - 0.5f * size;
    // Like a label, a picture cut at the screen's edge is left out whole.
    const glm::vec2 edge = screen->Size() * k;
    if (lo.x < 0.0f || lo.y < 0.0f || lo.x + size > edge.x || lo.y + size > edge.y) return false;
    return ui.Admits(UiShape::Polygon, {lo, glm::vec2(size)});
}

void UiModelDrawer::DrawWorldPicture(const WorldItem& item, UiPass& ui) {
    if (!item.shown) return;
    const PictogramArt* art = PictogramBook::Find(item.picture->name);
    if (art == nullptr) return;
    const float size = item.boxSize.x;
    ui.PushOpacity(item.alpha);
    if (item.picture->plate.w > 0.0f) ui.Circle(item.boxLo + 0.5f * size, 0.5f * size, item.picture->plate);
    DrawArt(*art, item.boxLo, size, ui);
    ui.PopOpacity();
}

void UiModelDrawer::DrawScreenItem(const ScreenItem& item, UiPass& ui) {
    const float k = pointsPerPixel;
    const UiRect rect{item.rect.min * k, item.rect.size * k};
    // Reference pixels to points, with the object's pulse.
    const float unit = screen->Scale() * item.scale * k;
    const float rounding = std::min(kRounding * unit, 0.5f * std::min(rect.size.x, rect.size.y));
    ui.PushOpacity(item.alpha);
    UiRect textRect = rect;
    if (item.button != nullptr) {
        if (item.focused) {
            // A halo around the face and its lip: where Enter or A would press.
            const float margin = kFocusMargin * unit;
            const float lip = UiPass::ButtonLip(rect.size.y);
            ui.Panel({rect.position - margin, rect.size + glm::vec2(2.0f * margin, 2.0f * margin + lip)},
                     kFocusColour, rounding + margin);
        }
        glm::vec4 colour = item.fill != nullptr ? item.fill->colour : DefaultButtonColour;
        if (!item.button->IsInteractable()) colour = Greyed(colour);
        textRect = ui.ButtonFace(rect, colour, UiPass::ButtonLip(rect.size.y), item.pressed, rounding);
    } else if (item.fill != nullptr) {
        ui.Fill(rect, item.fill->FillAmount(), item.fill->backColour, item.fill->colour,
                MethodOf(item.fill->shape), rounding);
    }
    if (item.picture != nullptr) {
        if (const PictogramArt* art = PictogramBook::Find(item.picture->name)) {
            const float side = std::min(rect.size.x, rect.size.y);
            const glm::vec2 lo = rect.position + 0.5f * (rect.size - glm::vec2(side));
            if (item.picture->plate.w > 0.0f) ui.Circle(lo + 0.5f * side, 0.5f * side, item.picture->plate);
            DrawArt(*art, lo, side, ui);
        }
    }
    if (item.label != nullptr && !item.label->text.empty()) {
        const Label& label = *item.label;
        const float size = FittedSize(label, textRect, label.fontSize * unit, ui);
        if (size > 0.0f && size <= kMaxTextScreens * screen->Size().y * k) {
            if (label.plate.w > 0.0f) {
                const UiRect plate = PlateOf(label, textRect, size, ui);
                ui.Panel(plate, label.plate, std::min(rounding, 0.5f * plate.size.y));
            }
            const glm::vec2 at{textRect.position.x + textRect.size.x * AlignShare(label.alignment),
                               textRect.position.y + 0.5f * textRect.size.y};
            ui.Text(label.text, at,
                    TextStyle{size, label.colour, AnchorOf(label.alignment), WantsShadow(label.colour)});
        }
    }
    ui.PopOpacity();
}

float UiModelDrawer::FittedSize(const Label& label, const UiRect& rect, float size, const UiPass& ui) const {
    if (!label.fitWidth || !(size > 0.0f) || !(rect.size.x > 0.0f)) return size;
    const float width = ui.MeasureText(label.text, size).x;
    return width > rect.size.x ? size * rect.size.x / width : size;
}

UiRect UiModelDrawer::PlateOf(const Label& label, const UiRect& rect, float size, const UiPass& ui) const {
    const glm::vec2 extent = ui.MeasureText(label.text, size);
    const glm::vec2 pad =
        label.plate.w > 0.0f ? glm::vec2(kPlatePadding.x, kPlatePadding.y) * size : glm::vec2(0.0f);
    const glm::vec2 at{rect.position.x + rect.size.x * AlignShare(label.alignment),
                       rect.position.y + 0.5f * rect.size.y};
    const glm::vec2 lo{at.x - extent.x * AlignShare(label.alignment), at.y - 0.5f * extent.y};
    return {glm::floor(lo - pad), extent + 2.0f * pad};
}

UiRect UiModelDrawer::CoverOf(const ScreenItem& item, const UiPass& ui) const {
    const float k = pointsPerPixel;
    const UiRect rect{item.rect.min * k, item.rect.size * k};
    if (item.button != nullptr || item.fill != nullptr) return rect;
    if (item.label == nullptr || item.label->text.empty()) return {};
    const float size =
        FittedSize(*item.label, rect, item.label->fontSize * screen->Scale() * item.scale * k, ui);
    return PlateOf(*item.label, rect, size, ui);
}

void UiModelDrawer::DrawStick(UiPass& ui) const {
    if (drawnStick == nullptr || !drawnStick->IsDragging()) return;
    const float k = pointsPerPixel;
    const float radius = drawnStick->RadiusPixels() * k;
    const glm::vec2 base = drawnStick->BasePosition() * k;
    const glm::vec2 knob = drawnStick->KnobPosition() * k;
    // Only the red, green and blue are reused; each call below gives its own alpha.
    const glm::vec4 shade{0.25f, 0.13f, 0.05f, 1.0f};
    ui.PushOpacity(stickAlpha);
    // A soft well where the press began: a fading halo, a tinted disc and a light rim.
    ui.Circle(base, radius * 1.12f, {glm::vec3(shade), 0.07f});
    // The discs overlap, so the tint deepens inwards: 0.07 at the outer band, and about 0.28 where
    // all three lie, from 1 - 0.93 * 0.92 * 0.84.
    ui.Circle(base, radius * 1.05f, {glm::vec3(shade), 0.08f});
    ui.Circle(base, radius, {glm::vec3(shade), 0.16f});
    // The thickness makes this a ring. The minimum of 2 points keeps the rim visible on a small
    // stick; a radius of 100 gives 5.
    ui.Circle(base, radius, {1.0f, 1.0f, 1.0f, 0.6f}, std::max(2.0f, radius * 0.05f));
    // The knob: a white cap over its own soft shadow, a faint ring giving it an edge.
    const float knobRadius = radius * 0.45f;
    // The shadow comes first and is shifted down, as y grows downwards in points.
    ui.Circle(knob + glm::vec2(0.0f, knobRadius * 0.12f), knobRadius * 1.04f, {glm::vec3(shade), 0.3f});
    ui.Circle(knob, knobRadius, {1.0f, 1.0f, 1.0f, 0.95f});
    ui.Circle(knob, knobRadius * 0.8f, {glm::vec3(shade), 0.12f}, std::max(1.5f, knobRadius * 0.06f));
    ui.PopOpacity();
}

}  // namespace engine
