#pragma once
// Another program run as a child process: started from an argument vector (no shell, so no
// argument is ever split or expanded), its standard streams from and to files or captured, its
// environment this process's with changes, and waited on with a time limit.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// How a child ended.
struct ChildExit {
    int code = -1;          // its exit status; -1 when a signal ended it
    int signal = 0;         // the signal that ended it; 0 when it exited
    bool timedOut = false;  // killed by RunChild for running past its time

    bool Succeeded() const { return code == 0; }
    // "exit status 3", "killed by signal 9 (Killed)", for a message.
    std::string Describe() const;
};

struct ChildOptions {
    std::filesystem::path input;   // standard input read from this file; empty: /dev/null
    std::filesystem::path output;  // standard output written to this file (truncated); empty: captured
    // Standard error written to this file (truncated); empty: wherever standard output goes.
    std::filesystem::path errors;
    // Set in the child's environment, over this process's own.
    std::vector<std::pair<std::string, std::string>> environment;
    // Left out of the child's environment.
    std::vector<std::string> unset;
    // Descriptors past the standard three, each opened in the child on a file for writing
    // (created, truncated): for a program told to write to a descriptor by its number. A
    // standard stream's number here stops the start.
    std::vector<std::pair<int, std::filesystem::path>> descriptors;
    // The child leads a process group of its own: a Ctrl+C meant for this process's group does
    // not reach it.
    bool ownProcessGroup = false;
    // Runs in the child just before it becomes the program, to set what only the process itself
    // can (a resource limit, a signal ignored, another user). Only async-signal-safe calls belong
    // here: the child is a copy of a process with threads. Returning false stops the child (exit
    // 127) before the program starts.
    bool (*prepare)(const void* context) = nullptr;
    const void* prepareContext = nullptr;
};

class ChildProcess {
public:
    // Starts `args[0]` (a path, or a name looked up on PATH) with `args` as its argument vector.
    // Throws std::runtime_error naming the program and the reason when it cannot start.
    explicit ChildProcess(const std::vector<std::string>& args, const ChildOptions& options = {});
    // A child still running is killed and waited for: none outlives its owner.
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid; }
    // How it ended once it has ended within `timeout` (zero: only whether it has ended now);
    // nothing when it is still running. Captured output is read meanwhile, so a child writing
    // more than a pipe holds never stalls.
    std::optional<ChildExit> Wait(std::chrono::milliseconds timeout);
    // Waits as long as it runs.
    ChildExit Wait();
    // Sends `signal` to a child still running; nothing once it has ended.
    void Signal(int signal) const;
    // Kills the child (SIGKILL) and waits for it.
    ChildExit Kill();
    // What the child has written so far to its captured standard output (and error, when they
    // share it); empty when they go to files.
    const std::string& Output() const { return output; }

private:
    // Reads what the pipe holds, waiting up to `timeoutMs` for the first of it.
    void ReadOutput(int timeoutMs);
    // Kills a child still running and waits for it, then forgets it.
    void Release();
    void Reset();

    pid_t pid = -1;
    int pipe = -1;  // the read end of captured output
    std::string output;
    std::optional<ChildExit> exit;
};

struct ChildRun {
    ChildExit exit;
    std::string output;  // as ChildProcess::Output
};

// Runs `args` to its end, killed (timedOut) when it runs longer than `timeout`. Throws as
// ChildProcess does.
ChildRun RunChild(const std::vector<std::string>& args, const ChildOptions& options = {},
                  std::chrono::milliseconds timeout = std::chrono::minutes(5));

}  // namespace engine
