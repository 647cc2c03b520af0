/*
 * Names the build's system and architecture and assembles the Windows implementations into one
 * Platform. realPlatform builds the parts as function-local statics on its first call and returns
 * the same object from then on. Parts that depend on others receive them by argument, which fixes
 * the order of the declarations.
 */
#include "platform/platform.h"
#include <windows.h>

#include "base/text.h"
#include "platform/windows/firmware.h"
#include "platform/windows/listing.h"
#include "platform/windows/ownership.h"
#include "platform/windows/pdh.h"
#include "platform/windows/processes.h"
#include "platform/windows/registry.h"
#include "platform/windows/sysinfo.h"
#include "platform/windows/scan_listing.h"
#include "platform/windows/volumes.h"
#include "platform/windows/wmi.h"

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

namespace {

std::optional<std::string> environmentVariable(std::string_view name) {
    const std::wstring w = widen(name);
    DWORD size = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
    // A size of 0 means the variable is not set. Otherwise it counts the terminating null, which
    // the second call's result leaves out: "abc" gives 4, then 3.
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    DWORD got = GetEnvironmentVariableW(w.c_str(), value.data(), size);
    // An empty variable gives 0 here and so reads as not set; a result of size or more means the
    // value grew between the calls.
    if (got == 0 || got >= size) return std::nullopt;
    value.resize(got);
    return narrow(value);
}

}  // namespace

Platform& realPlatform() {
    static win::WindowsRegistry registry;
    // Shared by everything that reads drives, so that a drive stuck in one
    // is known stuck to the others.
    static BoundedCalls drives;
    static win::WindowsSysInfo sysinfo(registry, drives);
    static SerialWmi wmi(std::make_shared<win::ComWmi>(), kWmiQueryCeiling);
    static win::WindowsFirmware firmware;
    static win::WindowsProcessDetails processDetails;
    static TableProcessSource processes(win::processTableQuery(), processDetails,
                                        static_cast<std::int32_t>(GetCurrentProcessId()));
    static win::WindowsPdh pdh;
    static PdhGpuUsage gpu(pdh);
    static ProfileListAccounts accounts(registry, &environmentVariable);
    static win::WindowsListing plainListing;
    // Wraps plainListing with the shared drives and a time limit, and it is this wrapper that the
    // platform receives.
    static BoundedListing listing(plainListing, drives, kVolumeWait);
    static win::WindowsVolumes volumes(drives);
    static win::WindowsScanLister scanLister;
    static win::WindowsOwnership ownership;
    // Comes last because it is built from the objects above; statics are destroyed in reverse
    // order, so it also goes before them.
    static Platform platform{sysinfo, wmi, registry, firmware, processes, gpu, accounts, listing, volumes, scanLister,
                             systemRawVolumes(), ownership};
    return platform;
}

}  // namespace qv
