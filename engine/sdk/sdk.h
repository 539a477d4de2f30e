#pragma once
// The publisher's analytics and advertising SDK, as the game sees it, and its local stand-in.
// The stand-in talks to no network: it becomes ready on the first tick after Initialize and
// appends every event as a line to a local log file.
//
//   PublisherSdk   the calls the game makes: App(), AddReadyListener, Initialize, NotifyLevelStart
//   SdkApp         the application interface: state, listeners, the event log
//   SdkPump        scene system that ticks the SDK once a frame
#include "engine/sdk/publisher_sdk.h"
#include "engine/sdk/sdk_app.h"
#include "engine/sdk/sdk_pump.h"
