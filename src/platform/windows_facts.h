#pragma once
// How Windows' own numbers and registry values become the host facts. Kept
// free of Windows headers so that the rules can be tried on any build.
#include <cstdint>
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

inline constexpr const char* kWindowsCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace qv
