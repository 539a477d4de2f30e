#pragma once
// The headless run `sim` and `replay` play, shared with the benchmarks that measure it: the
// session's frames at a fixed frame time, and the autoplay player's hands as the input of each
// frame. The run's counts are kept by the scene's ShopRecord.
#include <atomic>
#include <functional>

#include "app/run_report.h"

namespace app {

class RunBot;
class Session;

// Debug builds check the shop's invariants after every frame of every run; other builds only
// when asked (`sim --check`).
#ifdef NDEBUG
inline constexpr bool kCheckEveryRun = false;
#else
inline constexpr bool kCheckEveryRun = true;
#endif

// What drives one headless run: how many frames, the session they play, their times and input.
struct HeadlessSteps {
    long frames = 0;
    // The session of the moment: a replay closes it and opens another where the recorded run did.
    std::function<Session&()> session;
    // The time frame `frame` steps, in seconds.
    std::function<float(long frame)> deltaTime;
    // The simulated seconds `frames` frames make.
    std::function<double(long frames)> simulatedSeconds;
    // Gives the input of frame `next`, reading the shop as the frame before left it; called once
    // more after the last frame. Returns true when it loaded the shop anew (a relaunch, another
    // session): the next frame is the new scene's, and the run's counts go on.
    std::function<bool(long next)> beforeFrame;
    // Sees the run as it stands after every frame.
    std::function<void(const RunResult&)> afterFrame;
    // Checks the shop's invariants after every frame; what broke is logged as it is found and
    // listed in the result's invariants.
    bool checkInvariants = kCheckEveryRun;
};

// The one loop every headless run steps through, `sim` and `replay` alike: the steps' frames,
// fewer once `stop` turns true.
RunResult RunHeadless(const HeadlessSteps& steps, const std::atomic<bool>* stop);

// Runs `frames` frames of the shop headless at a fixed frame time, or fewer once `stop` turns true.
// `afterFrame`, when given, sees the run as it stands after every frame. `beforeFrame`, when given, gives the
// input of frame `next` (the autoplay player, a replay), reading the shop as the frame before left it; it is
// called once more after the last frame, as a player keeps playing until the run is stopped. It may relaunch
// the session: the next frame is then the new scene's, and the run's counts go on. With `checkInvariants` the
// shop's invariants are checked after every frame; what broke is logged as it is found and listed in the
// result's invariants.
RunResult RunHeadless(Session& session, long frames, float frameTime, const std::atomic<bool>* stop,
                      const std::function<void(const RunResult&)>& afterFrame = {},
                      const std::function<void(long next)>& beforeFrame = {},
                      bool checkInvariants = kCheckEveryRun);

// The autoplay player's input for the next frame, read from the shop as it stands; empty without
// a player.
std::function<void(long next)> BotHands(RunBot* bot);

}  // namespace app
