// Gives the fingers of the platform's touch devices (a 64-bit device id and a 64-bit finger id each)
// the small, non-negative finger ids the game sees: the lowest free slot while the finger is down,
// as phones number their touches. Fixed capacity, no allocation.
#pragma once

#include <cstdint>

namespace mb {

class SdlFingerMap {
 public:
  static constexpr int Capacity = 16;

  // The id given to a finger that just touched (its current id if it is already down); -1 when
  // every slot is taken, and the finger is then ignored until it lifts.
  int Acquire(int64_t device, int64_t finger);
  // The id of a finger that is down, or -1.
  int Find(int64_t device, int64_t finger) const;
  // The id of a lifting finger, which frees its slot; -1 when it was not down.
  int Release(int64_t device, int64_t finger);
  void Clear();
  int ActiveCount() const;

 private:
  struct Slot {
    int64_t device = 0;
    int64_t finger = 0;
    bool used = false;
  };
  Slot _slots[Capacity];
};

}  // namespace mb
