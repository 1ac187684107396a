// Pages through Win32: VirtualAlloc reserves and commits, VirtualFree releases.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "platform/core/pages.h"

namespace platform {
namespace {
constexpr std::size_t kPageBytes = 4096;
}  // namespace

void* MapAlignedPagesUnfilled(std::size_t bytes) noexcept {
    // VirtualAlloc aligns to 64 KB only: reserve twice the size, then hand it back and take
    // the aligned part at once. Another thread may take that range in between, so a few
    // tries. Large pages need a privilege ordinary users lack, so small pages it is.
    for (int attempt = 0; attempt < 8; ++attempt) {
        void* const raw = ::VirtualAlloc(nullptr, 2 * bytes, MEM_RESERVE, PAGE_NOACCESS);
        if (raw == nullptr)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + bytes - 1) & ~(std::uintptr_t{bytes} - 1);
        ::VirtualFree(raw, 0, MEM_RELEASE);
        if (void* span = ::VirtualAlloc(reinterpret_cast<void*>(aligned), bytes,
                                        MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
            return span;
    }
    return nullptr;
}

// Committed pages come from the system only when first written, as on POSIX.
void* MapAlignedPages(std::size_t bytes) noexcept {
    return MapAlignedPagesUnfilled(bytes);
}

void FaultInPages(void* span, std::size_t bytes) noexcept {
    // Windows has no call that faults in anonymous pages ahead; a write to each page does.
    auto* const bytesOf = static_cast<volatile char*>(span);
    for (std::size_t at = 0; at < bytes; at += kPageBytes)
        bytesOf[at] = 0;
}

void FaultInPagesInUse(void*, std::size_t) noexcept {
    // Windows has no call that faults pages in without writing them, and a write would race
    // with the memory's own writer.
}

void ReleasePages(void* at, std::size_t bytes) noexcept {
    const auto from =
        (reinterpret_cast<std::uintptr_t>(at) + kPageBytes - 1) & ~std::uintptr_t{kPageBytes - 1};
    const auto to =
        (reinterpret_cast<std::uintptr_t>(at) + bytes) & ~std::uintptr_t{kPageBytes - 1};
    if (to > from)
        ::VirtualFree(reinterpret_cast<void*>(from), to - from, MEM_DECOMMIT);
}

void UnmapAlignedPages(void* span, std::size_t) noexcept {
    ::VirtualFree(span, 0, MEM_RELEASE);
}

}  // namespace platform
