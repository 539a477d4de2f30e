#pragma once
// Counts the dine-in customers and the drive-thru cars served in the scene it follows, for the
// report. It follows one scene at a time, and counts on across a relaunch when told the new one.
#include <memory>

namespace engine {
class Scene;
}
namespace game {
class ShopEvents;
}

namespace app {

class ServeCounter {
public:
    ServeCounter() = default;
    explicit ServeCounter(engine::Scene& scene);
    ~ServeCounter();
    ServeCounter(const ServeCounter&) = delete;
    ServeCounter& operator=(const ServeCounter&) = delete;

    // Counts the serves of `scene` from now on, and no longer those of the scene before.
    void Track(engine::Scene& scene);

    long Count() const { return count; }
    long CarCount() const { return carCount; }

private:
    void Leave();
    void OnServed();
    void OnCarServed();

    game::ShopEvents* events = nullptr;  // only while `alive` has not expired
    std::weak_ptr<const void> alive;
    long count = 0;
    long carCount = 0;
};

}  // namespace app
