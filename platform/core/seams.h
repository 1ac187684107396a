#pragma once
// Where tests reach into the layer, and the only place: the shipped program installs nothing
// here, so each hook costs it one test of a null pointer. The injectors themselves live in
// platform/testing, which only tests link.
namespace platform::seams {

class Faults {
  public:
    virtual ~Faults() = default;
    // Asked before each block the layer's strings and arrays take: true makes it fail.
    virtual bool FailAllocation() noexcept = 0;
    // Asked before each line a text stream reads: true makes the read fail.
    virtual bool FailRead() noexcept = 0;
    // The text streams count themselves open and closed.
    virtual void StreamOpened() noexcept = 0;
    virtual void StreamClosed() noexcept = 0;
};

namespace detail {
// Null in the shipped program: only the injectors set it (platform/testing/faults.cpp).
inline constinit Faults* g_installed = nullptr;
}  // namespace detail

// Inline, as it is asked for every line read and every block taken.
inline Faults* InstalledFaults() noexcept {
    return detail::g_installed;
}

}  // namespace platform::seams
