#include "platform/core/alloc.h"

#include <cstdlib>

#include "platform/core/exceptions.h"
#include "platform/core/seams.h"

namespace platform {
namespace {
seams::Faults* g_faults = nullptr;

bool ShouldFail() noexcept {
    return g_faults != nullptr && g_faults->FailAllocation();
}
}  // namespace

namespace seams {
void InstallFaults(Faults* faults) noexcept {
    g_faults = faults;
}
Faults* InstalledFaults() noexcept {
    return g_faults;
}
}  // namespace seams

void* AllocateBlock(std::size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    if (ShouldFail())
        throw CMemoryException();
    void* block = std::malloc(bytes);
    if (block == nullptr)
        throw CMemoryException();
    return block;
}

void* ReallocateBlock(void* block, std::size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    if (ShouldFail())
        throw CMemoryException();
    void* grown = std::realloc(block, bytes);
    if (grown == nullptr)
        throw CMemoryException();
    return grown;
}

void FreeBlock(void* block) noexcept {
    std::free(block);
}

}  // namespace platform
