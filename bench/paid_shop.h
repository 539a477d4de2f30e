#pragma once
// The shipped shop (assets/scenes/shop.json) built in full, for the benchmarks that measure it
// busy: the save of a player who has paid every zone, and room for more workers than the shop
// hires.
#include <string>
#include <utility>
#include <vector>

#include "engine/store/pref_value.h"

namespace engine {
class PrefsStore;
class Scene;
}  // namespace engine

namespace bench {

class PaidShop {
public:
    using Save = std::vector<std::pair<std::string, engine::PrefValue>>;

    // The shipped shop scene; BREADSHOP_ASSETS names another assets folder.
    static std::string ScenePath();
    // Every build zone's flag, the onboarding done (it hides what it has not reached) and the
    // dine-in counter's customers coming; with `cars`, the drive-thru's too.
    static Save EveryZonePaid(bool cars = false);
    static void Pay(engine::PrefsStore& prefs, bool cars = false);
    // Spawn points, on the open floor right of the tables, for up to `workers` hired workers (the
    // shop has six), and the hiring limit raised to match. Before the scene's first frame.
    static void MakeRoomForWorkers(engine::Scene& scene, int workers);
};

}  // namespace bench
