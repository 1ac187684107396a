#pragma once
// The integer names the program's code is written against.
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
// On Windows the names are the system's own, so that the program, the layer and the system
// agree on every type, constant and function they share.
#include "platform/core/windows_system.h"
#else
using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using INT_PTR = std::ptrdiff_t;
using UINT_PTR = std::size_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
#endif
