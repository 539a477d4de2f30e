#pragma once
// Resident memory of this process as a run goes on, for the soak test: a sample of VmRSS at
// every whole multiple of an interval of simulated time, and the peak (VmHWM) at the end.
#include <nlohmann/json.hpp>
#include <vector>

namespace app {

class MemoryWatch {
public:
    explicit MemoryWatch(double everySeconds) : everySeconds(everySeconds) {}

    // Call after every frame with the simulated time so far.
    void AfterFrame(double simulatedSeconds);

    // {"everySeconds", "rssKiB": [samples], "peakKiB"}.
    nlohmann::json Report() const;

    // The named field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1 when unreadable.
    static long StatusKiB(const char* field);

private:
    double everySeconds;
    long nextSample = 1;
    std::vector<long> samples;
};

}  // namespace app
