// Counts every heap allocation of the process (malloc and its relatives, every operator new, aligned
// or not), so that benchmarks can report allocations per frame. Linking this library replaces the C
// allocator entry points and the global operator new of the benchmark binary.
#pragma once

#include <cstdint>

namespace mb::bench {

uint64_t AllocationCount();

// Allocations made while the scope is alive.
class AllocationScope {
 public:
  AllocationScope() : _start(AllocationCount()) {}
  uint64_t Count() const { return AllocationCount() - _start; }

 private:
  uint64_t _start;
};

}  // namespace mb::bench
