#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qv {
namespace {

// A stub that zeroes, repeats or counts fails one of these.
TEST(SecureRandom, FillsLargeRequestsWithFreshBytesEachTime) {
    std::vector<unsigned char> a(1 << 20), b(1 << 20);
    ASSERT_FALSE(secureRandom(a.data(), a.size()));
    ASSERT_FALSE(secureRandom(b.data(), b.size()));
    EXPECT_NE(a, b);
    // The tail too: a request the system serves in parts is filled to its end.
    std::set<unsigned char> tail(a.end() - 4096, a.end());
    EXPECT_GT(tail.size(), 200u);
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
    EXPECT_LT(same, a.size() / 128);
    EXPECT_FALSE(secureRandom(nullptr, 0));
}

}  // namespace
}  // namespace qv
