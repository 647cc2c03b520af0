/*
 * Reads the system clock and breaks a Unix time into local calendar fields.
 */
#include <ctime>

#include "platform/clock.h"

namespace qv {

std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

LocalTime toLocalTime(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    LocalTime out;
    // On failure the caller gets the defaults, 1970-01-01 00:00:00 at offset 0.
    if (!localtime_r(&t, &tm)) return out;
    // tm counts years from 1900 and months from 0.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.offsetSeconds = tm.tm_gmtoff;
    if (tm.tm_zone) out.zone = tm.tm_zone;
    return out;
}

}  // namespace qv
