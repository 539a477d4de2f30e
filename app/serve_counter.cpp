#include "app/serve_counter.h"

#include "game/managers/shop_events.h"

namespace app {

ServeCounter::ServeCounter(engine::Scene& scene) {
    Track(scene);
}

ServeCounter::~ServeCounter() {
    Leave();
}

void ServeCounter::Track(engine::Scene& scene) {
    Leave();
    events = &game::ShopEvents::Of(scene);
    alive = events->Lifetime();
    events->OnDineInCustomerServed.Subscribe(this, &ServeCounter::OnServed);
    events->OnDriveThurCustomerServed.Subscribe(this, &ServeCounter::OnCarServed);
}

void ServeCounter::Leave() {
    // A scene that has gone took its events, and this counter's place in them, with it.
    if (events && !alive.expired()) {
        events->OnDineInCustomerServed.Unsubscribe(this, &ServeCounter::OnServed);
        events->OnDriveThurCustomerServed.Unsubscribe(this, &ServeCounter::OnCarServed);
    }
    events = nullptr;
}

void ServeCounter::OnServed() {
    ++count;
}

void ServeCounter::OnCarServed() {
    ++carCount;
}

}  // namespace app
