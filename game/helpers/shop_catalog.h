#pragma once
// The readers' index of the shop: the scene's components as they stood when it was last
// refreshed, held by checked handles, with a list for every type asked about, so that a decision
// does not search the whole scene. A list is made the first time its type is asked for after a
// refresh, from what the refresh found: a station is found by its own type (or an interface it
// takes, such as ShopStation), with no list of station types to keep. Objects made later (a
// station built by a pay zone is only shown, never made) are picked up by the next Refresh.
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class Component;
class Scene;
}  // namespace engine

namespace game {

class ShopCatalog {
public:
    // Finds everything again, active or not.
    void Refresh(const engine::Scene& scene);

    // Those of type T on objects active in the hierarchy, in scene order: as a list, or walked
    // in place, which allocates nothing once T's list is made.
    template <class T>
    std::vector<const T*> Live() const {
        std::vector<const T*> out;
        for (const T* c : EachLive<T>()) out.push_back(c);
        return out;
    }
    template <class T>
    auto EachLive() const {
        const List& list = ListOf(typeid(T), &IsA<T>);
        return LiveRange<T>{list.data(), list.data() + list.size()};
    }
    template <class T>
    const T* First() const {
        for (const T* c : EachLive<T>()) return c;
        return nullptr;
    }

private:
    using List = std::vector<engine::Ref<engine::Component>>;
    using Test = bool (*)(const engine::Component&);

    static bool IsActive(const engine::Component& component);
    template <class T>
    static bool IsA(const engine::Component& component) {
        return dynamic_cast<const T*>(&component) != nullptr;
    }
    // A component of a list of T's as a T: a down cast for a component type, a cross cast to an
    // interface.
    template <class T>
    static const T* As(const engine::Component* component) {
        if constexpr (std::is_base_of_v<engine::Component, T>)
            return static_cast<const T*>(component);
        else
            return dynamic_cast<const T*>(component);
    }
    // The list of `type`, made from the last refresh's finds the first time it is asked for.
    const List& ListOf(std::type_index type, Test isA) const;

    // The live ones of a list, walked in place (std::views is not in every standard library the
    // game builds with).
    template <class T>
    struct LiveRange {
        struct Iterator {
            const engine::Ref<engine::Component>* at;
            const engine::Ref<engine::Component>* end;
            void Skip() {
                while (at != end && !(at->Get() && IsActive(*at->Get()))) ++at;
            }
            const T* operator*() const { return As<T>(at->Get()); }
            Iterator& operator++() {
                ++at;
                Skip();
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at != other.at; }
        };
        const engine::Ref<engine::Component>* first;
        const engine::Ref<engine::Component>* last;
        Iterator begin() const {
            Iterator it{first, last};
            it.Skip();
            return it;
        }
        Iterator end() const { return Iterator{last, last}; }
    };

    List found;  // every component the last refresh found, in scene order
    // Node-based: a list stays where it is while others are made.
    mutable std::unordered_map<std::type_index, List> lists;
};

}  // namespace game
