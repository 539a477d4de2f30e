/*
 * Hands out the ids that Refs resolve and makes them stale in time. A table claims a cell by its
 * serial, Add fills a slot, and an object's destructor gives the slot back for reuse.
 */
#include "engine/core/object.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace engine {
namespace {
std::atomic<uint32_t> lastSerial{0};
}  // namespace

ObjectTable::ObjectTable() : slots(1) {
    for (uint32_t tries = 0; tries < kMaxTables; ++tries) {
        uint32_t s = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
        // The counter wraps to zero, which means "no table" in an id.
        if (s == 0) continue;
        ObjectTable* empty = nullptr;
        // Fails while a live table holds the cell: serial 4097 needs the cell of serial 1, and the
        // loop moves on to 4098.
        if (cells[s % kMaxTables].compare_exchange_strong(empty, this, std::memory_order_acq_rel)) {
            serial = s;
            return;
        }
    }
    throw std::length_error("more than " + std::to_string(kMaxTables) + " scenes at once");
}

ObjectTable::~ObjectTable() {
    for (Slot& slot : slots)
        if (slot.object) {
            // Without this, an object outliving the table would call Remove on freed memory.
            slot.object->table = nullptr;
            slot.object->id = {};
        }
    cells[serial % kMaxTables].store(nullptr, std::memory_order_release);
}

void ObjectTable::Add(Object& object) {
    if (object.table) return;
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = &object;
    object.id = {index, slots[index].generation, serial};
    object.table = this;
}

void ObjectTable::Remove(Object& object) {
    Slot& slot = slots[object.id.index];
    slot.object = nullptr;
    // An old id with generation 1 no longer matches the slot at 2.
    if (++slot.generation == 0) slot.generation = 1;
    freeSlots.push_back(object.id.index);
    object.table = nullptr;
}

Object::~Object() {
    if (table) table->Remove(*this);
}

}  // namespace engine
