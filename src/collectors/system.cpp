#include "collectors/system.h"

#include <cstdlib>

#include "base/format.h"
#include "base/text.h"

namespace qv {

namespace {

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The zone's own abbreviation, or its offset in hours ("-03", "+0530") when
// the system names none.
std::string zoneName(const LocalTime& t) {
    if (!t.zone.empty()) return t.zone;
    long a = t.offsetSeconds < 0 ? -t.offsetSeconds : t.offsetSeconds;
    const char* sign = t.offsetSeconds < 0 ? "-" : "+";
    if (a % 3600 == 0) return qv::sprintf("%s%02ld", sign, a / 3600);
    return qv::sprintf("%s%02ld%02ld", sign, a / 3600, (a % 3600) / 60);
}

}  // namespace

std::string humanDuration(std::uint64_t s) {
    std::vector<std::string> parts;
    std::uint64_t days = s / 86400;
    std::uint64_t hours = (s % 86400) / 3600;
    std::uint64_t minutes = (s % 3600) / 60;
    if (days == 1) parts.push_back("1 dia");
    else if (days > 1) parts.push_back(qv::sprintf("%llu dias", static_cast<unsigned long long>(days)));
    if (hours != 0) parts.push_back(qv::sprintf("%llu h", static_cast<unsigned long long>(hours)));
    if (minutes != 0 || (days == 0 && hours == 0))
        parts.push_back(qv::sprintf("%llu min", static_cast<unsigned long long>(minutes)));
    return join(parts, ", ");
}

std::string formatOffset(long seconds) {
    const char* sign = seconds >= 0 ? "+" : "-";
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
    if (s.Hostname.empty()) s.Hostname = h.Hostname;
    s.OS = h.OS;
    s.Platform = h.Platform;
    if (!s.Platform.empty() && s.Platform[0] >= 'a' && s.Platform[0] <= 'z') s.Platform[0] = char(s.Platform[0] - 'a' + 'A');
    s.PlatformFamily = h.PlatformFamily;
    s.PlatformVersion = h.PlatformVersion;
    s.KernelVersion = h.KernelVersion;
    s.KernelArch = h.KernelArch;
    s.UptimeSeconds = h.Uptime;
    s.Uptime = humanDuration(h.Uptime);
    if (h.BootTime != 0) s.BootTime = formatLocalDateTime(toLocalTime(static_cast<std::int64_t>(h.BootTime)));
    if (!h.VirtualizationSystem.empty())
        s.Virtualization = trimSpace(h.VirtualizationSystem + " (" + h.VirtualizationRole + ")");
    s.HostID = h.HostID;
    s.Procs = h.Procs;
    return Error();
}

void inferVirtualization(Report& report) {
    if (!report.System.Virtualization.empty()) return;
    const BoardInfo& b = report.Board;
    std::string text = toLowerASCII(join({b.SystemVendor, b.SystemProduct, b.SystemVersion, b.Manufacturer, b.Product,
                                          b.BIOSVendor, b.BIOSVersion},
                                         " | "));
    auto has = [&](std::string_view needle) { return text.find(needle) != std::string::npos; };
    const char* name = nullptr;
    if (has("qemu") || has("kvm")) name = "QEMU/KVM";
    else if (has("vmware")) name = "VMware";
    else if (has("virtualbox") || has("innotek")) name = "VirtualBox";
    else if (has("parallels")) name = "Parallels";
    else if (has("xen")) name = "Xen";
    else if (has("bochs")) name = "Bochs";
    else if (has("bhyve")) name = "bhyve";
    else if (has("microsoft corporation") && has("virtual machine")) name = "Hyper-V";
    if (name) report.System.Virtualization = std::string(name) + " (guest)";
}

}  // namespace qv
