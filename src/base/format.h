#pragma once
// printf-style formatting into std::string. The program's user texts are fixed
// sentences with printf placeholders, so they are kept in that form verbatim.
#include <cstdarg>
#include <string>

#if defined(__MINGW32__)
#define QV_PRINTF(a, b) __attribute__((format(gnu_printf, a, b)))
#else
#define QV_PRINTF(a, b) __attribute__((format(printf, a, b)))
#endif

namespace qv {

std::string sprintf(const char* fmt, ...) QV_PRINTF(1, 2);
std::string vsprintf(const char* fmt, va_list args);

}  // namespace qv
