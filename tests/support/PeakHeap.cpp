/*
 * Measures heap use through AddressSanitizer's allocation hooks while a PeakHeap object lives. The
 * counters are shared by the process and zeroed by the constructor, so objects must not overlap.
 * Without the sanitizer no hooks exist and the counters stay 0.
 */
#include "support/PeakHeap.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CC_PEAK_HEAP_HOOKS 1
#endif
#endif
#if !defined(CC_PEAK_HEAP_HOOKS) && defined(__SANITIZE_ADDRESS__)
#define CC_PEAK_HEAP_HOOKS 1
#endif

#ifdef CC_PEAK_HEAP_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

namespace cctest {

namespace {

std::atomic<bool> sArmed{false};
std::atomic<long long> sCurrent{0};
std::atomic<long long> sPeak{0};
std::atomic<long long> sAllocations{0};

#ifdef CC_PEAK_HEAP_HOOKS
void OnAllocate(const volatile void*, size_t size) {
    if (!sArmed.load(std::memory_order_relaxed)) return;
    sAllocations.fetch_add(1, std::memory_order_relaxed);
    const long long now = sCurrent.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a higher
    // value.
    long long peak = sPeak.load();
    while (now > peak && !sPeak.compare_exchange_weak(peak, now)) {
    }
}

// Blocks allocated before arming are subtracted too, so sCurrent can fall below zero.
void OnFree(const volatile void* pointer) {
    if (!sArmed.load(std::memory_order_relaxed) || pointer == nullptr) return;
    sCurrent.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(pointer)));
}

// The hooks go in before any test starts a thread, as the sanitizer asks; they count only while armed.
const bool sInstalled = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
#else
const bool sInstalled = false;
#endif

}  // namespace

bool PeakHeap::Available() {
    return sInstalled;
}

PeakHeap::PeakHeap() {
    sCurrent = 0;
    sPeak = 0;
    sAllocations = 0;
    sArmed = true;
}

PeakHeap::~PeakHeap() {
    sArmed = false;
}

// The peak starts at 0 and only grows: allocating 100 bytes, freeing them and allocating 60 gives
// a Rise of 100 and a Now of 60.
size_t PeakHeap::Rise() const {
    return static_cast<size_t>(sPeak.load());
}

size_t PeakHeap::Allocations() const {
    return static_cast<size_t>(sAllocations.load());
}

size_t PeakHeap::Now() const {
    const long long now = sCurrent.load();
    return now > 0 ? static_cast<size_t>(now) : 0;
}

}  // namespace cctest
