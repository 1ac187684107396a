// Pages through POSIX: mmap, munmap, and madvise for transparent huge pages.
#include <sys/mman.h>

#include <cstdint>

#include "platform/core/pages.h"

namespace platform {

void* MapAlignedPages(std::size_t bytes) noexcept {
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
    void* const span = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Where huge pages are granted only on request; a refusal just leaves small pages.
    ::madvise(span, bytes, MADV_HUGEPAGE);
#endif
    return span;
}

void UnmapAlignedPages(void* span, std::size_t bytes) noexcept {
    ::munmap(span, bytes);
}

}  // namespace platform
