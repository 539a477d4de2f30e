#pragma once
// Base of everything a Ref<T> can point at: game objects, transforms and components.
//
// Every scene keeps its own table of slots (ObjectTable). An id names the table, the slot and the
// slot's generation, so an id resolves only while its object lives: never once the object has
// gone (its slot may hold another object by then), never in another scene's table, and never once
// its scene has gone.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Each part starts at one, so that the all-zero id means "none".
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    uint32_t table = 0;  // the serial number of the scene's table
    bool operator==(const ObjectId&) const = default;
};

class ObjectTable;

class Object {
public:
    Object() = default;
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The all-zero id until the object is registered in a scene: a game object and its transform
    // at creation, a component when it is attached to an object.
    ObjectId Id() const { return id; }

    // The live object behind an id, or nullptr once it (or its scene) has been destroyed.
    static Object* Resolve(ObjectId id);

private:
    friend class ObjectTable;
    ObjectId id;
    ObjectTable* table = nullptr;
};

// The slots of one scene's objects. Everything in a scene runs on one thread, so a table has no
// lock; tables of scenes on other threads are never touched by this one's ids.
class ObjectTable {
public:
    ObjectTable();
    // Objects still registered lose their ids (they read as zero) rather than point at a freed table.
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    // Gives `object` an id in this table. An object that already has one keeps it.
    void Add(Object& object);
    // The live object of this table behind `id`, or nullptr.
    Object* Find(ObjectId id) const {
        if (id.table != serial || id.index == 0 || id.index >= slots.size()) return nullptr;
        const Slot& slot = slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    size_t LiveCount() const { return slots.size() - 1 - freeSlots.size(); }
    uint32_t Serial() const { return serial; }

private:
    friend class Object;
    void Remove(Object& object);

    // Tables that live at the same time, at most. A table takes the cell of its serial number
    // modulo this; serials are never reused (until 2^32 scenes have been made in one process).
    static constexpr uint32_t kMaxTables = 4096;
    static inline std::atomic<ObjectTable*> cells[kMaxTables];

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    uint32_t serial = 0;
    std::vector<Slot> slots;  // slot 0 is never handed out
    std::vector<uint32_t> freeSlots;
};

// Inline: every Ref<T>::Get comes here, many times a frame.
inline Object* Object::Resolve(ObjectId id) {
    if (id.table == 0) return nullptr;
    const ObjectTable* table =
        ObjectTable::cells[id.table % ObjectTable::kMaxTables].load(std::memory_order_acquire);
    return table ? table->Find(id) : nullptr;
}

}  // namespace engine
