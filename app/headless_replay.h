#pragma once
// Plays a recording headless, as fast as it goes: every frame steps the time recorded for it,
// laid out for the size the window run was shown at, and a progress reset of the recorded run
// starts a new session where it did.
#include <atomic>
#include <memory>

#include "app/input_replay.h"
#include "app/run_report.h"
#include "app/session.h"
#include "engine/app/screen_fit.h"

namespace app {

class HeadlessReplay {
public:
    // Loads the session the run started with; throws std::runtime_error as Session does.
    explicit HeadlessReplay(const InputReplay& recording);

    // Plays the recorded frames, fewer when `stop` turns true.
    RunResult Run(const std::atomic<bool>* stop);
    Session& GetSession() { return *session; }

private:
    const InputReplay& recording;
    std::unique_ptr<Session> session;
    engine::ScreenFit screen;
};

}  // namespace app
