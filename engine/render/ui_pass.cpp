#include "engine/render/ui_pass.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <filesystem>
#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec3.hpp>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/window.h"

namespace engine {
namespace {

ImVec2 Im(glm::vec2 v) {
    return {v.x, v.y};
}

// The share of the text's extent to subtract from the given position: BottomRight moves the text
// by its full width and height, TopLeft leaves it alone.
glm::vec2 AnchorFactor(Anchor anchor) {
    switch (anchor) {
        case Anchor::TopLeft:
            return {0.0f, 0.0f};
        case Anchor::Top:
            return {0.5f, 0.0f};
        case Anchor::TopRight:
            return {1.0f, 0.0f};
        case Anchor::Left:
            return {0.0f, 0.5f};
        case Anchor::Centre:
            return {0.5f, 0.5f};
        case Anchor::Right:
            return {1.0f, 0.5f};
        case Anchor::BottomLeft:
            return {0.0f, 1.0f};
        case Anchor::Bottom:
            return {0.5f, 1.0f};
        case Anchor::BottomRight:
            return {1.0f, 1.0f};
    }
    return {0.5f, 0.5f};
}

// A negative rounding asks for the default, at most 16 and never over half the shorter side: a bar
// 20 high gets 10. Zero is respected and gives square corners.
float DefaultRounding(const UiRect& rect, float rounding) {
    if (rounding >= 0.0f) return rounding;
    return std::min(16.0f, 0.5f * std::min(rect.size.x, rect.size.y));
}

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.position.x < b.position.x + b.size.x && b.position.x < a.position.x + a.size.x &&
           a.position.y < b.position.y + b.size.y && b.position.y < a.position.y + a.size.y;
}

bool Inside(const UiRect& rect, glm::vec2 screen) {
    return rect.position.x >= 0.0f && rect.position.y >= 0.0f && rect.position.x + rect.size.x <= screen.x &&
           rect.position.y + rect.size.y <= screen.y;
}

UiRect Bounds(std::span<const glm::vec2> points) {
    glm::vec2 lo = points[0], hi = points[0];
    for (const glm::vec2& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi - lo};
}

// The overload with an error_code reports an unreadable path as false where the other would throw.
bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

UiPass::UiPass(Window& w, std::string path) : window(w), fontPath(std::move(path)) {
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;

    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0.0f, 0.0f);
    style.WindowBorderSize = 0.0f;
    style.WindowRounding = 0.0f;
    style.FrameRounding = 12.0f;

    // Text is drawn in points; rasterising at the pixel density keeps it sharp on high-DPI screens.
    const float pixelScale = std::max(1.0f, window.PixelScale());
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    // Latin-1 (the "×" of counts) and the arrow of "6 → 7"; ImGui keeps the pointer, so static.
    static const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2192, 0x2192, 0};
    config.GlyphRanges = kGlyphs;
    // ImGui aborts on a font file it cannot open, so the path is checked first.
    if (FileExists(fontPath))
        font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), FontSize * pixelScale, &config);
    fontLoaded = font != nullptr;
    if (!fontLoaded) {
        Log::Warning("ui: font " + fontPath + " not found; using the built-in font");
        ImFontConfig fallback;
        fallback.SizePixels = 13.0f * pixelScale;
        font = io.Fonts->AddFontDefault(&fallback);
    }
    io.FontGlobalScale = 1.0f / pixelScale;
    // Built now so text can be measured before the first frame.
    io.Fonts->Build();

    io.BackendPlatformName = "breadshop";
#ifdef __EMSCRIPTEN__
    ImGui_ImplOpenGL3_Init("#version 300 es");
#else
    ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
    opacityStack.reserve(8);
    keptClear.reserve(8);
}

UiPass::~UiPass() {
    // Another context may be current by now. An open frame is ended first, and the renderer shuts
    // down before the context that holds its data is destroyed.
    ImGui::SetCurrentContext(context);
    if (inFrame) ImGui::EndFrame();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context);
}

// Merges the mouse and one finger into a single pointer. A finger of -1 means that no touch owns
// it.
void UiPass::HandleEvent(const WindowEvent& event) {
    switch (event.type) {
        case WindowEventType::MouseMove:
            pointer = event.position;
            break;
        case WindowEventType::MouseDown:
            if (event.mouseButton != MouseButton::Left) break;
            pointer = event.position;
            // pointerDown follows the button, while pointerPressed remembers the press until the
            // next BeginFrame, even if the release comes first.
            pointerDown = pointerPressed = true;
            break;
        case WindowEventType::MouseUp:
            if (event.mouseButton == MouseButton::Left) pointerDown = false;
            break;
        case WindowEventType::TouchDown:
            if (finger >= 0) break;  // a second finger does not steal the pointer
            finger = event.fingerId;
            pointer = event.position;
            pointerDown = pointerPressed = true;
            break;
        case WindowEventType::TouchMove:
            if (event.fingerId == finger) pointer = event.position;
            break;
        case WindowEventType::TouchUp:
            // Lifting a finger that does not own the pointer must not release it.
            if (event.fingerId != finger) break;
            pointer = event.position;
            pointerDown = false;
            finger = -1;
            break;
        // The release may go to another window and never arrive here, so the pointer is let go
        // now.
        case WindowEventType::FocusLost:
            pointerDown = false;
            finger = -1;
            break;
        default:
            break;
    }
}

void UiPass::BeginFrame(float deltaSeconds) {
    ImGui::SetCurrentContext(context);
    ImGui_ImplOpenGL3_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The first NewFrame made the font texture; glyph metrics stay in the atlas, the pixels on the
    // GPU (a megabyte at the game's font size).
    if (io.Fonts->TexPixelsAlpha8 != nullptr || io.Fonts->TexPixelsRGBA32 != nullptr)
        io.Fonts->ClearTexData();
    const glm::ivec2 points = window.Size();
    const glm::ivec2 pixels = window.DrawableSize();
    io.DisplaySize = ImVec2(static_cast<float>(points.x), static_cast<float>(points.y));
    if (points.x > 0 && points.y > 0)
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(pixels.x) / static_cast<float>(points.x),
                                            static_cast<float>(pixels.y) / static_cast<float>(points.y));
    // The game's clock decides; ImGui refuses a zero step.
    io.DeltaTime = deltaSeconds > 0.0f ? deltaSeconds : 1.0f / 60.0f;
    // A tap that went down and up between two frames still counts as one press and release.
    io.MousePos = ImVec2(pointer.x, pointer.y);
    io.MouseDown[0] = pointerDown || pointerPressed;
    pointerPressed = false;
    ImGui::NewFrame();
    inFrame = true;
    opacity = 1.0f;
    opacityStack.clear();
    keptClear.clear();
    submissions.clear();
    layer = UiLayer::Screen;
    owner = {};

    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##screen", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoScrollWithMouse);
}

void UiPass::KeepClear(const UiRect& rect) {
    if (rect.size.x > 0.0f && rect.size.y > 0.0f) keptClear.push_back(rect);
}

void UiPass::SetLayer(UiLayer value) {
    layer = value;
}

void UiPass::SetOwner(std::string_view value) {
    owner = value;
}

void UiPass::RecordSubmissions(bool on) {
    recording = on;
    if (on) submissions.reserve(512);
}

bool UiPass::Admits(UiShape shape, const UiRect& rect) const {
    if (layer != UiLayer::World) return true;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    if (shape == UiShape::Text && !Inside(rect, {screen.x, screen.y})) return false;
    for (const UiRect& clear : keptClear)
        if (Overlap(rect, clear)) return false;
    return true;
}

bool UiPass::Submit(UiShape shape, const UiRect& rect) {
    if (!Admits(shape, rect)) return false;
    if (recording) submissions.push_back({layer, shape, rect, owner});
    return true;
}

void UiPass::EndFrame() {
    if (!inFrame) return;
    // Asked once all the frame's buttons have been submitted, and stored, so WantsPointer answers
    // for the last finished frame until the next one ends.
    wantsPointer = ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive();
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    inFrame = false;
}

glm::vec2 UiPass::MeasureText(std::string_view text, float size) const {
    // No width limit and a wrap width of 0: only line breaks in the text start new lines. The end
    // pointer is passed because a string_view need not end in a zero.
    const ImVec2 measured = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    return {measured.x, measured.y};
}

void UiPass::Text(std::string_view text, glm::vec2 position, const TextStyle& style) {
    if (!inFrame || text.empty()) return;
    const glm::vec2 extent = MeasureText(text, style.size);
    const glm::vec2 topLeft = glm::floor(position - extent * AnchorFactor(style.anchor));
    const float drop = style.shadow ? std::max(1.0f, style.size * 0.07f) : 0.0f;
    if (!Submit(UiShape::Text, {topLeft, extent + glm::vec2(0.0f, drop)})) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (style.shadow) {
        const ImU32 shade =
            ImGui::ColorConvertFloat4ToU32(ImVec4(0.25f, 0.13f, 0.05f, 0.55f * style.colour.w * opacity));
        draw->AddText(font, style.size, Im(topLeft + glm::vec2(0.0f, drop)), shade, begin, end);
    }
    const ImU32 colour = ImGui::ColorConvertFloat4ToU32(
        ImVec4(style.colour.x, style.colour.y, style.colour.z, style.colour.w * opacity));
    draw->AddText(font, style.size, Im(topLeft), colour, begin, end);
}

void UiPass::Fill(const UiRect& rect, float amount, glm::vec4 background, glm::vec4 fill, FillMethod method,
                  float rounding) {
    if (!inFrame) return;
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (!Submit(UiShape::Fill, rect)) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    auto colour = [&](glm::vec4 c) {
        return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w * opacity));
    };
    const glm::vec2 lo = rect.position, hi = rect.position + rect.size;

    if (method == FillMethod::Radial) {
        // A pie from twelve o'clock, clockwise, cut into quarter turns so every piece is convex.
        const glm::vec2 centre = 0.5f * (lo + hi);
        const float radius = 0.5f * std::min(rect.size.x, rect.size.y);
        draw->AddCircleFilled(Im(centre), radius, colour(background), 48);
        const float start = -glm::half_pi<float>();
        const float sweep = glm::two_pi<float>() * amount;
        for (float done = 0.0f; done < sweep; done += glm::half_pi<float>()) {
            const float to = std::min(sweep, done + glm::half_pi<float>());
            draw->PathLineTo(Im(centre));
            draw->PathArcTo(Im(centre), radius, start + done, start + to, 16);
            draw->PathFillConvex(colour(fill));
        }
        return;
    }

    const float round = DefaultRounding(rect, rounding);
    draw->AddRectFilled(Im(lo), Im(hi), colour(background), round);
    if (amount <= 0.0f) return;
    glm::vec2 clipLo = lo, clipHi = hi;
    if (method == FillMethod::Horizontal)
        clipHi.x = lo.x + rect.size.x * amount;
    else
        clipLo.y = hi.y - rect.size.y * amount;
    draw->PushClipRect(Im(clipLo), Im(clipHi), true);
    draw->AddRectFilled(Im(lo), Im(hi), colour(fill), round);
    draw->PopClipRect();
}

void UiPass::Panel(const UiRect& rect, glm::vec4 colour, float rounding) {
    if (!inFrame || !Submit(UiShape::Panel, rect)) return;
    const ImU32 c = ImGui::ColorConvertFloat4ToU32(ImVec4(colour.x, colour.y, colour.z, colour.w * opacity));
    ImGui::GetWindowDrawList()->AddRectFilled(Im(rect.position), Im(rect.position + rect.size), c,
                                              DefaultRounding(rect, rounding));
}

bool UiPass::Button(std::string_view id, const UiRect& rect, std::string_view label, glm::vec4 colour,
                    float textSize) {
    // ImGui asserts on an invisible button without a size, so an empty rect returns before
    // reaching it.
    if (!inFrame || rect.size.x <= 0.0f || rect.size.y <= 0.0f) return false;
    // Each button uses the same inner name, so the id alone tells them apart and must be unique
    // within the frame.
    ImGui::PushID(id.data(), id.data() + id.size());
    ImGui::SetCursorScreenPos(Im(rect.position));
    // The whole rect takes the click, lip included, and does not move with the face.
    const bool clicked = ImGui::InvisibleButton("##button", Im(rect.size));
    const bool held = ImGui::IsItemActive();
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();

    // A chunky button: a darker lip below that the face sinks into while held.
    const float lip = ButtonLip(rect.size.y);
    const float shade = hovered && !held ? 1.06f : 1.0f;
    // The face is shortened so that face and lip together fill the rect: a height of 100 gives a
    // lip of 8 and a face of 92. The brighter hover colour is capped at 1.
    const UiRect face =
        ButtonFace({rect.position, rect.size - glm::vec2(0.0f, lip)},
                   glm::vec4(glm::min(glm::vec3(colour) * shade, glm::vec3(1.0f)), colour.w), lip, held);
    if (!label.empty()) {
        TextStyle style;
        style.size = textSize;
        style.anchor = Anchor::Centre;
        // Centred in the returned face, so the text sinks with it.
        Text(label, face.position + 0.5f * face.size, style);
    }
    return clicked;
}

// Eight percent of the height, with a floor of 2 that applies up to a height of 25.
float UiPass::ButtonLip(float height) {
    return std::max(2.0f, height * 0.08f);
}

// Less than the whole lip, so 30 percent of it still shows under a pressed face.
float UiPass::ButtonSink(float lip) {
    return lip * 0.7f;
}

// The rect passed in is the face at rest, and the lip reaches below it by lip points; callers must
// leave that room. The returned rect is where the face was drawn.
UiRect UiPass::ButtonFace(const UiRect& face, glm::vec4 colour, float lip, bool pressed, float rounding) {
    const float sink = pressed ? ButtonSink(lip) : 0.0f;
    const UiRect base{face.position + glm::vec2(0.0f, lip), face.size};
    const UiRect drawn{face.position + glm::vec2(0.0f, sink), face.size};
    // The lip is a full copy of the face in a darker shade, shifted down and drawn first, so only
    // its lower edge remains visible.
    Panel(base, glm::vec4(glm::vec3(colour) * 0.65f, colour.w), rounding);
    // Held, the face also dims a little, which still reads on a flat button without a lip.
    Panel(drawn, pressed ? glm::vec4(glm::vec3(colour) * 0.88f, colour.w) : colour, rounding);
    return drawn;
}

void UiPass::Polygon(std::span<const glm::vec2> points, glm::vec4 colour) {
    if (!inFrame || points.size() < 3 || !Submit(UiShape::Polygon, Bounds(points))) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // ImGui's anti-aliased fringe goes outwards only for corners clockwise on screen (y down).
    float twiceArea = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 a = points[i], b = points[(i + 1) % points.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if (twiceArea >= 0.0f)
        for (const glm::vec2& p : points) draw->PathLineTo(Im(p));
    else
        for (std::size_t i = points.size(); i-- > 0;) draw->PathLineTo(Im(points[i]));
    draw->PathFillConvex(
        ImGui::ColorConvertFloat4ToU32(ImVec4(colour.x, colour.y, colour.z, colour.w * opacity)));
}

void UiPass::Circle(glm::vec2 centre, float radius, glm::vec4 colour, float thickness) {
    if (!inFrame || !(radius > 0.0f) || !Submit(UiShape::Circle, {centre - radius, glm::vec2(2.0f * radius)}))
        return;
    const ImU32 c = ImGui::ColorConvertFloat4ToU32(ImVec4(colour.x, colour.y, colour.z, colour.w * opacity));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (thickness > 0.0f)
        draw->AddCircle(Im(centre), radius, c, 0, thickness);
    else
        draw->AddCircleFilled(Im(centre), radius, c, 0);
}

void UiPass::PushOpacity(float value) {
    // The old value is saved instead of being divided back out later, which would fail after a
    // factor of 0. Pushing 0.5 inside 0.5 gives 0.25.
    opacityStack.push_back(opacity);
    opacity *= std::clamp(value, 0.0f, 1.0f);
}

void UiPass::PopOpacity() {
    // A pop without a push is ignored and leaves the opacity as it was.
    if (opacityStack.empty()) return;
    opacity = opacityStack.back();
    opacityStack.pop_back();
}

bool UiPass::WantsPointer() const {
    return wantsPointer;
}
float UiPass::PixelsPerPoint() const {
    // A scale of zero or less becomes 1, so callers can divide by the result.
    const float scale = window.PixelScale();
    return scale > 0.0f ? scale : 1.0f;
}
bool UiPass::FontLoaded() const {
    return fontLoaded;
}

bool UiPass::KeepsFontPixels() const {
    ImGui::SetCurrentContext(context);
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    return atlas.TexPixelsAlpha8 != nullptr || atlas.TexPixelsRGBA32 != nullptr;
}

}  // namespace engine
