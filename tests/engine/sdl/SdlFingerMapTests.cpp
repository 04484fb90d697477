// Finger ids: small, lowest free slot first, per device, bounded.
#include <gtest/gtest.h>

#include "engine/backend/sdl/SdlFingerMap.h"

namespace {

// Maps a device and finger number pair to a small id from 0 up to Capacity - 1, taking the lowest
// free one and returning -1 when there is none. Acquire adds a finger or finds it again, Find
// looks without adding, and Release frees the id and returns it.
TEST(SdlFingerMap, FingersGetTheLowestFreeIdAndKeepItWhileDown) {
  mb::SdlFingerMap map;
  EXPECT_EQ(map.Acquire(7, 9001), 0);
  EXPECT_EQ(map.Acquire(7, 42), 1);
  EXPECT_EQ(map.Acquire(7, 9001), 0) << "a finger already down keeps its id";
  EXPECT_EQ(map.Acquire(8, 9001), 2) << "the same finger number on another device is another finger";
  EXPECT_EQ(map.Find(7, 42), 1);
  EXPECT_EQ(map.Release(7, 9001), 0);
  EXPECT_EQ(map.Find(7, 9001), -1);
  EXPECT_EQ(map.Release(7, 9001), -1) << "a second lift is ignored";
  EXPECT_EQ(map.Acquire(7, 5), 0) << "the freed slot is reused first";
  EXPECT_EQ(map.ActiveCount(), 3);
  map.Clear();
  EXPECT_EQ(map.ActiveCount(), 0);
  EXPECT_EQ(map.Find(7, 42), -1);
}

TEST(SdlFingerMap, FingersBeyondCapacityAreIgnoredUntilASlotFrees) {
  mb::SdlFingerMap map;
  for (int i = 0; i < mb::SdlFingerMap::Capacity; ++i) ASSERT_EQ(map.Acquire(1, 100 + i), i);
  EXPECT_EQ(map.Acquire(1, 999), -1);
  EXPECT_EQ(map.Find(1, 999), -1);
  EXPECT_EQ(map.Release(1, 999), -1);
  // Finger 103 got id 3 in the loop above, so the finger that was turned away now receives 3.
  map.Release(1, 103);
  EXPECT_EQ(map.Acquire(1, 999), 3);
}

}  // namespace
