#include "engine/io/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace engine {

namespace {

ChildExit ExitOf(int status) {
    ChildExit exit;
    if (WIFEXITED(status)) {
        exit.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exit.signal = WTERMSIG(status);
    }
    return exit;
}

// This process's environment with the options' changes: a name set or unset there is left out
// of the inherited part.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
    auto changed = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(options.unset.begin(), options.unset.end(), name) != options.unset.end()) return true;
        return std::any_of(options.environment.begin(), options.environment.end(),
                           [&](const auto& set) { return set.first == name; });
    };
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (!changed(*entry)) entries.emplace_back(*entry);
    for (const auto& [name, value] : options.environment) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// `program` as execve takes it: a name without a slash is looked up on PATH, as the shell does.
std::string ProgramPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t begin = 0; begin <= dirs.size();) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        begin = end + 1;
    }
    return program;
}

// Opens `path` as descriptor `target` in a forked child; false when it cannot.
bool OpenAs(const char* path, int flags, int target) {
    const int fd = open(path, flags, 0644);
    if (fd < 0) return false;
    if (fd == target) return true;
    const bool moved = dup2(fd, target) == target;
    close(fd);
    return moved;
}

// fork and execve, for a child that must prepare itself first. The reason it could not start
// comes back through a pipe that closes when the program starts.
pid_t ForkAndExec(const std::string& program, char* const* argv, char* const* envp,
                  const ChildOptions& options, const std::string& input, int outputPipe, int& error) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    // The child reports a failed start on this end: below a number it opens a descriptor on, the
    // opening would close it and the failure would read as a start.
    int highest = 0;
    for (const auto& [number, file] : options.descriptors) highest = std::max(highest, number);
    if (report[1] <= highest) {
        const int moved = fcntl(report[1], F_DUPFD_CLOEXEC, highest + 1);
        if (moved < 0) {
            error = errno;
            close(report[0]);
            close(report[1]);
            return -1;
        }
        close(report[1]);
        report[1] = moved;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = errno;
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        bool ready = OpenAs(input.c_str(), O_RDONLY, STDIN_FILENO);
        if (outputPipe >= 0)
            ready = ready && dup2(outputPipe, STDOUT_FILENO) == STDOUT_FILENO;
        else
            ready = ready && OpenAs(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        if (options.errors.empty())
            ready = ready && dup2(STDOUT_FILENO, STDERR_FILENO) == STDERR_FILENO;
        else
            ready = ready && OpenAs(options.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        for (const auto& [number, file] : options.descriptors)
            ready = ready && OpenAs(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, number);
        if (ready && options.ownProcessGroup) ready = setpgid(0, 0) == 0;
        int failure = ready ? 0 : errno;
        if (ready && options.prepare && !options.prepare(options.prepareContext)) _exit(127);
        if (ready) {
            execve(program.c_str(), argv, envp);
            failure = errno;
        }
        ssize_t ignored = write(report[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int failure = 0;
    ssize_t n;
    while ((n = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof failure)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        error = failure;
        return -1;
    }
    return pid;
}

}  // namespace

std::string ChildExit::Describe() const {
    std::string text = timedOut ? "timed out and " : "";
    if (signal != 0)
        return text + "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return text + "exit status " + std::to_string(code);
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const ChildOptions& options) {
    if (args.empty()) throw std::runtime_error("cannot start a child process: no program named");
    for (const auto& [number, file] : options.descriptors)
        if (number <= STDERR_FILENO)
            throw std::runtime_error("cannot start " + args[0] + ": descriptor " + std::to_string(number) +
                                     " is a standard stream, not a further one");
    int ends[2] = {-1, -1};
    const bool captured = options.output.empty();
    if (captured && pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(errno));

    const std::string input = options.input.empty() ? std::string("/dev/null") : options.input.string();
    std::vector<std::string> argStrings = args;
    std::vector<std::string> envStrings = ChildEnvironment(options);
    std::vector<char*> argv = Pointers(argStrings);
    std::vector<char*> envp = Pointers(envStrings);
    int error = 0;
    if (options.prepare) {
        pid = ForkAndExec(ProgramPath(args[0]), argv.data(), envp.data(), options, input,
                          captured ? ends[1] : -1, error);
        if (captured) {
            close(ends[1]);
            pipe = ends[0];
        }
        if (pid < 0) {
            Reset();
            throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
        }
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    if (captured)
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (options.errors.empty())
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const auto& [number, file] : options.descriptors)
        posix_spawn_file_actions_addopen(&actions, number, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownProcessGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (captured) {
        close(ends[1]);
        pipe = ends[0];
    }
    if (error != 0) {
        Reset();
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
    }
}

ChildProcess::~ChildProcess() {
    Release();
}

void ChildProcess::Release() {
    if (pid > 0 && !exit) {
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    Reset();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      pipe(std::exchange(other.pipe, -1)),
      output(std::move(other.output)),
      exit(std::exchange(other.exit, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Release();
        pid = std::exchange(other.pid, -1);
        pipe = std::exchange(other.pipe, -1);
        output = std::move(other.output);
        exit = std::exchange(other.exit, std::nullopt);
    }
    return *this;
}

void ChildProcess::Reset() {
    if (pipe >= 0) close(pipe);
    pipe = -1;
    pid = -1;
}

void ChildProcess::ReadOutput(int timeoutMs) {
    pollfd ready{pipe, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return;
    char buffer[65536];
    const ssize_t n = read(pipe, buffer, sizeof buffer);
    if (n > 0) {
        output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        close(pipe);
        pipe = -1;
    }
}

std::optional<ChildExit> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    while (true) {
        if (!exit && pid > 0) {
            int status = 0;
            const pid_t got = waitpid(pid, &status, WNOHANG);
            if (got == pid) exit = ExitOf(status);
            // Reaped elsewhere: nothing left to wait for.
            if (got < 0 && errno == ECHILD) exit = ChildExit{};
        }
        if (exit) {
            // What it wrote before it ended is all in the pipe by now; a process it left behind
            // holding the pipe and writing on is not waited for.
            size_t before = 0;
            int reads = 0;
            do {
                before = output.size();
                if (pipe >= 0) ReadOutput(0);
            } while (pipe >= 0 && output.size() != before && ++reads < 4096);
            return exit;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        const auto slice = std::min(left, std::chrono::milliseconds(10));
        if (pipe >= 0)
            ReadOutput(static_cast<int>(slice.count()));
        else
            std::this_thread::sleep_for(slice);
    }
}

ChildExit ChildProcess::Wait() {
    if (pipe < 0 && !exit && pid > 0) {
        int status = 0;
        pid_t got;
        while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        exit = got == pid ? ExitOf(status) : ChildExit{};
        return *exit;
    }
    std::optional<ChildExit> done;
    while (!(done = Wait(std::chrono::hours(1)))) {
    }
    return *done;
}

void ChildProcess::Signal(int signal) const {
    if (pid > 0 && !exit) kill(pid, signal);
}

ChildExit ChildProcess::Kill() {
    Signal(SIGKILL);
    return Wait();
}

ChildRun RunChild(const std::vector<std::string>& args, const ChildOptions& options,
                  std::chrono::milliseconds timeout) {
    ChildProcess child(args, options);
    std::optional<ChildExit> exit = child.Wait(timeout);
    if (!exit) {
        exit = child.Kill();
        exit->timedOut = true;
    }
    return {*exit, child.Output()};
}

}  // namespace engine
