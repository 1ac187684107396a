#pragma once
// How a POSIX process ends on its own: one line on stderr and exit code 1, even when memory
// has run out.
#include <string>
#include <string_view>

namespace platform {

// Whether 64 MiB of address space can still be had, room for a toolkit's display plugin and
// the libraries under it. When it cannot, a failure to start, or a crash, is memory running
// out, and that is what is to be said.
bool AddressSpaceLeft();

// Writes the line to stderr and ends the process with exit code 1. Allocates nothing, so
// that it works when memory has run out, in a signal handler too.
[[noreturn]] void EndSaying(std::string_view line);

// The line a crash says while address space is short (once PrepareProcess has run), made in
// advance: when memory has run out there may be none left to make it with. Until it is set
// every crash goes on as it would have.
void SetOutOfMemoryLine(std::string line);
const std::string& OutOfMemoryLine();

}  // namespace platform
