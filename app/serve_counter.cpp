#include "app/serve_counter.h"

#include "game/managers/events_manager.h"

namespace app {

ServeCounter::ServeCounter() {
    game::EventsManager::OnDineInCustomerServed.Subscribe(this, &ServeCounter::OnServed);
}

ServeCounter::~ServeCounter() {
    game::EventsManager::OnDineInCustomerServed.Unsubscribe(this, &ServeCounter::OnServed);
}

void ServeCounter::OnServed() {
    ++count;
}

}  // namespace app
