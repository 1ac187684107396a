/*
 * Hands every caller the same record, built on the first call.
 */
#include "platform/ui/recorded.h"

namespace platform {
RecordedRequests& Recorded() {
    static RecordedRequests recorded;
    return recorded;
}
}  // namespace platform
