// Calls that may never return: the caller stops waiting at its bound, later
// calls of the same key fail at once while the first is stuck, other keys
// are not held up, and the key answers again once the stuck call is back.
#include "base/bounded.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace qv {
namespace {

using namespace std::chrono_literals;

struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    void release() {
        std::lock_guard<std::mutex> lock(mu);
        open = true;
        cv.notify_all();
    }
};

TEST(BoundedCalls, StuckCallIsAbandonedAndItsKeyFailsFastUntilItReturns) {
    BoundedCalls calls;
    auto gate = std::make_shared<Gate>();
    auto calledAgain = std::make_shared<std::atomic<int>>(0);
    auto hang = [gate, calledAgain] {
        ++*calledAgain;
        std::unique_lock<std::mutex> lock(gate->mu);
        gate->cv.wait(lock, [&] { return gate->open; });
        return 1;
    };
    int out = 0;
    Bounded b = calls.run<int>(Context::background(), "Q:", 200ms, hang, out);
    EXPECT_EQ(b.outcome, BoundedOutcome::TimedOut);
    EXPECT_EQ(b.noAnswer(), "não respondeu em 1 s");
    EXPECT_EQ(out, 0);

    b = calls.run<int>(Context::background(), "Q:", 200ms, hang, out);
    EXPECT_EQ(b.outcome, BoundedOutcome::StillStuck);
    EXPECT_EQ(b.noAnswer(), "não respondeu: uma chamada anterior continua sem resposta");
    EXPECT_EQ(calledAgain->load(), 1) << "a stuck key is not called again";

    b = calls.run<int>(Context::background(), "C:", 5s, std::function<int()>([] { return 7; }), out);
    EXPECT_TRUE(b.done());
    EXPECT_EQ(out, 7);

    // The caller's deadline bounds the wait as well as the bound does.
    b = calls.run<int>(Context::withTimeout(0ms), "D:", 1h, hang, out);
    EXPECT_EQ(b.outcome, BoundedOutcome::TimedOut);

    gate->release();
    for (int i = 0; i < 500 && calls.isStuck("Q:"); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(calls.isStuck("Q:"));
    b = calls.run<int>(Context::background(), "Q:", 5s, std::function<int()>([] { return 3; }), out);
    EXPECT_TRUE(b.done());
    EXPECT_EQ(out, 3);
}

}  // namespace
}  // namespace qv
