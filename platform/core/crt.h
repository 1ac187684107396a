#pragma once
// The pieces of the C run-time library the program relies on, with their exact results.
// They live in their own namespace so that they never stand in for the system's own.
#include <cstdint>
#include <string_view>

#include "platform/core/cstring.h"

namespace crt {

inline constexpr int kRandMax = 0x7FFF;

// The generator: a 32-bit state per thread, starting from 1.
void srand(unsigned int seed);
// state = state * 214013 + 2531011 (mod 2^32); returns (state >> 16) & 0x7FFF.
int rand();

// The "%u" conversion: at most the first 63 units; leading white space (space, tab, LF,
// VT, FF, CR); one optional sign; ASCII digits accumulated modulo 2^32; a minus sign
// negates modulo 2^32; the rest is ignored. False, with value untouched, when no digit
// was read.
bool ScanUnsigned(std::u16string_view text, std::uint32_t& value);

// "%u".
CString FormatUnsigned(std::uint64_t value);

}  // namespace crt
