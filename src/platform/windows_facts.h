#pragma once
// How Windows' own numbers and registry values become the host facts. Kept
// free of Windows headers so that the rules can be tried on any build.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace qv {

// ProductName under ...\Windows NT\CurrentVersion, corrected to "Windows 11"
// on builds above 21999, with "Microsoft " in front and CSDVersion after.
std::string windowsPlatformName(RegistrySource& registry);
// Windows 11 kept "Windows 10" in ProductName; only a build above 21999
// tells them apart. The product name with that mended.
std::string windowsProductName(std::string product, std::string_view build);
// 1 "Standalone Workstation", 2 "Server (Domain Controller)", 3 "Server".
std::string windowsPlatformFamily(unsigned productType);
// "10.0.19045.4651 Build 19045.4651"; ubr from the registry value UBR.
std::string windowsKernelVersion(unsigned major, unsigned minor, unsigned build, std::uint64_t ubr);
// The native processor architecture code and level as x86_64, aarch64, i686...
std::string windowsKernelArch(unsigned architecture, unsigned level);
// MachineGuid in lower case; an error unless it is 36 characters long.
Result<std::string> windowsMachineGuid(RegistrySource& registry);

// What GetLogicalProcessorInformationEx(RelationAll) tells of the processors.
struct ProcessorTopology {
    int packages = 0, cores = 0, logical = 0;
    std::uint64_t largestCacheBytes = 0;  // the last cache of the highest level
};

// Byte offsets of SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX in its 64-bit
// layout; the Windows build checks them against the system's headers.
namespace slpi {
inline constexpr size_t kRelationship = 0, kSize = 4, kGroupCount = 30, kGroupMasks = 32, kGroupMaskSize = 16,
                        kCacheLevel = 8, kCacheSize = 12;
inline constexpr std::uint32_t kCore = 0, kCache = 2, kPackage = 3;
}  // namespace slpi

// Walks the records of that buffer. The walk stops, keeping what it counted,
// at a record shorter than what is read of it (its header, its group masks,
// its cache fields) or reaching past the end of the buffer.
ProcessorTopology walkProcessorTopology(std::span<const std::uint8_t> bytes);

// An adapter's hardware address as "aa:bb:cc:dd:ee:ff": the first length
// bytes of address, never more than it holds.
std::string hardwareAddressText(std::span<const std::uint8_t> address, std::uint32_t length);

inline constexpr const char* kWindowsCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace qv
