#pragma once
// Every block that the layer's strings and arrays hold comes from here, so that running
// out of memory is always the layer's memory error and tests can make allocation fail
// (seams.h).
#include <cstddef>

namespace platform {

// Throws CMemoryException when no memory can be had; never returns null for size > 0.
void* AllocateBlock(std::size_t bytes);
// Grows or shrinks a block, keeping its bytes; on failure throws and leaves the block as it was.
// A size the block already holds returns it as it is, and a large block is given room to
// grow (alloc.cpp), so that growing it by steps seldom moves it.
void* ReallocateBlock(void* block, std::size_t bytes);
void FreeBlock(void* block) noexcept;

// Packed blocks: for the many small blocks of a roster's records, which are made one after
// the other, never grow, and go one at a time or all together. They are cut in turn from
// large spans of the system's pages (huge pages where the system grants them), with no
// bookkeeping per block and no page fault per 4 KB; a span goes back to the system when
// its last block is freed. Freeing needs the size the block was asked for. Not aligned:
// each block starts at the byte behind the one cut before it, so a record pays for no
// padding; blocks above kMaxPackedBytes come from the heap as AllocateBlock's do. Any
// thread may allocate and free; each allocates from spans of its own.
inline constexpr std::size_t kMaxPackedBytes = 64 * 1024;
void* AllocatePackedBlock(std::size_t bytes);
void FreePackedBlock(void* block, std::size_t bytes) noexcept;
// Spans taken from the system and not yet returned (tests check that none is kept).
std::size_t PackedSpansInUse() noexcept;

}  // namespace platform
