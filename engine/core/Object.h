// Object identity and weak handles.
//
// Every GameObject and Component is registered in its world's ObjectTable under an ObjectId (slot
// index + generation). A Ref<T> remembers the id, never a pointer, so a destroyed object reads as
// absent through every Ref the game keeps: the slot's generation moves on when the object dies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace mb {

class World;

struct ObjectId {
  uint32_t index = 0;       // slot in the table; 0 is never used
  uint32_t generation = 0;  // slot generation when the object was registered
  constexpr bool IsValid() const { return index != 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  ObjectId Id() const { return _id; }
  World& GetWorld() const { return *_world; }
  // True once Destroy() was asked for (the object stays readable until the end of the frame).
  bool IsDestroying() const { return _destroying; }
  // True while the object (or the object of a component) sleeps outside the world's activity region
  // (World::SetActivityRegion): it gets no per-frame work until the region reaches it again.
  bool IsAsleep() const { return _asleep; }

 private:
  friend class World;
  friend class ObjectTable;
  World* _world = nullptr;
  ObjectId _id{};
  bool _destroying = false;
  bool _dying = false;  // its OnDisable/OnDestroy are running: a second destroy must not start
  bool _asleep = false;
};

class ObjectTable {
 public:
  ObjectTable();
  ObjectId Add(Object* object);
  void Remove(ObjectId id);
  Object* Get(ObjectId id) const {
    if (id.index == 0 || id.index >= _slots.size()) return nullptr;
    const Slot& s = _slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  bool IsAlive(ObjectId id) const { return Get(id) != nullptr; }
  size_t Count() const { return _count; }
  // Slots the table holds room for: lists kept by object index can reserve as much.
  size_t Capacity() const { return _slots.capacity(); }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> _slots;
  std::vector<uint32_t> _free;
  size_t _count = 0;
};

const ObjectTable* TableOf(const Object* object);

// Weak handle to a GameObject or Component. Reads as null once the object has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object)  // NOLINT(google-explicit-constructor): handles read like pointers
      : _table(object ? TableOf(object) : nullptr), _id(object ? object->Id() : ObjectId{}) {}
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : _table(other.Table()), _id(other.Id()) {}

  T* Get() const { return _table ? static_cast<T*>(_table->Get(_id)) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  ObjectId Id() const { return _id; }
  const ObjectTable* Table() const { return _table; }
  void Reset() {
    _table = nullptr;
    _id = {};
  }

 private:
  const ObjectTable* _table = nullptr;
  ObjectId _id{};
};

}  // namespace mb
