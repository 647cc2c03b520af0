/*
 * Checks the Portuguese texts for durations and numbers with tables of input and exact output,
 * placed around the values where the wording or rounding changes. Elapsed durations round down and
 * estimates mostly round up, so the two styles have separate tables.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace qv {
namespace {

// Units that are zero are left out and spare seconds dropped: 90061 s is 86400 + 3600 + 60 + 1,
// hence "1 dia, 1 h, 1 min", while 86460 s skips the hours. Infinity reads as 2^64 - 1 seconds
// would, with the last 15 s dropped.
TEST(HumanDuration, ElapsedCountsWholeMinutes) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0 min"},         {59, "0 min"},        {59.9, "0 min"},  {60, "1 min"},
        {3600, "1 h"},        {3660, "1 h, 1 min"}, {86400, "1 dia"}, {90061, "1 dia, 1 h, 1 min"},
        {172800, "2 dias"},   {180000, "2 dias, 2 h"}, {86460, "1 dia, 1 min"},
        {1e18, "11574074074074 dias, 1 h, 46 min"},
        // Outside what a clock gives: read as nothing, or held at the largest count.
        {-5, "0 min"},
        {std::numeric_limits<double>::quiet_NaN(), "0 min"},
        {std::numeric_limits<double>::infinity(), "213503982334601 dias, 7 h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HumanDuration(std::chrono::duration<double>(c.seconds), DurationStyle::Elapsed), c.text)
            << c.seconds;
}

// Below 15 s the text stays at 10; from there it goes up to the next ten, so 20 stays and 21 gives
// 30. From 50 s it says one minute, until 90 s gives two; then 121 s gives three. Hours are not
// used: 3600 s is 60 minutes.
TEST(HumanDuration, EstimateInRoundFigures) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "uns 10 segundos"},        {14.9, "uns 10 segundos"},      {15, "cerca de 20 segundos"},
        {20, "cerca de 20 segundos"},  {21, "cerca de 30 segundos"},   {49, "cerca de 50 segundos"},
        {49.9, "cerca de 50 segundos"}, {50, "cerca de 1 minuto"},     {89.9, "cerca de 1 minuto"},
        {90, "cerca de 2 minutos"},    {120, "cerca de 2 minutos"},    {121, "cerca de 3 minutos"},
        {3600, "cerca de 60 minutos"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HumanDuration(std::chrono::duration<double>(c.seconds), DurationStyle::Estimate), c.text)
            << c.seconds;
}

TEST(NumberTexts, ThousandsAndDecimalComma) {
    struct Thousands {
        std::uint64_t n;
        const char* text;
    } groups[] = {{0, "0"},           {999, "999"},           {1000, "1.000"},        {1234, "1.234"},
                  {25000, "25.000"},  {123456, "123.456"},    {1234567, "1.234.567"},
                  {UINT64_MAX, "18.446.744.073.709.551.615"}};
    // The largest value has 20 digits, so its first group holds two and six points follow.
    for (const Thousands& c : groups) EXPECT_EQ(thousands(c.n), c.text);

    // Only the first point: a text may carry a version or a second number.
    const std::pair<const char*, const char*> commas[] = {
        {"7.8 GiB", "7,8 GiB"}, {"16 GiB", "16 GiB"}, {"1.5 de 2.5", "1,5 de 2.5"}, {"", ""}};
    for (const auto& [in, want] : commas) EXPECT_EQ(decimalComma(in), want) << in;
}

}  // namespace
}  // namespace qv
