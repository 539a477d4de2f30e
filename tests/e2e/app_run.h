#pragma once
// Runs the real executable (or any command line) from a test and keeps what it printed.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testing {

struct Outcome {
    int status = -1;
    std::string output;  // what reached the pipe: standard output and error together by default
};

// Runs `command` through the shell; the status is the exit code, or -1 when it did not exit.
inline Outcome RunCommand(const std::string& command) {
    Outcome out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// Runs the game with `arguments`; `redirect` says where the two outputs go. A run that does not
// end within five minutes is stopped (status 124) rather than holding up the tests.
inline Outcome RunApp(const std::string& arguments, const std::string& redirect = "2>&1") {
    return RunCommand(std::string("timeout 300 ") + BREADSHOP_APP + " " + arguments + " " + redirect);
}

}  // namespace testing
