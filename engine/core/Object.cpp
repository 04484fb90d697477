/*
 * Hands out and retires the slot and generation ids that weak handles are checked against, reusing
 * the most recently freed slot first.
 */
#include "engine/core/Object.h"

#include "engine/core/World.h"

namespace mb {

const ObjectTable* TableOf(const Object* object) { return &object->GetWorld().Objects(); }

// Occupies slot 0 for good, so index 0 can mean no object.
ObjectTable::ObjectTable() { _slots.resize(1); }

ObjectId ObjectTable::Add(Object* object) {
  uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  _slots[index].object = object;
  ++_count;
  return {index, _slots[index].generation};
}

void ObjectTable::Remove(ObjectId id) {
  if (!IsAlive(id)) return;
  Slot& s = _slots[id.index];
  s.object = nullptr;
  // Makes old ids stale before the slot is reused: {5, 1} stops matching once slot 5 holds
  // generation 2.
  ++s.generation;
  _free.push_back(id.index);
  --_count;
}

}  // namespace mb
