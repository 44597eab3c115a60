#pragma once

#include <cstddef>

namespace cctest {

// Measures how far the heap in use, over the whole process, rose above its level at construction
// while the object lived. It counts through the address sanitizer's allocator hooks, so it works in
// the sanitized test build only (Available() says so); one at a time.
class PeakHeap {
public:
    static bool Available();

    PeakHeap();
    ~PeakHeap();
    PeakHeap(const PeakHeap&) = delete;
    PeakHeap& operator=(const PeakHeap&) = delete;

    // The highest rise so far, in bytes.
    size_t Rise() const;
    // The rise at this moment, in bytes; 0 when the heap is below its level at construction.
    size_t Now() const;
    // The allocations made so far, on every thread: a count of work that does not depend on the clock.
    size_t Allocations() const;
};

}  // namespace cctest
