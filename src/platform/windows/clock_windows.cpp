/*
 * Supplies the current Unix time and splits a Unix time into local date, clock time, UTC offset
 * and zone abbreviation. toLocalTime passes through FILETIME, a count of 100 ns ticks since 1601,
 * lets Windows apply the zone's rules, then measures the offset from the two resulting times.
 */
#include <windows.h>

#include <algorithm>
#include <ctime>
#include <iterator>

#include "base/text.h"
#include "platform/clock.h"

namespace qv {

namespace {

constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;

SYSTEMTIME systemTimeOf(std::int64_t unixSeconds) {
    ULARGE_INTEGER u;
    // Unix time 0 becomes 116444736000000000 ticks, which as a FILETIME is 1970-01-01 00:00:00
    // UTC.
    u.QuadPart = static_cast<ULONGLONG>(unixSeconds * 10000000LL + kUnixEpochIn100ns);
    FILETIME ft{u.LowPart, u.HighPart};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    return st;
}

std::int64_t secondsOf(const SYSTEMTIME& st) {
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER u{{ft.dwLowDateTime, ft.dwHighDateTime}};
    return static_cast<std::int64_t>(u.QuadPart / 10000000ULL);
}

// Windows names zones in full ("E. South America Standard Time"); the
// capitals of the name make its abbreviation, and UTC stays UTC.
std::string abbreviation(std::wstring_view name) {
    std::string caps;
    for (wchar_t c : name)
        if (c >= L'A' && c <= L'Z') caps += static_cast<char>(c);
    return caps;
}

}  // namespace

std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

LocalTime toLocalTime(std::int64_t unixSeconds) {
    LocalTime out;
    SYSTEMTIME utc = systemTimeOf(unixSeconds);
    SYSTEMTIME local{};
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    bool haveZone = GetDynamicTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID;
    // The zone's rules as TIME_ZONE_INFORMATION: the dynamic record begins
    // with the same fields. (The Ex conversion is missing from Wine.)
    TIME_ZONE_INFORMATION rules{};
    rules.Bias = zone.Bias;
    std::copy(std::begin(zone.StandardName), std::end(zone.StandardName), rules.StandardName);
    rules.StandardDate = zone.StandardDate;
    rules.StandardBias = zone.StandardBias;
    std::copy(std::begin(zone.DaylightName), std::end(zone.DaylightName), rules.DaylightName);
    rules.DaylightDate = zone.DaylightDate;
    rules.DaylightBias = zone.DaylightBias;
    if (!haveZone || !SystemTimeToTzSpecificLocalTime(&rules, &utc, &local)) local = utc;
    out.year = local.wYear;
    out.month = local.wMonth;
    out.day = local.wDay;
    out.hour = local.wHour;
    out.minute = local.wMinute;
    out.second = local.wSecond;
    // Both counts start in 1601, so the start cancels out; a local time three hours behind UTC
    // gives -10800.
    out.offsetSeconds = static_cast<long>(secondsOf(local) - secondsOf(utc));
    if (haveZone) {
        // Biases are the minutes to add to local time to reach UTC: Bias 300 with DaylightBias -60
        // gives -240 * 60 = -14400. A zero DaylightBias is ruled out because standard time would
        // then match as well.
        bool daylight = zone.DaylightDate.wMonth != 0 && out.offsetSeconds == -(zone.Bias + zone.DaylightBias) * 60 &&
                        zone.DaylightBias != 0;
        std::wstring key = zone.TimeZoneKeyName;
        if (daylight) {
            // "Eastern Standard Time" becomes "Eastern Daylight Time" and so EDT; a key without
            // the word gives way to the zone's daylight name.
            size_t pos = key.find(L"Standard");
            key = pos != std::wstring::npos ? key.replace(pos, 8, L"Daylight") : std::wstring(zone.DaylightName);
        }
        out.zone = abbreviation(key.empty() ? std::wstring_view(zone.StandardName) : std::wstring_view(key));
    }
    return out;
}

}  // namespace qv
