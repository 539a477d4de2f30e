#pragma once
// Base of everything a Ref<T> can point at: game objects, transforms and components.
#include <cstdint>

namespace engine {

// Index and generation of a live object. Index starts at one so that zero can mean "none".
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id; }

    // The live object behind an id, or nullptr once it has been destroyed.
    static Object* Resolve(ObjectId id);

private:
    ObjectId id;
};

}  // namespace engine
