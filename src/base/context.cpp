/*
 * Builds contexts around an absolute steady-clock deadline; err() reads the cancel flag before the
 * clock, so a context both cancelled and expired reports the cancellation.
 */
#include "base/context.h"

namespace qv {

Context Context::background() { return Context(); }

Context Context::withTimeout(Clock::duration timeout) {
    return withDeadline(Clock::now() + timeout);
}

Context Context::withDeadline(Clock::time_point deadline) {
    Context c;
    c.deadline_ = deadline;
    return c;
}

Error Context::err() const {
    if (cancelled_->load()) return Error("context canceled");
    if (deadline_ && Clock::now() >= *deadline_) return Error("context deadline exceeded");
    return {};
}

}  // namespace qv
