/*
 * Turns printf arguments, numbers and durations into display text. The variadic sprintf hands its
 * arguments to vsprintf, which measures and allocates. HumanDuration cleans its input, then passes
 * it to one of two private wordings that build their pieces with sprintf.
 */
#include "base/format.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/text.h"

namespace qv {

std::string vsprintf(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the terminator, so 255 characters still fit here and 256 need the second pass.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    // The first pass consumed only the copy, so args is still unread; a va_list cannot be walked
    // twice.
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string sprintf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = vsprintf(fmt, args);
    va_end(args);
    return out;
}

std::string decimalComma(std::string s) {
    if (size_t dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
    return s;
}

std::string thousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A point goes in where a multiple of three digits remains: in 1234567 before i = 1 (six
        // left) and i = 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

namespace {

std::string elapsedText(std::uint64_t s) {
    std::vector<std::string> parts;
    std::uint64_t days = s / 86400;
    std::uint64_t hours = (s % 86400) / 3600;
    std::uint64_t minutes = (s % 3600) / 60;
    if (days == 1) parts.push_back("1 dia");
    else if (days > 1) parts.push_back(qv::sprintf("%llu dias", static_cast<unsigned long long>(days)));
    if (hours != 0) parts.push_back(qv::sprintf("%llu h", static_cast<unsigned long long>(hours)));
    // Zero minutes appear only when nothing else would: 30 s gives "0 min", 3600 s just "1 h".
    if (minutes != 0 || (days == 0 && hours == 0))
        parts.push_back(qv::sprintf("%llu min", static_cast<unsigned long long>(minutes)));
    return join(parts, ", ");
}

std::string estimateText(double x) {
    if (x < 15) return "uns 10 segundos";
    // Whole seconds round up to the next ten: 20 stays 20, 21 gives 30.
    if (x < 50) return qv::sprintf("cerca de %d segundos", static_cast<int>(std::floor((x + 9) / 10)) * 10);
    if (x < 90) return "cerca de 1 minuto";
    return qv::sprintf("cerca de %.0f minutos", std::floor((x + 59) / 60));
}

}  // namespace

std::string HumanDuration(std::chrono::duration<double> d, DurationStyle style) {
    double x = d.count();
    // Negated so that NaN, for which every comparison is false, also becomes zero.
    if (!(x > 0)) x = 0;
    if (style == DurationStyle::Estimate) return estimateText(x);
    // 2^64 as a double: at or beyond it the cast would be undefined.
    constexpr double kBeyond = 18446744073709551616.0;
    return elapsedText(x >= kBeyond ? UINT64_MAX : static_cast<std::uint64_t>(x));
}

}  // namespace qv
