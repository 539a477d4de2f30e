#pragma once
// The screen-space UI drawn with Dear ImGui over the 3D frame: text, fill bars, panels with
// opacity and buttons. Positions and sizes are in window points from the top left; the font is
// rasterised at the screen's pixel density so text stays sharp. World-space labels are
// projected by the caller. The game never calls ImGui: it feeds this through the UI model.
// The pointer comes from the window's engine events (mouse or first finger), so tests and the
// bot press buttons the same way a player does.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/window_event.h"

struct ImGuiContext;
struct ImFont;

namespace engine {

class Window;

enum class Anchor { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

enum class FillMethod { Horizontal, Vertical, Radial };

// World-space UI (labels and fills projected from the scene) or the screen's own.
enum class UiLayer : std::uint8_t { Screen, World };
enum class UiShape : std::uint8_t { Text, Panel, Fill, Polygon, Circle };

struct UiRect {
    glm::vec2 position{0.0f};  // top left
    glm::vec2 size{0.0f};
};

// One shape as the pass handed it to ImGui, with the rect it covers (a text's drop shadow
// included) and the name of the object that drew it.
struct UiSubmission {
    UiLayer layer;
    UiShape shape;
    UiRect rect;
    std::string_view owner;
};

struct TextStyle {
    float size = 32.0f;  // points
    glm::vec4 colour{1.0f};
    Anchor anchor = Anchor::Centre;
    bool shadow = true;  // a soft dark drop shadow keeps white text readable on the bright floor
};

class UiPass {
public:
    static constexpr const char* DefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr float FontSize = 48.0f;  // points the atlas is made for; other sizes scale it

    explicit UiPass(Window& window, std::string fontPath = DefaultFontPath);
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    // Feed every window event; mouse and touch move the pointer.
    void HandleEvent(const WindowEvent& event);

    void BeginFrame(float deltaSeconds);
    // Draws everything since BeginFrame into the current frame.
    void EndFrame();

    void Text(std::string_view text, glm::vec2 position, const TextStyle& style);
    glm::vec2 MeasureText(std::string_view text, float size) const;
    // A rounded rectangle filled to `amount` (0..1) over its background.
    void Fill(const UiRect& rect, float amount, glm::vec4 background, glm::vec4 fill,
              FillMethod method = FillMethod::Horizontal, float rounding = -1.0f);
    void Panel(const UiRect& rect, glm::vec4 colour, float rounding = -1.0f);
    // A filled convex polygon, corners in order (either way round): fills projected from the world.
    void Polygon(std::span<const glm::vec2> points, glm::vec4 colour);
    // A filled disc, or a ring of `thickness` points when that is above 0.
    void Circle(glm::vec2 centre, float radius, glm::vec4 colour, float thickness = 0.0f);
    // True on the frame the button is released over after being pressed on it.
    bool Button(std::string_view id, const UiRect& rect, std::string_view label, glm::vec4 colour,
                float textSize = 30.0f);
    // Only the look of a chunky button, for buttons that are clicked elsewhere: `face` in `colour`
    // over a darker lip `lip` points below it; pressed, the face sinks most of the way into the
    // lip and dims. Returns the face as drawn.
    UiRect ButtonFace(const UiRect& face, glm::vec4 colour, float lip, bool pressed, float rounding = -1.0f);
    // The lip a button of `height` points stands on, and how far a pressed face sinks into it.
    static float ButtonLip(float height);
    static float ButtonSink(float lip);

    // The HUD's rects of this frame (cleared by BeginFrame). While the world layer is on, a text
    // or polygon whose rect overlaps one of them is left out, and so is a text that does not lie
    // wholly on the screen: a label cut at the edge cannot be read, and one under the wallet
    // would show through it.
    void KeepClear(const UiRect& rect);
    void SetLayer(UiLayer layer);
    // Whether a shape covering `rect` would be drawn in the current layer: a world fill made of
    // several shapes asks for all of it at once, so it never shows in part.
    bool Admits(UiShape shape, const UiRect& rect) const;
    // Names what is drawn next in the record (the object's name must outlive the frame).
    void SetOwner(std::string_view owner);
    // Keeps every submission of the frames to come until the next BeginFrame: tests check the
    // layout with what was really drawn.
    void RecordSubmissions(bool on);
    const std::vector<UiSubmission>& Submissions() const { return submissions; }

    // Panel groups nest: everything drawn inside has its alpha multiplied by each opacity.
    void PushOpacity(float opacity);
    void PopOpacity();

    bool WantsPointer() const;     // the pointer is over a button being used
    float PixelsPerPoint() const;  // drawable pixels per window point: UI laid out in pixels divides by it
    bool FontLoaded() const;       // false when the built-in font stands in for the file
    // Whether the font atlas's pixels are still held in memory: only until its texture is made.
    bool KeepsFontPixels() const;
    const std::string& FontPath() const { return fontPath; }

private:
    Window& window;
    std::string fontPath;
    bool fontLoaded = false;
    bool inFrame = false;
    float opacity = 1.0f;
    std::vector<float> opacityStack;
    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;
    bool wantsPointer = false;
    UiLayer layer = UiLayer::Screen;
    std::string_view owner;
    bool recording = false;
    std::vector<UiRect> keptClear;
    std::vector<UiSubmission> submissions;
    // Whether a world shape covering `rect` may be drawn; records it when it may.
    bool Submit(UiShape shape, const UiRect& rect);
    glm::vec2 pointer{-1.0f};
    bool pointerDown = false;
    bool pointerPressed = false;  // went down since the last frame, even if already up again
    std::int64_t finger = -1;     // the touch that drives the pointer
};

}  // namespace engine
