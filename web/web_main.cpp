// breadshop in a browser page: the windowed game driven by the page's animation frame. The page
// (shell.html, web_page.js) has mounted the save folder from IndexedDB and taken the save's lock
// before this runs; the game writes its store as on the desktop, and each written batch is copied
// on to IndexedDB by the page. Hidden, the page pauses the shop and writes everything.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/progress_report.h"
#include "app/run_report.h"
#include "app/session.h"
#include "app/window/window_game.h"
#include "engine/app/windowed_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/fx/haptics.h"
#include "engine/render/window_platform.h"
#include "engine/store/prefs_store.h"
#include "engine/tween/tweens.h"

namespace {

// Mounted from IndexedDB by the page; memory only when the page could not mount it.
constexpr const char* kSaveFolder = "/save/breadshop";
// The 3D scene's pixels at most under a HUD drawn at the screen's own (0: no cap). Off: in the
// test browser's software WebGL a capped scene (750,000 pixels, 588 x 1274 on a DPR 3 phone)
// made the frame slower, not faster, as the stretch is one more pass over the whole screen and
// the frame's cost lies elsewhere. ?scenePixels=N on the page's address turns it on to compare.
constexpr long kScenePixelCap = 0;

struct WebRun {
    app::SessionOptions options;
    std::unique_ptr<app::WindowGame> game;
    engine::WindowedLoop* loop = nullptr;
    int errorsBefore = 0;
    uint64_t writtenBatches = 0;
    engine::PlayerSettings settings;  // as last copied on to IndexedDB
    int64_t pulses = 0;
    bool hidden = false;
    // The last frames' times from one animation frame to the next, for the report: a ring, so
    // a long session keeps a fixed amount.
    std::array<float, 1024> frameMs{};
    // And the time spent in the frame callback itself, the same frames.
    std::array<float, 1024> callbackMs{};
    size_t framesTimed = 0;
    double lastFrameAt = 0;
    bool firstFrameShown = false;
    std::string report;  // the last report asked for, kept for the page to read
};

WebRun* run = nullptr;

void CopySaveOn() {
    EM_ASM({
        if (Module.breadshopSync) Module.breadshopSync();
    });
}

void Vibrate() {
    EM_ASM({
        if (navigator.vibrate) navigator.vibrate(12);
    });
}

void Hide() {
    if (run->hidden) return;
    run->hidden = true;
    // What the desktop does when the app goes to the background: write everything now.
    run->game->Suspend();
    CopySaveOn();
    run->writtenBatches = run->game->GetSession().Store().WrittenBatches();
    emscripten_pause_main_loop();
}

void Show() {
    if (!run->hidden) return;
    run->hidden = false;
    run->lastFrameAt = 0;
    // The time the page was hidden is not played.
    run->loop->Resync();
    emscripten_resume_main_loop();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (run == nullptr || !run->game) return EM_FALSE;
    if (event->hidden)
        Hide();
    else
        Show();
    return EM_FALSE;
}

void Frame() {
    const double now = emscripten_get_now();
    // A frame after the page was hidden measures the gap, not a frame.
    const bool timed = run->lastFrameAt > 0;
    if (timed)
        run->frameMs[run->framesTimed % run->frameMs.size()] = static_cast<float>(now - run->lastFrameAt);
    run->lastFrameAt = now;
    bool more = false;
    try {
        more = run->loop->RunFrame();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("the shop stopped: ") + e.what());
    }
    const engine::PrefsStore& store = run->game->GetSession().Store();
    // A switch in the pause menu writes the settings file at once, and nothing else may be
    // written for a long while (the shop stands still while paused): it is copied on too.
    const bool settingsChanged = !(run->game->Settings() == run->settings);
    if (store.WrittenBatches() != run->writtenBatches || settingsChanged) {
        run->writtenBatches = store.WrittenBatches();
        run->settings = run->game->Settings();
        CopySaveOn();
    }
    const int64_t pulses = engine::Haptics::Of(run->game->GetScene()).PulseCount();
    if (pulses != run->pulses) {
        run->pulses = pulses;
        Vibrate();
    }
    if (timed)
        run->callbackMs[run->framesTimed++ % run->callbackMs.size()] =
            static_cast<float>(emscripten_get_now() - now);
    if (run->framesTimed == 0 && !run->firstFrameShown) {
        run->firstFrameShown = true;
        EM_ASM({
            if (window.breadshop) window.breadshop.firstFrameAt = performance.now();
        });
    }
    if (more) return;
    emscripten_cancel_main_loop();
    run->loop->Finish();
    run->game->Close();
    CopySaveOn();
    EM_ASM({
        if (Module.breadshopEnded) Module.breadshopEnded();
    });
}

}  // namespace

extern "C" {

// The same JSON report the desktop game writes, for the page's tests and tools.
EMSCRIPTEN_KEEPALIVE const char* breadshop_report() {
    if (run == nullptr || !run->game) return "";
    nlohmann::json report = app::MakeReport(run->game->GetSession().GetScene(), run->options,
                                            run->game->Progress(), run->errorsBefore);
    app::AddProgressFields(report, run->game->GetScene());
    const engine::PlayerSettings& settings = run->game->Settings();
    report["settings"] = {
        {"sound", settings.sound}, {"music", settings.music}, {"haptics", settings.haptics}};
    report["hapticRequests"] = engine::Haptics::Of(run->game->GetScene()).RequestCount();
    const size_t kept = std::min(run->framesTimed, run->frameMs.size());
    app::AddPlayFields(report, run->game->GetScene(),
                       std::vector<float>(run->frameMs.begin(), run->frameMs.begin() + kept));
    report["framesTimed"] = run->framesTimed;
    // The callback's own times, with the same median and p95 as the frames'.
    nlohmann::json callback;
    app::AddPlayFields(callback, run->game->GetScene(),
                       std::vector<float>(run->callbackMs.begin(), run->callbackMs.begin() + kept));
    report["callbackMs"] = callback["frameMs"];
    if (engine::WindowPlatform* platform = run->game->GetPlatform()) {
        const glm::ivec2 scene = platform->GetRenderer().SceneSize();
        report["scenePixels"] = {scene.x, scene.y};
    }
    run->report = report.dump();
    return run->report.c_str();
}

// The page goes away (pagehide): write everything, as when hidden.
EMSCRIPTEN_KEEPALIVE void breadshop_suspend() {
    if (run == nullptr || !run->game) return;
    run->game->Suspend();
    run->writtenBatches = run->game->GetSession().Store().WrittenBatches();
}

// Frame times from here on only (a measurement's warm-up left out).
EMSCRIPTEN_KEEPALIVE void breadshop_restart_timing() {
    if (run == nullptr) return;
    run->framesTimed = 0;
    run->lastFrameAt = 0;
}

// A tween's callback that throws at the next frame: the page's tests check that it is logged
// and play goes on, as on the desktop.
EMSCRIPTEN_KEEPALIVE void breadshop_throw_in_callback() {
    if (run == nullptr || !run->game) return;
    engine::Tweens::Of(run->game->GetScene()).DelayedCall(0.0f, [] {
        throw std::runtime_error("thrown on purpose by the page's test");
    });
}

}  // extern "C"

int main(int argc, char** argv) {
    run = new WebRun();
    run->options.scenePath = app::Session::DefaultScenePath();
    bool memory = false;
    long scenePixelCap = kScenePixelCap;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory") == 0) memory = true;
        // Measurements compare caps (0: none) through the page's address (?scenePixels=N).
        if (std::strcmp(argv[i], "--scene-pixels") == 0 && i + 1 < argc) scenePixelCap = std::atol(argv[++i]);
    }
    run->options.memory = memory;
    if (!memory) run->options.savePath = std::string(kSaveFolder) + "/save.db";
    // Nothing of the user's cache folder outlives the page.
    setenv("XDG_CACHE_HOME", "/tmp/cache", 1);
    app::WindowRunOptions runOptions;
    runOptions.settingsPath = std::string(kSaveFolder) + "/settings.json";
    runOptions.writeUserFiles = !memory;
    runOptions.scenePixelCap = scenePixelCap;
    run->errorsBefore = engine::Log::ErrorCount();
    try {
        run->game = std::make_unique<app::WindowGame>(run->options, runOptions);
        run->loop = &run->game->Open(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "breadshop: %s\n", e.what());
        EM_ASM(
            {
                if (Module.breadshopFailed) Module.breadshopFailed(UTF8ToString($0));
            },
            e.what());
        return 1;
    }
    run->writtenBatches = run->game->GetSession().Store().WrittenBatches();
    run->settings = run->game->Settings();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    run->loop->Start();
    // The browser's animation frame paces the game: 0 frames a second means every frame.
    emscripten_set_main_loop(Frame, 0, 0);
    EM_ASM({
        if (Module.breadshopStarted) Module.breadshopStarted();
    });
    return 0;
}
