#pragma once
// Watches an X display for the windows mapped on it, the way a window manager or a task bar
// sees them come up.
#include <string>
#include <vector>

namespace fixtures {

class MapWatch {
public:
    // Starts watching the display named `display` (":N"); Ready() tells whether it could.
    explicit MapWatch(const std::string& display);
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool Ready() const { return connection != nullptr; }
    // Every top-level window mapped since the watch began, in order, as far as the display has
    // told so far (a round trip makes sure of everything requested before the call).
    std::vector<unsigned long> Mapped();

private:
    void* connection = nullptr;  // the Xlib Display, kept out of this header
    std::vector<unsigned long> mapped;
};

}  // namespace fixtures
