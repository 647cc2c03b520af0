#pragma once
// Text formatting shared by every layer: printf-style formatting into
// std::string (the program's user texts are fixed sentences with printf
// placeholders, so they are kept in that form verbatim), Brazilian number
// forms and durations in words.
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <string>

#if defined(__MINGW32__)
#define QV_PRINTF(a, b) __attribute__((format(gnu_printf, a, b)))
#else
#define QV_PRINTF(a, b) __attribute__((format(printf, a, b)))
#endif

namespace qv {

std::string sprintf(const char* fmt, ...) QV_PRINTF(1, 2);
std::string vsprintf(const char* fmt, va_list args);

// "7.8 GiB" -> "7,8 GiB": the first point becomes a comma.
std::string decimalComma(std::string s);
// 1234567 -> "1.234.567".
std::string thousands(std::uint64_t n);

enum class DurationStyle {
    // Time that has passed, in whole minutes: "0 min", "1 h, 1 min",
    // "1 dia, 1 h, 1 min", "2 dias, 2 h". Fractions of a minute are dropped.
    Elapsed,
    // A forecast in round figures: "uns 10 segundos",
    // "cerca de 20 segundos", "cerca de 1 minuto", "cerca de 3 minutos".
    Estimate,
};
// Not-a-number and negative durations read as zero.
std::string HumanDuration(std::chrono::duration<double> d, DurationStyle style);

}  // namespace qv
