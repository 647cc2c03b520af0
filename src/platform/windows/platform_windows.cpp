/*
 * Names the build's target and ties the Windows sources of registry, system, WMI, firmware, volume
 * and scan data into a single Platform, built on the first call of realPlatform.
 */
#include "platform/platform.h"
#include "platform/windows/firmware_windows.h"
#include "platform/windows/registry_windows.h"
#include "platform/windows/sysinfo_windows.h"
#include "platform/windows/scan_listing_windows.h"
#include "platform/windows/volumes_windows.h"
#include "platform/windows/wmi_windows.h"

namespace qv {

std::string_view buildOS() { return "windows"; }

std::string_view buildArch() {
#if defined(__x86_64__) || defined(_M_X64)
    return "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#else
    return "386";
#endif
}

Platform& realPlatform() {
    static win::WindowsRegistry registry;
    // Takes the registry as an argument, so the registry has to be declared first.
    static win::WindowsSysInfo sysinfo(registry);
    static win::ComWmi wmi;
    static win::WindowsFirmware firmware;
    static win::WindowsVolumes volumes;
    static win::WindowsScanLister scanLister;
    static Platform platform{sysinfo, wmi, registry, firmware, volumes, scanLister};
    return platform;
}

}  // namespace qv
