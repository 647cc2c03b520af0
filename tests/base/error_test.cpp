#include "base/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

Result<std::string> hostName(bool fail) {
    if (fail) return Error("sem rede");
    return std::string("PC-SALA");
}

TEST(Result, HoldsAValueOrItsError) {
    auto good = hostName(false);
    ASSERT_TRUE(good.ok());
    EXPECT_FALSE(good.error());
    EXPECT_EQ(*good, "PC-SALA");
    EXPECT_EQ(good->size(), 7u);
    auto bad = hostName(true);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message(), "sem rede");
    EXPECT_EQ(Result<int>(Error("x").wrap("ler: ")).error().message(), "ler: x");
}

// The wrap of an unset error is unset too, so a caller that forwards one into
// a Result without looking is the fault this guards against.
TEST(ResultDeathTest, AnUnsetErrorIsNeverSuccess) {
#ifndef NDEBUG
    EXPECT_DEATH(Result<int>{Error().wrap("ler: ")}, "Result made from an unset Error");
#else
    Result<std::vector<int>> r{Error().wrap("ler: ")};
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "falha sem descrição");
#endif
}

TEST(ResultDeathTest, ReadingTheValueOfAFailureStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check reads";
#else
    Result<std::string> bad = hostName(true);
    EXPECT_DEATH((void)bad.value(), "value read from a failed Result: sem rede");
    EXPECT_DEATH((void)*bad, "failed Result");
    EXPECT_DEATH((void)bad->size(), "failed Result");
    const Result<std::string>& view = bad;
    EXPECT_DEATH((void)view.value(), "failed Result");
#endif
}

}  // namespace
}  // namespace qv
