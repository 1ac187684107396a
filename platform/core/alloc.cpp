#include "platform/core/alloc.h"

#include <cstdlib>

#include "platform/core/exceptions.h"

namespace platform {
namespace {
long g_failAt = 0;
bool g_persistent = false;
long g_counted = 0;
faults::Scope g_scope = faults::Scope::Everywhere;
int g_streamsOpen = 0;

bool ShouldFail() {
    if (g_failAt == 0)
        return false;
    if (g_scope == faults::Scope::WhileReading && g_streamsOpen == 0)
        return false;
    ++g_counted;
    return g_persistent ? g_counted >= g_failAt : g_counted == g_failAt;
}
}  // namespace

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

namespace faults {
void FailAllocationAt(long k, bool persistent, Scope scope) {
    g_failAt = k;
    g_persistent = persistent;
    g_scope = scope;
    g_counted = 0;
}
void StreamOpened() noexcept {
    ++g_streamsOpen;
}
void StreamClosed() noexcept {
    --g_streamsOpen;
}
long AllocationsCounted() {
    return g_counted;
}
}  // namespace faults

}  // namespace platform
