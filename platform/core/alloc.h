#pragma once
// Every block that the layer's strings and arrays hold comes from here, so that running
// out of memory is always the layer's memory error and tests can make allocation fail
// (seams.h).
#include <cstddef>

namespace platform {

// Throws CMemoryException when no memory can be had; never returns null for size > 0.
void* AllocateBlock(std::size_t bytes);
// Grows or shrinks a block, keeping its bytes; on failure throws and leaves the block as it was.
void* ReallocateBlock(void* block, std::size_t bytes);
void FreeBlock(void* block) noexcept;

}  // namespace platform
