#pragma once
// Every block that the layer's strings and arrays hold comes from here, so that running
// out of memory is always the layer's memory error and tests can make allocation fail.
#include <cstddef>

namespace platform {

// Throws CMemoryException when no memory can be had; never returns null for size > 0.
void* AllocateBlock(std::size_t bytes);
// Grows or shrinks a block, keeping its bytes; on failure throws and leaves the block as it was.
void* ReallocateBlock(void* block, std::size_t bytes);
void FreeBlock(void* block) noexcept;

namespace faults {
// Makes the k-th allocation from now on fail (k >= 1); with persistent, every one from the
// k-th on. k = 0 switches injection off.
void FailAllocationAt(long k, bool persistent = false);
// Allocations counted since the last FailAllocationAt call.
long AllocationsCounted();
}  // namespace faults

}  // namespace platform
