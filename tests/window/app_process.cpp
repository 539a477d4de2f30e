#include "app_process.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

namespace fixtures {

namespace {
using namespace std::chrono_literals;

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
}  // namespace

namespace {
std::string TakePreload() {
    const char* value = std::getenv("LD_PRELOAD");
    if (value == nullptr || *value == '\0') return {};
    std::string taken = std::string("LD_PRELOAD=") + Quoted(value);
    unsetenv("LD_PRELOAD");
    return taken;
}
const std::string preload = TakePreload();
}  // namespace

const std::string& GamePreload() {
    return preload;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "breadshop-window-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

ChildProcess::ChildProcess(const std::string& command, const std::filesystem::path& logFile) {
    const std::string shell = "exec " + command + " >" + Quoted(logFile.string()) + " 2>&1";
    pid = fork();
    if (pid == 0) {
        // A test that crashes must not leave a display server or a game window behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (pid > 0 && !status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status && pid > 0) {
        int raw = 0;
        pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(20ms);
    }
    return status;
}

void ChildProcess::Signal(int signal) const {
    if (pid > 0 && !status) kill(pid, signal);
}

PrivateDisplay::PrivateDisplay(const std::string& screen) {
    // Xvfb picks a free display itself and names it on the descriptor once it takes clients.
    const std::filesystem::path announced = folder / "display";
    server = std::make_unique<ChildProcess>(
        "Xvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp 3>" + Quoted(announced.string()),
        folder / "xvfb.log");
    // A minute: on a loaded machine the server can take a while to start.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = ReadFile(announced);
        if (!text.empty() && text.back() == '\n') {
            name = text;
            name.pop_back();
            name.insert(name.begin(), ':');
            return;
        }
        if (server->Wait(0ms)) return;  // it gave up
        std::this_thread::sleep_for(20ms);
    }
}

PrivateDisplay::~PrivateDisplay() {
    if (server) {
        server->Signal(SIGTERM);
        server->Wait(5s);
    }
}

std::optional<std::string> PrivateDisplay::Xdotool(const std::string& arguments) const {
    const std::string command = "DISPLAY=" + name + " xdotool " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    std::array<char, 256> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return std::nullopt;
    return out;
}

unsigned long PrivateDisplay::WaitForWindow(pid_t pid, const std::string& title,
                                            std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // --sync would wait forever for a window that never comes; short polls keep the deadline.
        // The game shows no window but the one it plays in (a probe of the renderer stays
        // unmapped), so the first one shown is it.
        if (auto found = Xdotool("search --onlyvisible --pid " + std::to_string(pid) + " --name " +
                                 Quoted("^" + title + "$")))
            if (const unsigned long id = std::strtoul(found->c_str(), nullptr, 10); id != 0) return id;
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

std::string ChildProcess::Describe() {
    if (const std::optional<int> ended = Wait(std::chrono::milliseconds(0)))
        return "the process has ended with status " + std::to_string(*ended);
    std::string text = "the process runs: " + ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const std::string comm = ReadFile(task.path() / "comm");
        text += "  thread " + task.path().filename().string() + " " + comm.substr(0, comm.find('\n')) +
                " waits in " + ReadFile(task.path() / "wchan") + "\n";
    }
    return text;
}

bool PrivateDisplay::RequestClose(unsigned long window) const {
    // Xlib's default handler ends the process on an error; a window already gone is a failed
    // request here, not the end of the test run.
    static bool failed = false;
    failed = false;
    XSetErrorHandler([](Display*, XErrorEvent*) {
        failed = true;
        return 0;
    });
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0 && !failed;
}

}  // namespace fixtures
