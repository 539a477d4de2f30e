#pragma once
// Event<Args...>: an ordered list of listeners, each a (target, member function) pair.
// Subscribing swaps in a new list in one compare-and-swap, so a raise always works on the list
// as it was when the raise began: a listener that subscribes or unsubscribes during a raise
// changes the next raise, not this one.
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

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
        for (const Listener& l : *snapshot) l.call(l, args...);
    }

    size_t ListenerCount() const {
        auto snapshot = listeners.load();
        return snapshot ? snapshot->size() : 0;
    }

private:
    struct Probe {
        void Fn() {}
    };
    using FnBytes = std::array<unsigned char, sizeof(void (Probe::*)())>;

    struct Listener {
        void* target;
        FnBytes fn;
        const std::type_info* type;
        void (*call)(const Listener&, Args...);
        bool SameAs(const Listener& o) const { return target == o.target && *type == *o.type && fn == o.fn; }
    };
    using List = std::vector<Listener>;

    template <class T>
    static Listener Make(T* target, void (T::*fn)(Args...)) {
        static_assert(sizeof(fn) == sizeof(FnBytes), "member function pointers of unexpected size");
        Listener l{target, {}, &typeid(T), &Call<T>};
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
            change(*next);
            if (listeners.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> listeners;
};

}  // namespace engine
