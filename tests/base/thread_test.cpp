#include "base/thread.h"

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Calls on the outside world each get a short thread that nobody joins. With
// std::thread(...).detach() the MinGW build crashed within a few thousand of
// them (a thread started with another thread's state); every one must run,
// once.
TEST(StartDetached, ManyShortThreadsEachRunOnce) {
    constexpr int kThreads = 5000;
    auto ran = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < kThreads; ++i) {
        startDetached([ran] { ran->fetch_add(1); });
        // A few hundred in flight at most, as the program never has more.
        while (i + 1 - ran->load() > 200) std::this_thread::yield();
    }
    while (ran->load() < kThreads) std::this_thread::yield();
    EXPECT_EQ(ran->load(), kThreads);
}

}  // namespace
}  // namespace qv
