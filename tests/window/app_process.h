#pragma once
// Helpers of the tests that run the real executable in a window: a temporary folder, child
// processes, a private X display for it, xdotool driving that display, and the close request a
// window manager sends when the player clicks the window's close box.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/child_process.h"

namespace fixtures {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

private:
    std::filesystem::path path;
};

// Starts `args` as engine::ChildProcess does, as a child that dies with the test's thread: a
// test that crashes leaves no display server or game window behind. A `fileSizeLimit` (bytes)
// caps every file the child writes. The options' prepare step is replaced by the one that sees
// to both.
std::unique_ptr<engine::ChildProcess> StartChild(const std::vector<std::string>& args,
                                                 engine::ChildOptions options,
                                                 unsigned long fileSizeLimit = 0);

// What a child is doing now, for a failure message: ended (and how), or its state and where
// each of its threads waits in the kernel.
std::string Describe(engine::ChildProcess& child);

// How a wait for a child came out, as text a test compares: "exit status 0", "killed by
// signal 9 (Killed)", or "still running".
std::string Ended(const std::optional<engine::ChildExit>& exit);

// An Xvfb of the test's own, so key presses and focus changes never reach another test's
// window or the desktop of the person running the tests.
class PrivateDisplay {
public:
    // `screen` as Xvfb takes it: WIDTHxHEIGHTxDEPTH.
    explicit PrivateDisplay(const std::string& screen = "1280x1024x24");
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool Ready() const { return !name.empty(); }
    const std::string& Name() const { return name; }  // ":N"

    // Runs xdotool with `arguments` on this display; returns its standard output, or nullopt
    // when it failed.
    std::optional<std::string> Xdotool(const std::vector<std::string>& arguments) const;
    // Waits for the visible window titled `title` of process `pid`; 0 when none came in time.
    unsigned long WaitForWindow(pid_t pid, const std::string& title, std::chrono::seconds timeout) const;
    // Sends WM_DELETE_WINDOW, as a window manager does for the close box or Alt+F4.
    bool RequestClose(unsigned long window) const;

private:
    TempFolder folder;
    std::unique_ptr<engine::ChildProcess> server;
    std::string name;
};

std::string ReadFile(const std::filesystem::path& path);

// The LD_PRELOAD for the game a test starts when the tests themselves were started with one
// (the sanitizer build keeps the GL driver loaded that way), else empty. The variable is taken
// out of this process's environment, so the display server and xdotool never get it.
const std::string& GamePreload();

}  // namespace fixtures
