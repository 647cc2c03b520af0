/*
 * Rounds, averages and formats numbers for the report, with round1 as the common guard against
 * values that are not finite.
 */
#include "collect/numbers.h"

#include <cmath>

#include "base/format.h"

namespace qv {

double round1(double x) {
    if (!std::isfinite(x)) return 0;
    return std::round(x * 10) / 10;
}

double average(const std::vector<double>& values) {
    double sum = 0;
    size_t n = 0;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        sum += v;
        ++n;
    }
    return n == 0 ? 0 : round1(sum / static_cast<double>(n));
}

std::vector<double> cleanFloats(const std::vector<double>& values) {
    std::vector<double> out;
    out.reserve(values.size());
    // Keeps every position: a value that is not finite becomes 0 here, while average leaves it
    // out.
    for (double v : values) out.push_back(round1(v));
    return out;
}

std::string humanBytes(const ByteUnits& units, double value, double base) {
    size_t unit = 0;
    // Stops at the fifth name however large the value is; 1536 in base 1024 is divided once and
    // gives 1.5 KiB.
    while (value >= base && unit + 1 < 5) {
        value /= base;
        ++unit;
    }
    // The limit keeps the cast within long long.
    if (value == std::floor(value) && std::fabs(value) < 9.2e18)
        return qv::sprintf("%lld %s", static_cast<long long>(value), units.names[unit]);
    return qv::sprintf("%.1f %s", value, units.names[unit]);
}

std::string bytes1024(std::uint64_t n) { return humanBytes(kUnits1024, static_cast<double>(n), 1024); }
std::string bytes1000(std::uint64_t n) { return humanBytes(kUnits1000, static_cast<double>(n), 1000); }

std::string ghzText(double mhz) { return decimalComma(qv::sprintf("%.2f GHz", mhz / 1000)); }

}  // namespace qv
