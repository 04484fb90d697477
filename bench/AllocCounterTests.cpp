// The counter must see every way the process reaches the heap, or "0 allocations" proves nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/AllocCounter.h"

namespace {

// Keeps the compiler from pairing an allocation with its free and dropping both.
void* volatile gSink;

// Alignment of 64 is above what plain operator new promises, so `new Wide()` picks the align_val_t
// overload, which reaches the counter through posix_memalign rather than malloc.
struct alignas(64) Wide {
  char bytes[64];
};

TEST(AllocCounter, CountsEveryEntryToTheHeap) {
  struct Case {
    const char* name;
    void (*allocate)();
  };
  // An entry must allocate exactly once; its free adds nothing. The 200-character string is too
  // long for the inline buffer, so it takes one heap block.
  const Case cases[] = {
      {"operator new", [] { auto* p = new int(1); gSink = p; delete p; }},
      {"operator new[]", [] { auto* p = new int[4]; gSink = p; delete[] p; }},
      {"aligned operator new", [] { auto* p = new Wide(); gSink = p; delete p; }},
      {"malloc", [] { void* p = std::malloc(24); gSink = p; std::free(p); }},
      {"calloc", [] { void* p = std::calloc(3, 8); gSink = p; std::free(p); }},
      {"realloc from null", [] { void* p = std::realloc(nullptr, 24); gSink = p; std::free(p); }},
      {"aligned_alloc", [] { void* p = std::aligned_alloc(64, 128); gSink = p; std::free(p); }},
      {"posix_memalign", [] { void* p = nullptr; if (posix_memalign(&p, 64, 128) == 0) gSink = p; std::free(p); }},
      {"std::string growth", [] { std::string s(200, 'x'); gSink = s.data(); }},
  };
  for (const Case& c : cases) {
    mb::bench::AllocationScope scope;
    c.allocate();
    // Exactly 1, not at least 1: 0 means an entry point is missed, 2 that operator new is counted
    // again on top of its malloc.
    EXPECT_EQ(scope.Count(), 1u) << c.name;
  }
}

TEST(AllocCounter, FreeingAndSmallStringsCountNothing) {
  void* p = std::malloc(16);
  gSink = p;
  // Opened after the malloc, so that allocation is already in the starting count.
  mb::bench::AllocationScope scope;
  std::free(p);
  std::string small("short");
  gSink = small.data();
  EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace
