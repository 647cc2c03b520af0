/*
 * Pins how raw numbers become display values: unit choice in humanBytes, one-decimal rounding, and
 * how NaN and infinity are kept out of results.
 */
#include "collect/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

TEST(HumanBytes, PicksTheLargestUnitAndDropsWholeDecimals) {
    struct Case { const ByteUnits* units; double value, base; const char* want; };
    // 500107862016 / 1000^3 is 500.107…, shown as 500.1 GB. TB is the last decimal unit, so 5e15
    // stays at 5000 TB.
    const Case cases[] = {
        {&kUnits1024, 1536, 1024, "1.5 KiB"},
        {&kUnits1024, 1073741824.0, 1024, "1 GiB"},
        {&kUnits1024, 512, 1024, "512 B"},
        {&kUnits1024, 0, 1024, "0 B"},
        {&kUnits1000, 500107862016.0, 1000, "500.1 GB"},
        {&kUnits1000, 2e12, 1000, "2 TB"},
        {&kUnits1000, 5e15, 1000, "5000 TB"},
    };
    for (const Case& c : cases) EXPECT_EQ(humanBytes(*c.units, c.value, c.base), c.want) << c.value;
}

TEST(Round1, RoundsHalvesAwayFromZeroAndZeroesNonFinite) {
    EXPECT_DOUBLE_EQ(round1(2.25), 2.3);
    EXPECT_DOUBLE_EQ(round1(-2.25), -2.3);
    EXPECT_DOUBLE_EQ(round1(0.04), 0);
    EXPECT_DOUBLE_EQ(round1(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(round1(std::numeric_limits<double>::infinity()), 0);
}

TEST(Average, SkipsNonFiniteValues) {
    // NaN leaves the divisor too: (10 + 20) / 2 = 15.
    EXPECT_DOUBLE_EQ(average({10, std::nan(""), 20}), 15);
    EXPECT_DOUBLE_EQ(average({}), 0);
    EXPECT_DOUBLE_EQ(average({std::nan("")}), 0);
    // cleanFloats keeps positions, turning NaN into 0.
    EXPECT_EQ(cleanFloats({1.26, std::nan("")}), (std::vector<double>{1.3, 0}));
}

}  // namespace
}  // namespace qv
