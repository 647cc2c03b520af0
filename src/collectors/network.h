#pragma once
// Network interfaces: NetworkCollector lists them from the system-information
// source with flags and addresses; on Windows, WindowsNetLinkCollector then
// tells each one's kind of link, finer state and speed from WMI.
#include <cstdint>
#include <string>
#include <string_view>

#include "collect/collector.h"
#include "platform/sysinfo.h"
#include "platform/wmi.h"

namespace qv {

class NetworkCollector : public Collector {
public:
    explicit NetworkCollector(SysInfoSource& sysinfo) : sysinfo_(sysinfo) {}
    std::string Name() const override { return "rede"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    SysInfoSource& sysinfo_;
};

class WindowsNetLinkCollector : public Collector {
public:
    explicit WindowsNetLinkCollector(WmiSource& wmi) : wmi_(wmi) {}
    std::string Name() const override { return "rede-link"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
};

// The status the flags alone give: "loopback", "desativada", "conectada" or
// "sem cabo/sinal".
std::string flagStatus(const NetworkInterface& iface);

// Puts what the system knows of a link over what the flags said: kind,
// finer state, and the speed of a link that is up (never of a tunnel).
void applyLink(NetworkInterface& iface, NetLinkKind kind, NetLinkState state, std::uint64_t speedBps);

// The kind of link an adapter's name (and being physical) tells.
NetLinkKind adapterKind(std::string_view adapterName, bool physical);

}  // namespace qv
