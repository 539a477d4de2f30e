#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/prefs_store.h"

namespace {

// A folder under the system's temporary folder, removed afterwards.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "breadshop-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// The write the game makes on every change of a value (goal: median 100 ns or less).
void BM_PrefsStoreSetIntInMemory(benchmark::State& state) {
    auto store = engine::PrefsStore::InMemory();
    int32_t value = 0;
    for (auto _ : state) store->SetInt("TotalCash", ++value);
    benchmark::DoNotOptimize(store->GetInt("TotalCash", 0));
}
BENCHMARK(BM_PrefsStoreSetIntInMemory);

// The same write on a file-backed store: the map write plus marking the key pending for the
// end of the frame.
void BM_PrefsStoreSetIntFileBacked(benchmark::State& state) {
    BenchFolder folder;
    if (folder.path.empty()) return state.SkipWithError("no temporary folder");
    auto store = engine::PrefsStore::OpenFile(folder.path / "save.db");
    int32_t value = 0;
    for (auto _ : state) store->SetInt("TotalCash", ++value);
    benchmark::DoNotOptimize(store->GetInt("TotalCash", 0));
}
BENCHMARK(BM_PrefsStoreSetIntFileBacked);

// A frame of the main loop on a file-backed store: a payment step's two writes and the
// EndFrame that hands them to the flusher, which commits in the background.
void BM_PrefsStoreFrameWithEndFrame(benchmark::State& state) {
    BenchFolder folder;
    if (folder.path.empty()) return state.SkipWithError("no temporary folder");
    auto store = engine::PrefsStore::OpenFile(folder.path / "save.db");
    int32_t value = 0;
    for (auto _ : state) {
        ++value;
        store->SetInt("TotalCash", value);
        store->SetInt("RemainingPrice3", -value);
        store->EndFrame();
    }
    benchmark::DoNotOptimize(store->GetInt("TotalCash", 0));
}
BENCHMARK(BM_PrefsStoreFrameWithEndFrame);

// One Flush of 1,000 changed keys to a file (goal: 5 ms or less).
void BM_PrefsStoreFlush1000Keys(benchmark::State& state) {
    BenchFolder folder;
    if (folder.path.empty()) return state.SkipWithError("no temporary folder");
    auto store = engine::PrefsStore::OpenFile(folder.path / "save.db");
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i) keys.push_back("RemainingPrice" + std::to_string(i));
    int32_t round = 0;
    for (const std::string& key : keys) store->SetInt(key, round);
    store->Flush();
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (const std::string& key : keys) store->SetInt(key, round);
        state.ResumeTiming();
        store->Flush();
    }
}
BENCHMARK(BM_PrefsStoreFlush1000Keys)->Unit(benchmark::kMillisecond);

}  // namespace
