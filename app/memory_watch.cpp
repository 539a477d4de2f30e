/*
 * Reads the process's memory figures from /proc/self/status: AfterFrame collects samples as
 * simulated time passes, and Report adds the peak as it stands when called.
 */
#include "app/memory_watch.h"

#include <cstdio>
#include <cstring>

namespace app {

void MemoryWatch::AfterFrame(double simulatedSeconds) {
    // Compared in simulated time so the samples fall on the same frames in every run.
    if (simulatedSeconds + 1e-9 < static_cast<double>(nextSample) * everySeconds) return;
    // With an interval of 10 the first sample falls at 10 s, not 0, as nextSample starts at 1. A
    // failed read is kept as -1.
    samples.push_back(StatusKiB("VmRSS"));
    ++nextSample;
}

nlohmann::json MemoryWatch::Report() const {
    return {{"everySeconds", everySeconds}, {"rssKiB", samples}, {"peakKiB", StatusKiB("VmHWM")}};
}

long MemoryWatch::StatusKiB(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        // The colon makes the whole name match, not just its beginning.
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            std::sscanf(line + length + 1, "%ld", &kib);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

}  // namespace app
