#pragma once
// Resumable routines on C++20 coroutines. A routine is started by name on the component that
// owns it; its first step runs inside the starting call and each later step after its wait.
//
//   engine::Routine Blink(float delay) {
//       for (;;) { Toggle(); co_await engine::Wait(delay); }
//   }
//   StartRoutine("Blink", Blink(0.5f));
#include <exception>
#include <utility>

#include "engine/routines/coroutine.h"

namespace engine {

class Routine {
public:
    struct promise_type {
        // What the last wait asked for; the scheduler that resumed the routine turns it into a
        // wake time when the step returns.
        float waitSeconds = 0;
        bool unscaled = false;
        double wakeTime = 0;
        long wakeFrame = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle) handle.destroy();
    }

    Handle Release() { return std::exchange(handle, {}); }

private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

// Resume after this many seconds of scaled time; 0 resumes on the next frame.
struct Wait {
    constexpr explicit Wait(float seconds) : seconds(seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitSeconds = seconds;
        h.promise().unscaled = false;
    }
    void await_resume() const noexcept {}
};

// Resume after this many seconds of real time, whatever the time scale.
struct WaitUnscaled {
    constexpr explicit WaitUnscaled(float seconds) : seconds(seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitSeconds = seconds;
        h.promise().unscaled = true;
    }
    void await_resume() const noexcept {}
};

// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitSeconds = 0;
        h.promise().unscaled = false;
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
