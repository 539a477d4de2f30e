#include "game/helpers/pictograms.h"

#include <array>

#include "engine/ui/pictogram_book.h"

namespace game {

namespace {

using engine::PictogramArt;
using glm::vec2;
using glm::vec4;

// A small palette, dark outlines against the white plate the zones draw behind.
constexpr vec4 kInk{0.27f, 0.17f, 0.10f, 1.0f};
constexpr vec4 kWood{0.62f, 0.38f, 0.20f, 1.0f};
constexpr vec4 kCrust{0.80f, 0.47f, 0.16f, 1.0f};
constexpr vec4 kBread{0.96f, 0.70f, 0.28f, 1.0f};
constexpr vec4 kSteel{0.55f, 0.60f, 0.65f, 1.0f};
constexpr vec4 kDarkSteel{0.30f, 0.34f, 0.38f, 1.0f};
constexpr vec4 kGlass{0.62f, 0.83f, 0.95f, 1.0f};
constexpr vec4 kWater{0.22f, 0.56f, 0.92f, 1.0f};
constexpr vec4 kRed{0.86f, 0.26f, 0.22f, 1.0f};
constexpr vec4 kGreen{0.22f, 0.66f, 0.30f, 1.0f};
constexpr vec4 kCash{0.40f, 0.76f, 0.36f, 1.0f};
constexpr vec4 kSkin{0.98f, 0.80f, 0.64f, 1.0f};
constexpr vec4 kShirt{0.23f, 0.49f, 0.85f, 1.0f};
constexpr vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A loaf seen from the side: crust, a lighter top and three cuts.
void Loaf(PictogramArt& art, vec2 centre, float width) {
    const vec2 r{0.5f * width, 0.22f * width};
    art.Ellipse(centre, r + vec2(0.02f), kInk);
    art.Ellipse(centre, r, kCrust);
    art.Ellipse(centre - vec2(0.0f, 0.06f * width), r * vec2(0.85f, 0.6f), kBread);
    for (int i = -1; i <= 1; ++i) {
        const vec2 c = centre + vec2(0.28f * r.x * static_cast<float>(i), -0.05f * width);
        art.Polygon({c + vec2(-0.02f, 0.05f) * width * 2.0f, c + vec2(0.0f, -0.05f) * width * 2.0f,
                     c + vec2(0.02f, -0.05f) * width * 2.0f, c + vec2(0.0f, 0.05f) * width * 2.0f},
                    kCrust);
    }
}

void Plus(PictogramArt& art, vec2 centre, float size) {
    const float h = 0.5f * size, t = 0.16f * size;
    art.Circle(centre, 0.62f * size, kWhite);
    art.Box(centre - vec2(h, t), centre + vec2(h, t), kGreen);
    art.Box(centre - vec2(t, h), centre + vec2(t, h), kGreen);
}

// Chevron pointing right, its tip at `tip`.
void Chevron(PictogramArt& art, vec2 tip, float size, vec4 colour) {
    const float w = 0.34f * size, t = 0.2f * size, h = 0.5f * size;
    art.Polygon({tip + vec2(-w - t, -h), tip + vec2(-w, -h), tip, tip + vec2(-t, 0.0f)}, colour);
    art.Polygon({tip + vec2(-t, 0.0f), tip, tip + vec2(-w, h), tip + vec2(-w - t, h)}, colour);
}

void Person(PictogramArt& art, vec2 at, float scale, vec4 shirt, bool hat) {
    auto p = [&](float x, float y) { return at + vec2(x, y) * scale; };
    art.Polygon({p(-0.3f, 0.42f), p(-0.28f, 0.14f), p(-0.17f, 0.02f), p(0.17f, 0.02f), p(0.28f, 0.14f),
                 p(0.3f, 0.42f)},
                shirt);
    art.Circle(p(0.0f, -0.16f), 0.16f * scale, kInk);
    art.Circle(p(0.0f, -0.16f), 0.14f * scale, kSkin);
    if (hat) {
        art.Box(p(-0.13f, -0.36f), p(0.13f, -0.27f), kWhite);
        art.Circle(p(0.0f, -0.4f), 0.11f * scale, kWhite);
    }
}

PictogramArt Table() {
    PictogramArt art;
    art.Box({0.2f, 0.5f}, {0.3f, 0.92f}, kWood);
    art.Box({0.7f, 0.5f}, {0.8f, 0.92f}, kWood);
    art.Box({0.06f, 0.42f}, {0.94f, 0.55f}, kInk);
    art.Box({0.08f, 0.44f}, {0.92f, 0.53f}, kWood);
    Loaf(art, {0.5f, 0.28f}, 0.5f);
    return art;
}

PictogramArt Counter() {
    PictogramArt art;
    art.Box({0.08f, 0.5f}, {0.92f, 0.9f}, kInk);
    art.Box({0.11f, 0.53f}, {0.89f, 0.87f}, kWood);
    art.Box({0.06f, 0.44f}, {0.94f, 0.53f}, kInk);
    // A till on the counter.
    art.Polygon({{0.52f, 0.44f}, {0.56f, 0.22f}, {0.84f, 0.22f}, {0.86f, 0.44f}}, kDarkSteel);
    art.Box({0.6f, 0.26f}, {0.8f, 0.34f}, kGlass);
    Loaf(art, {0.3f, 0.37f}, 0.3f);
    return art;
}

PictogramArt Machine() {
    PictogramArt art;
    art.Box({0.12f, 0.12f}, {0.88f, 0.9f}, kInk);
    art.Box({0.15f, 0.15f}, {0.85f, 0.87f}, kSteel);
    art.Box({0.22f, 0.36f}, {0.78f, 0.78f}, kInk);
    art.Box({0.25f, 0.39f}, {0.75f, 0.75f}, vec4(0.98f, 0.62f, 0.22f, 1.0f));
    Loaf(art, {0.5f, 0.6f}, 0.36f);
    art.Circle({0.3f, 0.25f}, 0.05f, kRed);
    art.Circle({0.45f, 0.25f}, 0.05f, kDarkSteel);
    art.Box({0.58f, 0.22f}, {0.78f, 0.28f}, kDarkSteel);
    return art;
}

PictogramArt Sink() {
    PictogramArt art;
    // Tap: a post, an arm and a spout, a drop falling from it.
    art.Box({0.3f, 0.14f}, {0.4f, 0.52f}, kDarkSteel);
    art.Box({0.3f, 0.14f}, {0.68f, 0.22f}, kDarkSteel);
    art.Box({0.6f, 0.14f}, {0.68f, 0.32f}, kDarkSteel);
    art.Polygon({{0.64f, 0.34f}, {0.68f, 0.42f}, {0.6f, 0.42f}}, kWater);
    art.Circle({0.64f, 0.44f}, 0.045f, kWater);
    art.Polygon({{0.06f, 0.5f}, {0.94f, 0.5f}, {0.8f, 0.9f}, {0.2f, 0.9f}}, kInk);
    art.Polygon({{0.1f, 0.53f}, {0.9f, 0.53f}, {0.78f, 0.87f}, {0.22f, 0.87f}}, kSteel);
    art.Box({0.16f, 0.56f}, {0.84f, 0.62f}, kGlass);
    return art;
}

PictogramArt Car() {
    PictogramArt art;
    art.Polygon({{0.2f, 0.48f}, {0.32f, 0.22f}, {0.7f, 0.22f}, {0.82f, 0.48f}}, kInk);
    art.Polygon({{0.25f, 0.48f}, {0.35f, 0.26f}, {0.67f, 0.26f}, {0.77f, 0.48f}}, kRed);
    art.Polygon({{0.31f, 0.46f}, {0.39f, 0.3f}, {0.49f, 0.3f}, {0.49f, 0.46f}}, kGlass);
    art.Polygon({{0.53f, 0.46f}, {0.53f, 0.3f}, {0.63f, 0.3f}, {0.71f, 0.46f}}, kGlass);
    art.Box({0.04f, 0.45f}, {0.96f, 0.74f}, kInk);
    art.Box({0.07f, 0.48f}, {0.93f, 0.71f}, kRed);
    art.Box({0.84f, 0.52f}, {0.92f, 0.58f}, vec4(1.0f, 0.9f, 0.5f, 1.0f));
    for (float x : {0.27f, 0.73f}) {
        art.Circle({x, 0.74f}, 0.12f, kInk);
        art.Circle({x, 0.74f}, 0.05f, kSteel);
    }
    return art;
}

PictogramArt Door() {
    PictogramArt art;
    art.Box({0.2f, 0.08f}, {0.8f, 0.92f}, kInk);
    art.Box({0.25f, 0.13f}, {0.75f, 0.92f}, kWood);
    art.Box({0.32f, 0.2f}, {0.68f, 0.46f}, kGlass);
    art.Box({0.32f, 0.54f}, {0.68f, 0.84f}, kCrust);
    art.Circle({0.64f, 0.5f}, 0.045f, vec4(1.0f, 0.84f, 0.3f, 1.0f));
    return art;
}

// A clipboard with an arrow up: where the shop's upgrades are sold.
PictogramArt Office() {
    PictogramArt art;
    art.Box({0.18f, 0.14f}, {0.82f, 0.92f}, kInk);
    art.Box({0.22f, 0.18f}, {0.78f, 0.88f}, kWhite);
    art.Box({0.36f, 0.08f}, {0.64f, 0.2f}, kDarkSteel);
    art.Polygon({{0.5f, 0.3f}, {0.7f, 0.52f}, {0.3f, 0.52f}}, kGreen);
    art.Box({0.42f, 0.5f}, {0.58f, 0.78f}, kGreen);
    return art;
}

PictogramArt HireOffice() {
    PictogramArt art;
    Person(art, {0.44f, 0.52f}, 0.9f, kShirt, true);
    Plus(art, {0.76f, 0.3f}, 0.26f);
    return art;
}

PictogramArt Worker() {
    PictogramArt art;
    Person(art, {0.5f, 0.52f}, 1.0f, kShirt, true);
    return art;
}

PictogramArt AddWorker() {
    PictogramArt art;
    Person(art, {0.42f, 0.52f}, 0.9f, kShirt, true);
    Plus(art, {0.76f, 0.68f}, 0.26f);
    return art;
}

PictogramArt Speed() {
    PictogramArt art;
    // Motion lines behind two chevrons.
    art.Box({0.06f, 0.3f}, {0.24f, 0.36f}, kSteel);
    art.Box({0.02f, 0.47f}, {0.24f, 0.53f}, kSteel);
    art.Box({0.06f, 0.64f}, {0.24f, 0.7f}, kSteel);
    Chevron(art, {0.62f, 0.5f}, 0.62f, kInk);
    Chevron(art, {0.92f, 0.5f}, 0.62f, kGreen);
    return art;
}

PictogramArt WorkerSpeed() {
    PictogramArt art;
    Person(art, {0.36f, 0.52f}, 0.85f, kShirt, true);
    Chevron(art, {0.96f, 0.6f}, 0.34f, kGreen);
    return art;
}

// A taller stack with a plus: more carried at once.
PictogramArt Capacity() {
    PictogramArt art;
    Loaf(art, {0.38f, 0.78f}, 0.5f);
    Loaf(art, {0.38f, 0.57f}, 0.5f);
    Loaf(art, {0.38f, 0.36f}, 0.5f);
    Plus(art, {0.8f, 0.28f}, 0.26f);
    return art;
}

PictogramArt Profit() {
    PictogramArt art;
    art.Box({0.06f, 0.34f}, {0.8f, 0.76f}, kInk);
    art.Box({0.09f, 0.37f}, {0.77f, 0.73f}, kCash);
    art.Circle({0.43f, 0.55f}, 0.12f, vec4(0.26f, 0.55f, 0.24f, 1.0f));
    art.Circle({0.43f, 0.55f}, 0.07f, kCash);
    art.Polygon({{0.8f, 0.1f}, {0.98f, 0.32f}, {0.62f, 0.32f}}, kGreen);
    art.Box({0.74f, 0.3f}, {0.86f, 0.5f}, kGreen);
    return art;
}

// A speech bubble with its tail at the bottom left, and room inside for the order.
void Bubble(PictogramArt& art) {
    art.Polygon({{0.16f, 0.7f}, {0.34f, 0.7f}, {0.1f, 0.96f}}, kInk);
    art.Circle({0.5f, 0.44f}, 0.44f, kInk);
    art.Circle({0.5f, 0.44f}, 0.41f, kWhite);
    art.Polygon({{0.19f, 0.66f}, {0.33f, 0.68f}, {0.15f, 0.89f}}, kWhite);
}

PictogramArt OrderBread() {
    PictogramArt art;
    Bubble(art);
    Loaf(art, {0.5f, 0.44f}, 0.5f);
    return art;
}

PictogramArt OrderBreadTray() {
    PictogramArt art;
    Bubble(art);
    art.Box({0.18f, 0.52f}, {0.82f, 0.62f}, kInk);
    art.Box({0.2f, 0.54f}, {0.8f, 0.6f}, kSteel);
    Loaf(art, {0.5f, 0.4f}, 0.44f);
    return art;
}

constexpr std::array<std::string_view, 16> kNames{
    "Table",  "Counter",   "Machine", "Sink",        "Car",      "Door",   "Office",     "HireOffice",
    "Worker", "AddWorker", "Speed",   "WorkerSpeed", "Capacity", "Profit", "OrderBread", "OrderBreadTray"};

}  // namespace

void Pictograms::AddToBook() {
    using engine::PictogramBook;
    PictogramBook::Add("Table", Table());
    PictogramBook::Add("Counter", Counter());
    PictogramBook::Add("Machine", Machine());
    PictogramBook::Add("Sink", Sink());
    PictogramBook::Add("Car", Car());
    PictogramBook::Add("Door", Door());
    PictogramBook::Add("Office", Office());
    PictogramBook::Add("HireOffice", HireOffice());
    PictogramBook::Add("Worker", Worker());
    PictogramBook::Add("AddWorker", AddWorker());
    PictogramBook::Add("Speed", Speed());
    PictogramBook::Add("WorkerSpeed", WorkerSpeed());
    PictogramBook::Add("Capacity", Capacity());
    PictogramBook::Add("Profit", Profit());
    PictogramBook::Add("OrderBread", OrderBread());
    PictogramBook::Add("OrderBreadTray", OrderBreadTray());
}

std::span<const std::string_view> Pictograms::Names() {
    return kNames;
}

}  // namespace game
