#pragma once
// Calls that can block on the outside world (a dead network share, a USB disk
// that stopped answering) run on a thread of their own that the caller may
// stop waiting for. A call that does not return in time is abandoned, never
// joined: its thread finishes whenever the system lets it, and everything it
// touches is owned by that thread, so nothing it needs goes away under it.
//
// Calls are grouped by a key (a drive, a path): while one call of a key is
// still stuck, later calls of the same key fail at once instead of piling up
// another stuck thread and another full wait each.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "base/context.h"
#include "base/thread.h"

namespace qv {

enum class BoundedOutcome {
    Done,       // the call returned in time
    TimedOut,   // it did not; its thread is left to finish on its own
    StillStuck, // an earlier call of the same key has not returned yet
};

struct Bounded {
    BoundedOutcome outcome = BoundedOutcome::Done;
    Context::Clock::duration waited{};

    bool done() const { return outcome == BoundedOutcome::Done; }
    // "não respondeu em 5 s", or "não respondeu: uma chamada anterior
    // continua sem resposta" while an earlier call of the key is stuck.
    std::string noAnswer() const;
};

class BoundedCalls {
public:
    using Clock = std::chrono::steady_clock;

    // Runs fn, which must own everything it uses (capture by value), and waits
    // for it until the bound has passed or ctx is done, whichever comes first.
    // out receives fn's result only on Done.
    template <class T>
    Bounded run(const Context& ctx, const std::string& key, Clock::duration bound, std::function<T()> fn, T& out) {
        if (isStuck(key)) return {BoundedOutcome::StillStuck, {}};
        auto call = std::make_shared<Call<T>>();
        auto task = std::make_shared<std::function<T()>>(std::move(fn));
        auto stuck = stuck_;
        try {
            startDetached([call, task, stuck, key] {
                std::optional<T> value;
                std::exception_ptr fault;
                try {
                    value = (*task)();
                } catch (...) {
                    fault = std::current_exception();
                }
                {
                    std::lock_guard<std::mutex> lock(call->mu);
                    call->value = std::move(value);
                    call->fault = fault;
                    call->returned = true;
                }
                call->cv.notify_all();
                stuck->release(key, call.get());
            });
        } catch (const std::system_error&) {
            // No thread to be had: the call runs here, unbounded, rather than
            // not at all.
            out = (*task)();
            return {};
        }
        const Clock::time_point start = Clock::now();
        Clock::time_point until = start + bound;
        if (auto d = ctx.deadline(); d && *d < until) until = *d;
        std::unique_lock<std::mutex> lock(call->mu);
        if (!call->cv.wait_until(lock, until, [&] { return call->returned; })) {
            // Marked while the call's lock is held, so its thread cannot
            // return, and unmark, in between.
            stuck->hold(key, call.get());
            return {BoundedOutcome::TimedOut, until - start};
        }
        if (call->fault) std::rethrow_exception(call->fault);
        out = std::move(*call->value);
        return {};
    }

    // A call of this key was abandoned and has not returned yet.
    bool isStuck(const std::string& key) const { return stuck_->holds(key); }

private:
    template <class T>
    struct Call {
        std::mutex mu;
        std::condition_variable cv;
        bool returned = false;
        std::optional<T> value;
        std::exception_ptr fault;
    };

    // Keys of abandoned calls still inside the system, shared with their threads.
    class StuckKeys {
    public:
        void hold(const std::string& key, const void* call);
        void release(const std::string& key, const void* call);
        bool holds(const std::string& key) const;

    private:
        mutable std::mutex mu_;
        std::set<std::pair<std::string, const void*>> keys_;
    };

    std::shared_ptr<StuckKeys> stuck_ = std::make_shared<StuckKeys>();
};

// "12 s": a wait in whole seconds, at least 1, for messages.
std::string secondsText(Context::Clock::duration d);

}  // namespace qv
