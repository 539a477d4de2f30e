#pragma once
// Event<Args...>: an ordered list of listeners, each a (target, member function) pair.
// Subscribing swaps in a new list (under a lock held only for the swap; libc++ 13 has no
// atomic shared_ptr), so a raise always works on the list as it was when the raise began: a listener that
// subscribes or unsubscribes during a raise changes the next raise, not this one.
//
// A target that is a scene object (a component attached to an object) is held by its id: once it
// has been destroyed it is never called, even when it did not unsubscribe (its OnDisable never
// ran, or forgot), and even when it dies during a raise that began with it. Dead listeners leave
// the list at its next change. Any other target is held by address and must unsubscribe before
// it goes.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"

namespace engine {

template <class... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds the listener at the end; the same listener may be added more than once.
    template <class T>
    void Subscribe(T* target, void (T::*fn)(Args...)) {
        Listener l = Make(target, fn);
        Update([&](List& list) { list.push_back(l); });
    }

    // Removes the last occurrence of an equal listener; does nothing when there is none.
    template <class T>
    void Unsubscribe(T* target, void (T::*fn)(Args...)) {
        Listener l = Make(target, fn);
        Update([&](List& list) {
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (it->SameAs(l)) {
                    list.erase(std::next(it).base());
                    return;
                }
        });
    }

    void Raise(Args... args) const {
        std::shared_ptr<const List> snapshot = Snapshot();
        if (!snapshot) return;
        for (const Listener& l : *snapshot)
            if (l.Alive()) l.call(l, args...);
    }

    // Listeners that would be called now (dead ones are not counted).
    size_t ListenerCount() const {
        auto snapshot = Snapshot();
        if (!snapshot) return 0;
        return static_cast<size_t>(
            std::count_if(snapshot->begin(), snapshot->end(), [](auto& l) { return l.Alive(); }));
    }

private:
    struct Probe {
        void Fn() {}
    };
    using FnBytes = std::array<unsigned char, sizeof(void (Probe::*)())>;

    struct Listener {
        void* target;
        ObjectId id;  // of a scene object target, zero for any other
        FnBytes fn;
        const std::type_info* type;
        void (*call)(const Listener&, Args...);
        bool Alive() const { return id == ObjectId{} || Object::Resolve(id) != nullptr; }
        // Dead listeners are pruned before a match is looked for, so live addresses are unique.
        bool SameAs(const Listener& o) const { return target == o.target && *type == *o.type && fn == o.fn; }
    };
    using List = std::vector<Listener>;

    template <class T>
    static Listener Make(T* target, void (T::*fn)(Args...)) {
        static_assert(sizeof(fn) == sizeof(FnBytes), "member function pointers of unexpected size");
        Listener l{target, {}, {}, &typeid(T), &Call<T>};
        if constexpr (std::is_base_of_v<Object, T>)
            if (target) l.id = static_cast<const Object*>(target)->Id();
        std::memcpy(l.fn.data(), &fn, sizeof fn);
        return l;
    }

    template <class T>
    static void Call(const Listener& l, Args... args) {
        void (T::*fn)(Args...);
        std::memcpy(&fn, l.fn.data(), sizeof fn);
        (static_cast<T*>(l.target)->*fn)(args...);
    }

    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard<std::mutex> lock(mutex);
        return listeners;
    }

    template <class F>
    void Update(F&& change) {
        std::lock_guard<std::mutex> lock(mutex);
        auto next = listeners ? std::make_shared<List>(*listeners) : std::make_shared<List>();
        std::erase_if(*next, [](const Listener& l) { return !l.Alive(); });
        change(*next);
        listeners = std::move(next);
    }

    mutable std::mutex mutex;
    std::shared_ptr<const List> listeners;
};

}  // namespace engine
