#pragma once
// Number helpers every producer of the report uses, so values stay finite and
// are rounded and sized the same way everywhere.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ByteUnits {
    const char* names[5];
};
inline constexpr ByteUnits kUnits1024{{"B", "KiB", "MiB", "GiB", "TiB"}};
inline constexpr ByteUnits kUnits1000{{"B", "kB", "MB", "GB", "TB"}};

// One decimal, halves away from zero; not-a-number and infinities give 0.
double round1(double x);
// Mean of the finite values, rounded by round1; 0 when none is finite.
double average(const std::vector<double>& values);
std::vector<double> cleanFloats(const std::vector<double>& values);
// "1.5 KiB", "1 GiB", "500.1 GB": whole values without decimals.
std::string humanBytes(const ByteUnits& units, double value, double base);
// humanBytes in base-1024 units ("7.8 GiB") and in base-1000 units ("500.1 GB").
std::string bytes1024(std::uint64_t n);
std::string bytes1000(std::uint64_t n);
// 3450 MHz -> "3,45 GHz".
std::string ghzText(double mhz);

}  // namespace qv
