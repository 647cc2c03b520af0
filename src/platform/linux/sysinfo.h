#pragma once
// The Linux system-information source and the parsers of the kernel's text
// files it reads, kept apart so that they can be tried on recorded files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bounded.h"
#include "platform/sysinfo.h"

namespace qv::linux_sys {

std::vector<std::string_view> splitLines(std::string_view text);
// The whole file, or an error naming it.
Result<std::string> readFile(const std::string& path);

struct OsRelease {
    std::string platform, family, version;
};
OsRelease parseOsRelease(std::string_view text);

// One entry per physical package, from /proc/cpuinfo.
std::vector<ProcessorEntry> parseCpuinfo(std::string_view text);
int countPhysicalCores(std::string_view cpuinfo);
int countLogicalProcessors(std::string_view cpuinfo);

// Per-processor jiffies of the "cpuN" lines of /proc/stat, in order.
struct CpuTimes {
    std::uint64_t busy = 0, total = 0;
};
std::vector<CpuTimes> parseProcStat(std::string_view text);
std::vector<double> busyShares(const std::vector<CpuTimes>& before, const std::vector<CpuTimes>& after);
std::uint64_t bootTimeFromStat(std::string_view text);

MemoryFacts parseMeminfo(std::string_view text);
SwapFacts parseSwap(std::string_view meminfo);

// The mount table; with all false only file systems that sit on a device
// (those /proc/filesystems does not mark "nodev").
std::vector<PartitionFacts> parseMounts(std::string_view mounts, std::string_view filesystems, bool all);
// parseMounts of this system's /proc/self/mounts and /proc/filesystems.
Result<std::vector<PartitionFacts>> mountedPartitions(bool all);

// What /sys/class/net/<name> tells of one link.
struct SysNetLink {
    int type = 0;              // ARPHRD_* code of "type"
    std::string operstate;     // "up", "down", "dormant", "lowerlayerdown", "unknown"...
    std::string speed;         // Mbit/s as text; "-1" or empty when unknown
    std::string devtype;       // DEVTYPE of "uevent": "wlan", "bridge", "vlan", "bluetooth"...
    bool wireless = false;     // a "wireless" or "phy80211" entry
    bool tun = false;          // a "tun_flags" entry (tun/tap)
    bool device = false;       // a "device" link: hardware behind the interface
};
// Kind, finer state and speed of a link; up is the administrative state.
void applySysNetLink(const SysNetLink& link, bool up, NetInterfaceFacts& facts);

class LinuxSysInfo : public SysInfoSource {
public:
    // Mounted file systems are read through calls, each within kVolumeWait.
    explicit LinuxSysInfo(BoundedCalls& calls) : calls_(calls) {}
    Result<std::string> osHostname() override;
    Result<std::string> accountName() override;
    Result<HostFacts> hostFacts(const Context& ctx) override;
    Result<std::vector<ProcessorEntry>> processors(const Context& ctx) override;
    Result<int> coreCount(const Context& ctx, bool logical) override;
    Result<std::vector<double>> busyPercent(const Context& ctx, std::chrono::milliseconds interval) override;
    Result<MemoryFacts> memory(const Context& ctx) override;
    Result<SwapFacts> swap(const Context& ctx) override;
    Result<std::vector<NetInterfaceFacts>> netInterfaces(const Context& ctx) override;
    Result<std::vector<PartitionFacts>> partitions(const Context& ctx, bool all) override;
    Result<UsageFacts> usage(const Context& ctx, std::string_view mountpoint) override;

private:
    BoundedCalls& calls_;
};

}  // namespace qv::linux_sys
