// Heap allocation counting for the benchmark program: it replaces operator new and the
// malloc family, so that each benchmark can report its allocations per operation.
#ifndef QX_BENCH_ALLOC_COUNTER_H
#define QX_BENCH_ALLOC_COUNTER_H

#include <cstdint>

#include <benchmark/benchmark.h>

namespace QxBench {

// Name of the counter that holds the heap allocations per operation.
constexpr const char* kAllocsCounter = "allocs_per_op";

// Heap allocations (operator new, malloc, calloc, realloc and the aligned forms) made by
// the calling thread since it started.
std::uint64_t HeapAllocations();

// Counts the allocations of a benchmark loop: construct it right before the loop and
// call Report right after it.
class AllocationScope {
 public:
  AllocationScope() : m_start(HeapAllocations()) {}
  // Sets the state's allocation counter to the allocations since construction, per
  // iteration.
  void Report(benchmark::State& state) const;

 private:
  std::uint64_t m_start;
};

}  // namespace QxBench

#endif  // QX_BENCH_ALLOC_COUNTER_H
