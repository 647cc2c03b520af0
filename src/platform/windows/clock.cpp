/*
 * Gives the current Unix time and breaks a Unix time into local calendar fields with the Windows
 * time zone functions. toLocalTime goes from seconds to UTC fields, then to local fields, and gets
 * the offset by comparing the two. That offset in turn decides whether the standard or the summer
 * abbreviation is used.
 */
#include <windows.h>

#include <algorithm>
#include <ctime>
#include <iterator>

#include "base/text.h"
#include "platform/clock.h"

namespace qv {

namespace {

// FILETIME counts 100 ns steps from 1601-01-01; this is the count at 1970-01-01, 11,644,473,600
// seconds later.
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;

// UTC fields of a Unix time. Each second is 10,000,000 steps, so 0 becomes the epoch constant
// itself, 1970-01-01 00:00:00.
SYSTEMTIME systemTimeOf(std::int64_t unixSeconds) {
    ULARGE_INTEGER u;
    u.QuadPart = static_cast<ULONGLONG>(unixSeconds * 10000000LL + kUnixEpochIn100ns);
    FILETIME ft{u.LowPart, u.HighPart};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    return st;
}

// Seconds since 1601, not Unix seconds, with the fields read as if they were UTC. The result is
// meant for subtracting from another one, where the starting point cancels out.
std::int64_t secondsOf(const SYSTEMTIME& st) {
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER u{{ft.dwLowDateTime, ft.dwHighDateTime}};
    return static_cast<std::int64_t>(u.QuadPart / 10000000ULL);
}

// Windows names zones in full ("E. South America Standard Time"). The zones
// whose abbreviation is in common use get it; the others get none, and the
// caller writes their offset instead, as is usual for South America.
std::string abbreviation(std::wstring_view key, bool daylight) {
    struct Zone {
        const wchar_t* key;
        const char* standard;
        const char* summer;
    };
    static const Zone zones[] = {
        {L"UTC", "UTC", "UTC"},
        {L"GMT Standard Time", "GMT", "BST"},
        {L"Greenwich Standard Time", "GMT", "GMT"},
        {L"W. Europe Standard Time", "CET", "CEST"},
        {L"Central Europe Standard Time", "CET", "CEST"},
        {L"Central European Standard Time", "CET", "CEST"},
        {L"Romance Standard Time", "CET", "CEST"},
        {L"E. Europe Standard Time", "EET", "EEST"},
        {L"GTB Standard Time", "EET", "EEST"},
        {L"FLE Standard Time", "EET", "EEST"},
        {L"Eastern Standard Time", "EST", "EDT"},
        {L"Central Standard Time", "CST", "CDT"},
        {L"Mountain Standard Time", "MST", "MDT"},
        {L"Pacific Standard Time", "PST", "PDT"},
        {L"Alaskan Standard Time", "AKST", "AKDT"},
        {L"Hawaiian Standard Time", "HST", "HST"},
        {L"Tokyo Standard Time", "JST", "JST"},
        {L"Korea Standard Time", "KST", "KST"},
        {L"India Standard Time", "IST", "IST"},
        {L"China Standard Time", "CST", "CST"},
    };
    // The key must match exactly; a zone missing from the table gives an empty text.
    for (const Zone& z : zones)
        if (key == z.key) return daylight ? z.summer : z.standard;
    return "";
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
    // Without a usable zone the local fields are the UTC ones, which makes the offset below 0.
    if (!haveZone || !SystemTimeToTzSpecificLocalTime(&rules, &utc, &local)) local = utc;
    out.year = local.wYear;
    out.month = local.wMonth;
    out.day = local.wDay;
    out.hour = local.wHour;
    out.minute = local.wMinute;
    out.second = local.wSecond;
    // Both times are converted as if they were UTC, so their difference is the offset at that
    // instant: 09:00 local against 12:00 UTC gives -10800.
    out.offsetSeconds = static_cast<long>(secondsOf(local) - secondsOf(utc));
    if (haveZone) {
        // Windows biases are minutes to add to local time to reach UTC, hence the minus sign. With
        // Bias 300 and DaylightBias -60, summer time is -14400 and a winter offset of -18000 does
        // not match. Judging by the offset ties the answer to the instant asked about, not to the
        // present. Month 0 means the zone has no summer time, and a DaylightBias of 0 would make
        // standard time match as well.
        bool daylight = zone.DaylightDate.wMonth != 0 && zone.DaylightBias != 0 &&
                        out.offsetSeconds == -(zone.Bias + zone.DaylightBias) * 60;
        // Looked up by the zone's key name because StandardName and DaylightName are display texts
        // that vary with the system's language.
        out.zone = abbreviation(zone.TimeZoneKeyName, daylight);
    }
    return out;
}

}  // namespace qv
