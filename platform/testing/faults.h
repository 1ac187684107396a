#pragma once
// Faults on demand, for tests: the k-th allocation of the layer's strings and arrays, or the
// k-th line read from a text file, fails as if memory or the disk had given out.
namespace platform::faults {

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
// Makes ReadString calls fail with CFileException: the k-th call from now on (k >= 1), or
// with persistent every call from the k-th on. k = 0 switches injection off.
void FailReadAt(long k, bool persistent = false);

}  // namespace platform::faults
