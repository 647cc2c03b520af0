#include "base/format.h"

#include <cstdio>
#include <vector>

namespace qv {

std::string vsprintf(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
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

}  // namespace qv
