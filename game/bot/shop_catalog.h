#pragma once
// The autoplay player's index of the shop: every station, zone, pile, row and button of the
// scene, found once and then held by checked handles, so that a decision does not search the
// whole scene. Objects made later (a station built by a pay zone is only shown, never made) are
// picked up by Refresh.
#include <cstdint>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class Button;
class Component;
class NavSurface;
class Scene;
}  // namespace engine

namespace game {

class CashGenerationSystem;
class CounterUpgradeBase;
class DineInCounterProfile;
class DishCounter;
class ItemUpgradeProfile;
class PlayerMovement;
class ReceptionProfile;
class ResourceSystem;
class SinkMachineProfile;
class SittingPoint;
class SoupMachineProfile;
class TrashAreaProfile;
class UnlockProfile;

class ShopCatalog {
public:
    // Finds everything again, active or not.
    void Refresh(const engine::Scene& scene);

    // Those of type T on objects active in the hierarchy, in scene order: as a list, or walked
    // in place, which allocates nothing.
    template <class T>
    std::vector<const T*> Live() const {
        std::vector<const T*> out;
        for (const T* c : EachLive<T>()) out.push_back(c);
        return out;
    }
    template <class T>
    class LiveRange;
    template <class T>
    LiveRange<T> EachLive() const {
        return LiveRange<T>(std::get<std::vector<engine::Ref<T>>>(lists));
    }
    template <class T>
    const T* First() const {
        for (const engine::Ref<T>& ref : std::get<std::vector<engine::Ref<T>>>(lists))
            if (const T* c = ref.Get(); c && IsActive(*c)) return c;
        return nullptr;
    }

private:
    static bool IsActive(const engine::Component& component);
    // Bit i set: a component of this one's concrete type belongs in list i.
    uint32_t ListsOf(const engine::Component& component);
    template <class R>
    struct Target;

public:
    // The live ones of a list, skipped to as it is walked (written out: the web's libc++ has no
    // std::views).
    template <class T>
    class LiveRange {
    public:
        using Refs = std::vector<engine::Ref<T>>;
        class Iterator {
        public:
            Iterator(typename Refs::const_iterator at, typename Refs::const_iterator end) : at(at), end(end) {
                Skip();
            }
            const T* operator*() const { return at->Get(); }
            Iterator& operator++() {
                ++at;
                Skip();
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at != other.at; }
            bool operator==(const Iterator& other) const { return at == other.at; }

        private:
            void Skip() {
                while (at != end && !(at->Get() && IsActive(*at->Get()))) ++at;
            }
            typename Refs::const_iterator at, end;
        };
        explicit LiveRange(const Refs& refs) : refs(refs) {}
        Iterator begin() const { return Iterator(refs.begin(), refs.end()); }
        Iterator end() const { return Iterator(refs.end(), refs.end()); }

    private:
        const Refs& refs;
    };

private:
    template <class T>
    struct Target<engine::Ref<T>> {
        using Type = T;
    };

    std::tuple<std::vector<engine::Ref<PlayerMovement>>, std::vector<engine::Ref<ReceptionProfile>>,
               std::vector<engine::Ref<DineInCounterProfile>>, std::vector<engine::Ref<SoupMachineProfile>>,
               std::vector<engine::Ref<DishCounter>>, std::vector<engine::Ref<SinkMachineProfile>>,
               std::vector<engine::Ref<TrashAreaProfile>>, std::vector<engine::Ref<SittingPoint>>,
               std::vector<engine::Ref<CashGenerationSystem>>, std::vector<engine::Ref<UnlockProfile>>,
               std::vector<engine::Ref<CounterUpgradeBase>>, std::vector<engine::Ref<ItemUpgradeProfile>>,
               std::vector<engine::Ref<ResourceSystem>>, std::vector<engine::Ref<engine::Button>>,
               std::vector<engine::Ref<engine::NavSurface>>>
        lists;
    std::unordered_map<std::type_index, uint32_t> listsOf;
};

}  // namespace game
