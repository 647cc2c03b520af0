#pragma once
// The local wall clock of this computer, with the zone in force at a moment.
#include <cstdint>
#include <string>

namespace qv {

struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    long offsetSeconds = 0;  // east of UTC
    std::string zone;        // abbreviation as the system names it; may be empty
};

std::int64_t unixNow();
LocalTime toLocalTime(std::int64_t unixSeconds);

}  // namespace qv
