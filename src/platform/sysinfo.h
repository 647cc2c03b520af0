#pragma once
// Portable questions about the host: identity, processors, memory,
// partitions and network interfaces. Windows answers through Win32/NT
// functions and the registry, Linux through /proc, /sys and libc.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace qv {

struct HostFacts {
    std::string Hostname;
    std::string OS;              // "windows", "linux"
    std::string Platform;        // "Microsoft Windows 10 Pro", "debian"
    std::string PlatformFamily;  // "Standalone Workstation", "debian"
    std::string PlatformVersion;
    std::string KernelVersion;
    std::string KernelArch;      // "x86_64"
    std::uint64_t Uptime = 0;    // seconds since boot
    std::uint64_t BootTime = 0;  // Unix seconds, 0 when unknown
    std::uint64_t Procs = 0;     // running processes
    std::string HostID;
    std::string VirtualizationSystem;  // either may be empty
    std::string VirtualizationRole;
};

// One physical package.
struct ProcessorEntry {
    std::string ModelName;
    std::string VendorID;
    std::string Family;
    std::string Model;
    std::int32_t Stepping = 0;
    double Mhz = 0;
    std::string Microcode;
    std::vector<std::string> Flags;
    std::string PhysicalID;
    std::int32_t CacheSizeKB = 0;  // 0 when unknown
};

struct MemoryFacts {
    std::uint64_t Total = 0, Available = 0, Used = 0, Free = 0;
    double UsedPercent = 0;
};

struct SwapFacts {
    std::uint64_t Total = 0, Used = 0, Free = 0;
    double UsedPercent = 0;
};

// What a system may tell of a link beyond its flags; Unknown where it is silent.
enum class NetLinkKind { Unknown, WiFi, Tunnel, Bluetooth, Ethernet, Virtual };
enum class NetLinkState { Unknown, Disconnected, Connecting, Connected, Disabled, NoCarrier };

struct NetInterfaceFacts {
    std::string Name;
    std::string HardwareAddr;        // "aa:bb:cc:dd:ee:ff", empty when none
    std::int32_t MTU = 0;
    std::vector<std::string> Flags;  // lower-case words: "up", "running", "loopback", "broadcast", "multicast"...
    std::vector<std::string> Addrs;  // "192.168.0.5/24", "fe80::1/64"
    NetLinkKind Kind = NetLinkKind::Unknown;
    NetLinkState State = NetLinkState::Unknown;
    std::uint64_t SpeedBps = 0;      // link speed in bits per second, 0 when unknown
};

struct PartitionFacts {
    std::string Device;      // "C:", "/dev/sda1"
    std::string Mountpoint;  // "C:", "/"
    std::string Fstype;      // "NTFS", "ext4"
    std::vector<std::string> Opts;  // "rw", "ro", "compress"...
};

struct UsageFacts {
    std::uint64_t Total = 0, Used = 0, Free = 0;
    double UsedPercent = 0;
    std::string Fstype;
};

class SysInfoSource {
public:
    virtual ~SysInfoSource() = default;

    // The operating system's host name and the account the process runs as
    // ("DOMAIN\\user" on Windows, the login name elsewhere).
    virtual Result<std::string> osHostname() = 0;
    virtual Result<std::string> accountName() = 0;

    virtual Result<HostFacts> hostFacts(const Context& ctx) = 0;
    virtual Result<std::vector<ProcessorEntry>> processors(const Context& ctx) = 0;
    // Physical cores (logical false) or logical processors (logical true).
    virtual Result<int> coreCount(const Context& ctx, bool logical) = 0;
    // One busy percentage per logical processor, measured over interval;
    // blocks for the interval.
    virtual Result<std::vector<double>> busyPercent(const Context& ctx, std::chrono::milliseconds interval) = 0;
    virtual Result<MemoryFacts> memory(const Context& ctx) = 0;
    virtual Result<SwapFacts> swap(const Context& ctx) = 0;
    virtual Result<std::vector<NetInterfaceFacts>> netInterfaces(const Context& ctx) = 0;
    // all false: physical devices only.
    virtual Result<std::vector<PartitionFacts>> partitions(const Context& ctx, bool all) = 0;
    virtual Result<UsageFacts> usage(const Context& ctx, std::string_view mountpoint) = 0;
};

}  // namespace qv
