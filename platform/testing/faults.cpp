#include "platform/testing/faults.h"

#include <atomic>

#include "platform/core/seams.h"

namespace platform::faults {
namespace {

// Counts the calls while armed; the k-th (or every one from the k-th) fails. Armed between
// reads only, but counted from every thread that reads a roster's parts.
struct Countdown {
    long failAt = 0;
    bool persistent = false;
    std::atomic<long> counted{0};
    void Arm(long k, bool keep) {
        failAt = k;
        persistent = keep;
        counted = 0;
    }
    bool Next() noexcept {
        if (failAt == 0)
            return false;
        const long n = counted.fetch_add(1) + 1;
        return persistent ? n >= failAt : n == failAt;
    }
};

class Injector : public seams::Faults {
  public:
    bool FailAllocation() noexcept override {
        if (scope == Scope::WhileReading && streamsOpen == 0)
            return false;
        return allocations.Next();
    }
    bool FailRead() noexcept override { return reads.Next(); }
    void StreamOpened() noexcept override { ++streamsOpen; }
    void StreamClosed() noexcept override { --streamsOpen; }

    Countdown allocations;
    Countdown reads;
    Scope scope = Scope::Everywhere;
    std::atomic<int> streamsOpen{0};  // streams close on the threads that read them
};

Injector& Installed() {
    static Injector injector;
    return injector;
}
// In place before any test runs, so that the streams are counted from the first.
const bool g_installed = [] {
    seams::detail::g_installed = &Installed();
    return true;
}();

}  // namespace

void FailAllocationAt(long k, bool persistent, Scope scope) {
    Installed().allocations.Arm(k, persistent);
    Installed().scope = scope;
}

long AllocationsCounted() {
    return Installed().allocations.counted;
}

void FailReadAt(long k, bool persistent) {
    Installed().reads.Arm(k, persistent);
}

}  // namespace platform::faults
