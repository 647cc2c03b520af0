#pragma once
// A deadline that a run hands down to the work it starts. Work checks it
// between steps; nothing is interrupted from outside.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "base/error.h"

namespace qv {

class Context {
public:
    using Clock = std::chrono::steady_clock;

    // No deadline, never cancelled unless cancel() is called.
    static Context background();
    static Context withTimeout(Clock::duration timeout);
    static Context withDeadline(Clock::time_point deadline);

    // Empty while the context is live; "context deadline exceeded" once the
    // deadline has passed, "context canceled" after cancel().
    Error err() const;
    bool done() const { return static_cast<bool>(err()); }
    void cancel() const { cancelled_->store(true); }
    std::optional<Clock::time_point> deadline() const { return deadline_; }

private:
    std::optional<Clock::time_point> deadline_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace qv
