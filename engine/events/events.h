#pragma once
// Events: ordered lists of listeners; a destroyed scene object is never called.
//
//   Event<Args...>  subscribe, unsubscribe, raise (event.h)
#include "engine/events/event.h"
