#include "app_process.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

namespace fixtures {

namespace {
using namespace std::chrono_literals;

std::string TakePreload() {
    const char* value = std::getenv("LD_PRELOAD");
    if (value == nullptr || *value == '\0') return {};
    std::string taken = value;
    unsetenv("LD_PRELOAD");
    return taken;
}
const std::string preload = TakePreload();

struct ChildGuard {
    pid_t parent;
    unsigned long fileSizeLimit;
};

// In the child before the program starts: system calls only, the child being a copy of a
// process with threads.
bool GuardChild(const void* context) {
    const auto& guard = *static_cast<const ChildGuard*>(context);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
    // A test that went before the line above would never send the signal.
    if (getppid() != guard.parent) return false;
    if (guard.fileSizeLimit == 0) return true;
    const rlimit limit{guard.fileSizeLimit, guard.fileSizeLimit};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}
}  // namespace

const std::string& GamePreload() {
    return preload;
}

// A file that can't be opened reads as empty, which PrivateDisplay's polling relies on until the
// display number is written.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "breadshop-window-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ec);
}

std::unique_ptr<engine::ChildProcess> StartChild(const std::vector<std::string>& args,
                                                 engine::ChildOptions options, unsigned long fileSizeLimit) {
    // Read in the child during the start only, so the stack holds it long enough.
    const ChildGuard guard{getpid(), fileSizeLimit};
    options.prepare = GuardChild;
    options.prepareContext = &guard;
    return std::make_unique<engine::ChildProcess>(args, options);
}

std::string Ended(const std::optional<engine::ChildExit>& exit) {
    return exit ? exit->Describe() : "still running";
}

PrivateDisplay::PrivateDisplay(const std::string& screen) {
    // Xvfb picks a free display itself and names it on the descriptor once it takes clients.
    const std::filesystem::path announced = folder / "display";
    engine::ChildOptions options;
    options.output = folder / "xvfb.log";
    options.descriptors = {{3, announced}};
    try {
        server = StartChild({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, options);
    } catch (const std::runtime_error&) {
        return;  // not installed: no display, which the test reports
    }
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
        // SIGTERM lets the server clean up after itself; if it outlasts the five seconds,
        // ChildProcess's destructor kills it.
        server->Signal(SIGTERM);
        server->Wait(5s);
    }
}

std::optional<std::string> PrivateDisplay::Xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    engine::ChildOptions options;
    options.environment = {{"DISPLAY", name}};
    options.errors = "/dev/null";
    try {
        const engine::ChildRun run = engine::RunChild(command, options);
        if (!run.exit.Succeeded()) return std::nullopt;
        return run.output;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

unsigned long PrivateDisplay::WaitForWindow(pid_t pid, const std::string& title,
                                            std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // --sync would wait forever for a window that never comes; short polls keep the deadline.
        // The game shows no window but the one it plays in (a probe of the renderer stays
        // unmapped), so the first one shown is it.
        if (auto found = Xdotool(
                {"search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^" + title + "$"}))
            if (const unsigned long id = std::strtoul(found->c_str(), nullptr, 10); id != 0) return id;
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

std::string Describe(engine::ChildProcess& child) {
    if (const std::optional<engine::ChildExit> ended = child.Wait(0ms))
        return "the process has ended: " + ended->Describe();
    const std::string pid = std::to_string(child.Pid());
    std::string text = "the process runs: " + ReadFile("/proc/" + pid + "/stat");
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", ec)) {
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
    // Waits for the server to handle the request, so an error about a missing window has set
    // failed before it is read.
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0 && !failed;
}

}  // namespace fixtures
