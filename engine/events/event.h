#pragma once
// Event<Args...>: an ordered list of listeners, each a (target, member function) pair.
// Subscribing swaps in a new list in one compare-and-swap, so a raise always works on the list
// as it was when the raise began: a listener that subscribes or unsubscribes during a raise
// changes the next raise, not this one.
//
// A target that is a scene object (a component attached to an object) is held by its id: once it
// has been destroyed it is never called, even when it did not unsubscribe (its OnDisable never
// ran, or forgot), and even when it dies during a raise that began with it. Dead listeners leave
// the list at its next change. Any other target is held by address and must unsubscribe before
// it goes.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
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
        std::shared_ptr<const List> snapshot = listeners.load();
        if (!snapshot) return;
        for (const Listener& l : *snapshot)
            if (l.Alive()) l.call(l, args...);
    }

    // Listeners that would be called now (dead ones are not counted).
    size_t ListenerCount() const {
        auto snapshot = listeners.load();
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

    template <class F>
    void Update(F&& change) {
        std::shared_ptr<const List> current = listeners.load();
        for (;;) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            std::erase_if(*next, [](const Listener& l) { return !l.Alive(); });
            change(*next);
            if (listeners.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
                return;
        }
    }

#if defined(__cpp_lib_atomic_shared_ptr)
    std::atomic<std::shared_ptr<const List>> listeners;
#else
    // libc++ 13 (the web build) has only the free atomic functions over a plain shared_ptr.
    struct SharedList {
        std::shared_ptr<const List> list;
        std::shared_ptr<const List> load() const { return std::atomic_load(&list); }
        bool compare_exchange_weak(std::shared_ptr<const List>& expected,
                                   std::shared_ptr<const List> desired) {
            return std::atomic_compare_exchange_weak(&list, &expected, std::move(desired));
        }
    };
    SharedList listeners;
#endif
};

}  // namespace engine
