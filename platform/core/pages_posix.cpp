// Pages through POSIX: mmap, munmap, and madvise for transparent huge pages.
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/core/pages.h"

namespace platform {
namespace {

// A huge page is one fault for a whole span instead of 512, but clearing it is not always
// cheap: on a virtual machine whose host takes free memory back (free page reporting), the
// system hands out huge pages the host must first give back, and the first write into the
// span then takes 5 to 8.5 ms instead of 0.05 to 0.25 ms (measured here), alone or in runs
// of dozens. After such a write the next spans take small pages, which the system mostly
// has at hand, all faulted in one call (0.7 to 0.8 ms a span); then a huge page is tried
// again. Each slow try doubles the small pages' turn, a fast one brings it back to the
// first, so that one slow span costs little and a long run of them costs few tries.
constexpr long long kSlowFirstWriteNs = 2'000'000;
constexpr int kFirstSmallTurn = 2;
constexpr int kLongestSmallTurn = 32;
std::atomic<int> g_smallSpansLeft{0};
// The smallest page size of the systems built for; a smaller one would only cost writes.
constexpr std::size_t kSmallPageBytes = 4096;
std::atomic<int> g_smallTurn{kFirstSmallTurn};

long long NowNs() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool TakeSmallPages() noexcept {
    int left = g_smallSpansLeft.load(std::memory_order_relaxed);
    while (left > 0)
        if (g_smallSpansLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return true;
    return false;
}

void FillWithPages(void* span, std::size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
    if (!TakeSmallPages()) {
        // Where huge pages are granted only on request; a refusal just leaves small pages.
        ::madvise(span, bytes, MADV_HUGEPAGE);
        const long long start = NowNs();
        *static_cast<volatile char*>(span) = 0;
        if (NowNs() - start <= kSlowFirstWriteNs) {
            g_smallTurn.store(kFirstSmallTurn, std::memory_order_relaxed);
            return;
        }
        const int turn = g_smallTurn.load(std::memory_order_relaxed);
        g_smallSpansLeft.store(turn, std::memory_order_relaxed);
        g_smallTurn.store(std::min(2 * turn, kLongestSmallTurn), std::memory_order_relaxed);
        return;
    }
#endif
    // One call instead of a fault per page (pages.h).
    FaultInPages(span, bytes);
}

}  // namespace

void* MapAlignedPagesUnfilled(std::size_t bytes) noexcept {
    // Twice the size, then the unaligned head and tail go back: mmap promises page
    // alignment only.
    void* const raw =
        ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + bytes - 1) & ~(std::uintptr_t{bytes} - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + bytes - aligned; tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
}

void* MapAlignedPages(std::size_t bytes) noexcept {
    void* const span = MapAlignedPagesUnfilled(bytes);
    if (span != nullptr)
        FillWithPages(span, bytes);
    return span;
}

void FaultInPages(void* span, std::size_t bytes) noexcept {
#if defined(MADV_POPULATE_WRITE)
    if (::madvise(span, bytes, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // An older system: a write to each page does the same, a fault at a time.
    auto* const bytesOf = static_cast<volatile char*>(span);
    for (std::size_t at = 0; at < bytes; at += kSmallPageBytes)
        bytesOf[at] = 0;
}

void FaultInPagesInUse(void* at, std::size_t bytes) noexcept {
#if defined(MADV_POPULATE_WRITE)
    // From the start of at's page: the system asks for whole pages.
    const auto start = reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{kSmallPageBytes - 1};
    const std::size_t length = reinterpret_cast<std::uintptr_t>(at) + bytes - start;
    ::madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_WRITE);
#else
    // Writing would race with the block's own writer: the pages come when written.
    (void)at;
    (void)bytes;
#endif
}

void ReleasePages(void* at, std::size_t bytes) noexcept {
    const auto from = (reinterpret_cast<std::uintptr_t>(at) + kSmallPageBytes - 1) &
                      ~std::uintptr_t{kSmallPageBytes - 1};
    const auto to =
        (reinterpret_cast<std::uintptr_t>(at) + bytes) & ~std::uintptr_t{kSmallPageBytes - 1};
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void UnmapAlignedPages(void* span, std::size_t bytes) noexcept {
    ::munmap(span, bytes);
}

}  // namespace platform
