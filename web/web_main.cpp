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
#include "engine/store/prefs_store.h"

namespace {

// Mounted from IndexedDB by the page; memory only when the page could not mount it.
constexpr const char* kSaveFolder = "/save/breadshop";

struct WebRun {
    app::SessionOptions options;
    std::unique_ptr<app::WindowGame> game;
    engine::WindowedLoop* loop = nullptr;
    int errorsBefore = 0;
    uint64_t writtenBatches = 0;
    int64_t pulses = 0;
    bool hidden = false;
    // The last frames' times from one animation frame to the next, for the report: a ring, so
    // a long session keeps a fixed amount.
    std::array<float, 1024> frameMs{};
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
    if (run->lastFrameAt > 0)
        run->frameMs[run->framesTimed++ % run->frameMs.size()] = static_cast<float>(now - run->lastFrameAt);
    run->lastFrameAt = now;
    bool more = false;
    try {
        more = run->loop->RunFrame();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("the shop stopped: ") + e.what());
    }
    const engine::PrefsStore& store = run->game->GetSession().Store();
    if (store.WrittenBatches() != run->writtenBatches) {
        run->writtenBatches = store.WrittenBatches();
        CopySaveOn();
    }
    const int64_t pulses = engine::Haptics::Of(run->game->GetScene()).PulseCount();
    if (pulses != run->pulses) {
        run->pulses = pulses;
        Vibrate();
    }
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
    const size_t kept = std::min(run->framesTimed, run->frameMs.size());
    app::AddPlayFields(report, run->game->GetScene(),
                       std::vector<float>(run->frameMs.begin(), run->frameMs.begin() + kept));
    report["framesTimed"] = run->framesTimed;
    run->report = report.dump();
    return run->report.c_str();
}

// The page goes away (pagehide): write everything, as when hidden.
EMSCRIPTEN_KEEPALIVE void breadshop_suspend() {
    if (run == nullptr || !run->game) return;
    run->game->Suspend();
    run->writtenBatches = run->game->GetSession().Store().WrittenBatches();
}

}  // extern "C"

int main(int argc, char** argv) {
    run = new WebRun();
    run->options.scenePath = app::Session::DefaultScenePath();
    bool memory = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--memory") == 0) memory = true;
    run->options.memory = memory;
    if (!memory) run->options.savePath = std::string(kSaveFolder) + "/save.db";
    // Nothing of the user's cache folder outlives the page.
    setenv("XDG_CACHE_HOME", "/tmp/cache", 1);
    app::WindowRunOptions runOptions;
    runOptions.settingsPath = std::string(kSaveFolder) + "/settings.json";
    runOptions.writeUserFiles = !memory;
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
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    run->loop->Start();
    // The browser's animation frame paces the game: 0 frames a second means every frame.
    emscripten_set_main_loop(Frame, 0, 0);
    EM_ASM({
        if (Module.breadshopStarted) Module.breadshopStarted();
    });
    return 0;
}
