/*
 * Keeps two tallies, raised by the dine-in and drive-thru serve events. The destructor
 * unsubscribes the same object and method pairs the constructor subscribed, so no event calls a
 * counter that is gone.
 */
#include "app/serve_counter.h"

#include "game/managers/events_manager.h"

namespace app {

ServeCounter::ServeCounter() {
    game::EventsManager::OnDineInCustomerServed.Subscribe(this, &ServeCounter::OnServed);
    game::EventsManager::OnDriveThurCustomerServed.Subscribe(this, &ServeCounter::OnCarServed);
}

ServeCounter::~ServeCounter() {
    game::EventsManager::OnDineInCustomerServed.Unsubscribe(this, &ServeCounter::OnServed);
    game::EventsManager::OnDriveThurCustomerServed.Unsubscribe(this, &ServeCounter::OnCarServed);
}

void ServeCounter::OnServed() {
    ++count;
}

void ServeCounter::OnCarServed() {
    ++carCount;
}

}  // namespace app
