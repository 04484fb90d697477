// Which UI roles each component plays (rect, canvas, group, mask, graphic, control, scroll view),
// learned once per component and remembered by its object id, so the per-frame passes over hundreds
// of elements never run a dynamic_cast. A component that is destroyed or replaced gets a new id (the
// slot's generation moves on), so the index cannot go stale; it grows only when new objects appear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mb {

class Component;
class GameObject;
class RectTransform;
class Canvas;
class CanvasGroup;
class RectMask;
class Selectable;
class ScrollRect;

// The first component of each role on one object, as GetComponent<T>() would find it.
struct UiParts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;
  RectMask* mask = nullptr;
  Selectable* selectable = nullptr;
  ScrollRect* scroll = nullptr;
  bool hasGraphic = false;
};

class UiComponentIndex {
 public:
  enum Role : uint8_t {
    kRect = 1 << 0,
    kCanvas = 1 << 1,
    kGroup = 1 << 2,
    kMask = 1 << 3,
    kGraphic = 1 << 4,
    kSelectable = 1 << 5,
    kScroll = 1 << 6,
  };

  // The roles of `c`, a set of Role bits (0 for components the UI does not know).
  uint8_t RolesOf(const Component& c);
  UiParts Parts(const GameObject& g);
  // Room for objects up to index `count`, so that an object first seen in play is noted in place.
  void Reserve(std::size_t count) {
    if (_entries.capacity() < count) _entries.reserve(count);
  }

 private:
  struct Entry {
    uint32_t generation = 0;  // 0: not seen (object generations start at 1)
    uint8_t roles = 0;
  };
  std::vector<Entry> _entries;  // by ObjectId::index
};

}  // namespace mb
