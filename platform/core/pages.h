#pragma once
// Memory straight from the system, in aligned spans, for the record blocks (alloc.cpp).
// Private to the layer.
#include <cstddef>

namespace platform {

// Span of the given size at an address that is a multiple of it (a power of two, at least
// the page size), zero-filled, or null when the system has none. Asks for huge pages where
// the system grants them on request, so that filling the span costs one fault, not 512,
// except while huge pages come slowly (pages_posix.cpp).
void* MapAlignedPages(std::size_t bytes) noexcept;
// The same span with no page faulted in: each comes when first written, or by FaultInPages.
void* MapAlignedPagesUnfilled(std::size_t bytes) noexcept;
// Has the system give every page of a span from MapAlignedPagesUnfilled now, with its zeroes,
// so that writing it later costs no page fault. The span must not be in use yet: where the
// system cannot be asked, each page is written. Best effort: pages it could not have are
// faulted in when written.
void FaultInPages(void* span, std::size_t bytes) noexcept;
// Has the system fault in the pages of memory that may be in use, by this thread or
// another, leaving every byte as it is; where it cannot be asked (kCanFaultInPagesInUse
// false), nothing.
void FaultInPagesInUse(void* at, std::size_t bytes) noexcept;
#if defined(_WIN32)
inline constexpr bool kCanFaultInPagesInUse = false;
#else
inline constexpr bool kCanFaultInPagesInUse = true;
#endif
// Gives the system back the pages that lie wholly inside [at, at + bytes) of a span, whose
// bytes there are not used again: they are memory no longer, and read as zeroes if touched.
void ReleasePages(void* at, std::size_t bytes) noexcept;
// Returns a span that MapAlignedPages gave, with the same size.
void UnmapAlignedPages(void* span, std::size_t bytes) noexcept;

}  // namespace platform
