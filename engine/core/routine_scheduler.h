#pragma once
// Runs the routines of one scene: resumes each routine whose wait is over, once per frame,
// after Update. Owners stop their routines by name, or all at once when they go inactive.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/routines/routine.h"

namespace engine {

class Component;
struct Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine, runs its first step now, and keeps it if it is not finished.
    void Start(Component& owner, std::string_view name, Routine routine);
    void Stop(const Component& owner, std::string_view name);
    void StopAll(const Component& owner);
    bool IsRunning(const Component& owner, std::string_view name) const;
    int Count() const;

    // The frame's routine phase.
    void ResumeDue();

    double Now(bool unscaled) const;
    long Frame() const;

private:
    struct Entry {
        Ref<Component> owner;
        ObjectId ownerId;
        std::string name;
        Routine::Handle handle;
        bool running = false;
        bool dead = false;
    };
    void Step(Entry& entry);
    void Finish(Entry& entry);
    void Compact();

    const Time& time;
    std::vector<std::unique_ptr<Entry>> entries;
    int depth = 0;  // > 0 while a step runs: entries must not be erased then
};

}  // namespace engine
