/*
 * Takes one clock reading, writes it with its zone and offset, then gathers names and host facts
 * into the System section. What does not depend on hostFacts is stored first, so it stays in the
 * report when that query fails and its error is returned. The users collector depends on this code
 * twice: it prints folder times with formatLocalDateTime and finds the current account through the
 * User field set here.
 */
#include "collectors/system.h"

#include <cstdlib>

#include "base/format.h"
#include "base/text.h"

namespace qv {

namespace {

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    // getenv gives null for an unset variable, and a string must not be built from null.
    return v ? std::string(v) : std::string();
}

// The zone's own abbreviation, or its offset in hours ("-03", "+0530") when
// the system names none.
std::string zoneName(const LocalTime& t) {
    if (!t.zone.empty()) return t.zone;
    long a = t.offsetSeconds < 0 ? -t.offsetSeconds : t.offsetSeconds;
    const char* sign = t.offsetSeconds < 0 ? "-" : "+";
    if (a % 3600 == 0) return qv::sprintf("%s%02ld", sign, a / 3600);
    // 19800 seconds is 5 whole hours with 1800 left over, which gives +0530.
    return qv::sprintf("%s%02ld%02ld", sign, a / 3600, (a % 3600) / 60);
}

}  // namespace

std::string formatOffset(long seconds) {
    const char* sign = seconds >= 0 ? "+" : "-";
    // The sign comes off before dividing, or both parts would carry a minus: -12600 becomes 12600
    // and then -03:30.
    long a = seconds >= 0 ? seconds : -seconds;
    return qv::sprintf("%s%02ld:%02ld", sign, a / 3600, (a % 3600) / 60);
}

std::string formatRFC3339(const LocalTime& t) {
    std::string offset = t.offsetSeconds == 0 ? "Z" : formatOffset(t.offsetSeconds);
    return qv::sprintf("%04d-%02d-%02dT%02d:%02d:%02d%s", t.year, t.month, t.day, t.hour, t.minute, t.second,
                       offset.c_str());
}

std::string formatLocalDateTime(const LocalTime& t) {
    return qv::sprintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

Error SystemCollector::Collect(const Context& ctx, Report& report) {
    SystemInfo& s = report.System;
    LocalTime now = toLocalTime(unixNow());
    s.CollectedAt = formatRFC3339(now);
    s.Timezone = qv::sprintf("%s (UTC%s)", zoneName(now).c_str(), formatOffset(now.offsetSeconds).c_str());
    s.GoOS = std::string(buildOS());
    s.Arch = std::string(buildArch());

    SysInfoSource& sys = platform_.sysinfo;
    if (auto host = sys.osHostname(); host.ok()) s.Hostname = *host;
    // The account name wins when it is present and not empty, then USER, then USERNAME, which may
    // leave the field empty.
    if (auto account = sys.accountName(); account.ok() && !account->empty()) {
        s.User = *account;
    } else if (std::string user = environment("USER"); !user.empty()) {
        s.User = user;
    } else {
        s.User = environment("USERNAME");
    }

    auto facts = sys.hostFacts(ctx);
    if (!facts.ok()) return facts.error().wrap("informações do host: ");
    const HostFacts& h = *facts;
    // A name already found by osHostname has priority over the one in the host facts.
    if (s.Hostname.empty()) s.Hostname = h.Hostname;
    s.OS = h.OS;
    s.Platform = h.Platform;
    if (!s.Platform.empty()) s.Platform[0] = toUpperASCII(s.Platform[0]);
    s.PlatformFamily = h.PlatformFamily;
    s.PlatformVersion = h.PlatformVersion;
    s.KernelVersion = h.KernelVersion;
    s.KernelArch = h.KernelArch;
    s.UptimeSeconds = h.Uptime;
    s.Uptime = HumanDuration(std::chrono::duration<double>(static_cast<double>(h.Uptime)), DurationStyle::Elapsed);
    // Zero counts as unknown, so the field stays unset instead of showing a date in 1970.
    if (h.BootTime != 0) s.BootTime = formatLocalDateTime(toLocalTime(static_cast<std::int64_t>(h.BootTime)));
    if (!h.VirtualizationSystem.empty())
        s.Virtualization = trimSpace(h.VirtualizationSystem + " (" + h.VirtualizationRole + ")");
    s.HostID = h.HostID;
    s.Procs = h.Procs;
    return Error();
}

}  // namespace qv
