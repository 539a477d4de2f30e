#include "map_watch.h"

#include <X11/Xlib.h>

namespace fixtures {

MapWatch::MapWatch(const std::string& display) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return;
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);
    connection = x;
}

MapWatch::~MapWatch() {
    if (connection != nullptr) XCloseDisplay(static_cast<::Display*>(connection));
}

std::vector<unsigned long> MapWatch::Mapped() {
    auto* x = static_cast<::Display*>(connection);
    if (x == nullptr) return mapped;
    XSync(x, False);
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(x))
            mapped.push_back(event.xmap.window);
    }
    return mapped;
}

}  // namespace fixtures
