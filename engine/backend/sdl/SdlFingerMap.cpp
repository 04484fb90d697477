// Finger id slots.
#include "engine/backend/sdl/SdlFingerMap.h"

namespace mb {

int SdlFingerMap::Find(int64_t device, int64_t finger) const {
  for (int i = 0; i < Capacity; ++i)
    if (_slots[i].used && _slots[i].device == device && _slots[i].finger == finger) return i;
  return -1;
}

int SdlFingerMap::Acquire(int64_t device, int64_t finger) {
  // A repeated touch-down keeps its id instead of taking a second slot.
  if (int id = Find(device, finger); id >= 0) return id;
  for (int i = 0; i < Capacity; ++i) {
    if (_slots[i].used) continue;
    // The scan starts at 0, so if fingers 0 and 1 are down and 0 lifts, the next finger gets 0.
    _slots[i] = {device, finger, true};
    return i;
  }
  return -1;
}

int SdlFingerMap::Release(int64_t device, int64_t finger) {
  int id = Find(device, finger);
  // The stored ids stay, but Find skips slots that are not in use.
  if (id >= 0) _slots[id].used = false;
  return id;
}

void SdlFingerMap::Clear() {
  for (Slot& s : _slots) s.used = false;
}

int SdlFingerMap::ActiveCount() const {
  int n = 0;
  for (const Slot& s : _slots) n += s.used ? 1 : 0;
  return n;
}

}  // namespace mb
