#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// A routine resumes on the first frame at or after its wake time. The slack absorbs the
// rounding of summed frame times (six frames of 1/60 s are a hair short of 0.1 s).
constexpr double kTimeSlack = 1e-5;

}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries)
        if (e->handle) e->handle.destroy();
}

double RoutineScheduler::Now(bool unscaled) const {
    return unscaled ? time.unscaledTime : time.time;
}
long RoutineScheduler::Frame() const {
    return time.frameCount;
}

void RoutineScheduler::Start(Component& owner, std::string_view name, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    entries.push_back(
        std::make_unique<Entry>(Entry{Ref<Component>(owner), owner.Id(), std::string(name), h}));
    Step(*entries.back());
}

void RoutineScheduler::Step(Entry& entry) {
    entry.running = true;
    ++depth;
    entry.handle.resume();
    --depth;
    entry.running = false;
    auto& p = entry.handle.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            Component* owner = entry.owner.Get();
            Log::Error((owner ? owner->TypeName() : std::string("?")) + "." + entry.name + ": " + e.what());
        } catch (...) {
            Log::Error(entry.name + ": unknown exception");
        }
        entry.dead = true;
    }
    if (entry.handle.done()) entry.dead = true;
    if (entry.dead) {
        Finish(entry);
    } else {
        // The step ended at a wait: time stands still within a step, so this is the time the
        // wait was asked at.
        p.wakeTime = Now(p.unscaled) + (p.waitSeconds > 0 ? p.waitSeconds : 0);
        p.wakeFrame = Frame() + 1;
    }
    Compact();
}

void RoutineScheduler::Finish(Entry& entry) {
    entry.dead = true;
    if (!entry.running && entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void RoutineScheduler::Stop(const Component& owner, std::string_view name) {
    for (auto& e : entries)
        if (!e->dead && e->ownerId == owner.Id() && e->name == name) Finish(*e);
    Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& e : entries)
        if (!e->dead && e->ownerId == owner.Id()) Finish(*e);
    Compact();
}

bool RoutineScheduler::IsRunning(const Component& owner, std::string_view name) const {
    for (auto& e : entries)
        if (!e->dead && e->ownerId == owner.Id() && e->name == name) return true;
    return false;
}

int RoutineScheduler::Count() const {
    int n = 0;
    for (auto& e : entries) n += !e->dead;
    return n;
}

void RoutineScheduler::ResumeDue() {
    ++depth;
    size_t n = entries.size();  // routines started during this phase wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries[i];
        if (e.dead || !e.handle) continue;
        auto& p = e.handle.promise();
        if (time.frameCount < p.wakeFrame || Now(p.unscaled) + kTimeSlack < p.wakeTime) continue;
        if (!e.owner) {
            Finish(e);
            continue;
        }
        Step(e);
    }
    --depth;
    Compact();
}

void RoutineScheduler::Compact() {
    if (depth > 0) return;
    for (auto& e : entries)
        if (e->dead && e->handle && !e->running) {
            e->handle.destroy();
            e->handle = {};
        }
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return e->dead && !e->handle; }),
        entries.end());
}

}  // namespace engine
