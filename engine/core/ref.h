#pragma once
// Ref<T>: a checked weak handle to a scene object. It reads as empty once the object it names
// has been destroyed (or its scene has), so "if the tray still exists" is `if (tray)`. A Ref
// made from an object that is not in a scene yet (a component before it is attached) is empty.
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
    Ref(T& object) : id(static_cast<const Object&>(object).Id()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // Only Ref<T> built from a T can hold this id, so the cast is safe while the slot lives.
    T* Get() const { return static_cast<T*>(Object::Resolve(id)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // Needs no complete T, so a header may test a reference to a type it only declares.
    explicit operator bool() const { return Object::Resolve(id) != nullptr; }

    bool operator==(const Ref& other) const { return id == other.id; }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { id = {}; }
    ObjectId Id() const { return id; }

private:
    ObjectId id;
};

}  // namespace engine
