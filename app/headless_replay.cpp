#include "app/headless_replay.h"

#include <optional>

#include "app/headless_run.h"
#include "engine/core/scene.h"
#include "game/helpers/shop_record.h"

namespace app {

HeadlessReplay::HeadlessReplay(const InputReplay& recording)
    : recording(recording), session(std::make_unique<Session>(recording.StartOptions())) {}

bool HeadlessReplay::BeforeFrame(long next) {
    // The recorded run ended here: nothing after its last frame is played.
    if (next >= recording.Frames()) return false;
    bool anew = false;
    if (std::optional<SessionOptions> fresh = recording.ResetBefore(next)) {
        // The old store goes first, as in the window; the run's counts go on in the new shop.
        const game::ShopRecord::Tally sofar = game::ShopRecord::Of(session->GetScene()).Counts();
        session.reset();
        session = std::make_unique<Session>(*fresh);
        game::ShopRecord::Of(session->GetScene()).CarryOver(sofar);
        anew = true;
    }
    if (recording.RelaunchBefore(next)) {
        // The new launch's clock starts where the recording says it did.
        session->Relaunch(recording.ClockBefore(next));
        anew = true;
    }
    if (anew) screen.Forget();
    engine::Scene& scene = session->GetScene();
    if (std::optional<glm::ivec2> size = recording.ScreenSize(next)) screen.Apply(scene, *size);
    recording.Apply(scene, next);
    return anew;
}

RunResult HeadlessReplay::Run(const std::atomic<bool>* stop) {
    HeadlessSteps steps;
    steps.frames = recording.Frames();
    steps.session = [this]() -> Session& { return *session; };
    steps.deltaTime = [this](long frame) { return recording.DeltaTime(frame); };
    steps.simulatedSeconds = [this](long frames) { return recording.SimulatedSeconds(frames); };
    steps.beforeFrame = [this](long next) { return BeforeFrame(next); };
    return RunHeadless(steps, stop);
}

}  // namespace app
