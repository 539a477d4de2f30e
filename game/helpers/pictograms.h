#pragma once
// The shop's pictograms, drawn from simple shapes: what a pay zone or an office row buys, and
// what a waiting customer has ordered. Scenes name them on Pictogram components ("Table",
// "Machine", "OrderBreadTray"...); Names() lists every one.
#include <span>
#include <string_view>

namespace game {

class Pictograms {
public:
    // Puts every picture into the engine's PictogramBook; once is enough, again is harmless.
    static void AddToBook();
    static std::span<const std::string_view> Names();
};

}  // namespace game
