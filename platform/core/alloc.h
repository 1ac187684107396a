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
enum class Scope {
    Everywhere,
    // Only allocations made while a file is being read (a text stream is open): memory
    // running out during a load, and nothing else.
    WhileReading,
};
// Makes the k-th counted allocation from now on fail (k >= 1); with persistent, every one
// from the k-th on. k = 0 switches injection off.
void FailAllocationAt(long k, bool persistent = false, Scope scope = Scope::Everywhere);
// Allocations counted since the last FailAllocationAt call (only while injection is on).
long AllocationsCounted();
// The text streams count themselves open and closed.
void StreamOpened() noexcept;
void StreamClosed() noexcept;
}  // namespace faults

}  // namespace platform
