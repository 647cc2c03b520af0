// Outside Windows there is no WMI service, registry or firmware table
// provider: those sources answer every call with the same error, and the
// collectors that depend on them alone are not in this build's collector list.
#include "platform/platform.h"
#include "platform/linux/sources.h"
#include "platform/linux/sysinfo.h"
#include "platform/linux/scan_listing.h"
#include "platform/linux/volumes.h"

namespace qv {

namespace {

const Error kUnavailable("não disponível neste sistema");

class UnavailableWmi : public WmiSource {
public:
    Result<std::vector<WmiRow>> query(const Context&, std::string_view, std::string_view) override {
        return kUnavailable;
    }
};

class UnavailableRegistry : public RegistrySource {
public:
    Error openKey(RegRoot, std::string_view) override { return kUnavailable; }
    Result<bool> keyExists(RegRoot, std::string_view) override { return kUnavailable; }
    Result<RegValue> value(RegRoot, std::string_view, std::string_view) override { return kUnavailable; }
    Result<std::vector<std::string>> subkeys(RegRoot, std::string_view) override { return kUnavailable; }
    Result<std::vector<std::string>> valueNames(RegRoot, std::string_view) override { return kUnavailable; }
};

class UnavailableFirmware : public FirmwareSource {
public:
    Result<std::vector<std::uint8_t>> rawSMBIOS() override { return kUnavailable; }
    std::uint32_t firmwareType() override { return 0; }
    TpmAnswer tpmDeviceInfo() override { return {}; }
};

class UnavailableOwnership : public OwnershipSource {
public:
    Result<NetJoin> netJoin(const Context&) override { return kUnavailable; }
    Result<AadJoin> aadJoin(const Context&) override { return kUnavailable; }
    Result<std::optional<std::int32_t>> bitLockerProtection(const Context&, std::string_view) override {
        return kUnavailable;
    }
};

}  // namespace

std::string_view buildOS() { return "linux"; }

std::string_view buildArch() {
#if defined(__x86_64__)
    return "amd64";
#elif defined(__aarch64__)
    return "arm64";
#elif defined(__i386__)
    return "386";
#else
    return "";
#endif
}

Platform& realPlatform() {
    // Shared by everything that reads mounted file systems, so that one stuck
    // in one is known stuck to the others.
    static BoundedCalls mounts;
    static linux_sys::LinuxSysInfo sysinfo(mounts);
    static UnavailableWmi wmi;
    static UnavailableRegistry registry;
    static UnavailableFirmware firmware;
    static linux_sys::LinuxProcesses processes;
    static NoGpuUsage gpu("contadores de vídeo por programa indisponíveis: o Linux não os oferece por processo");
    static linux_sys::PasswdAccounts accounts;
    static linux_sys::PosixListing plainListing;
    static BoundedListing listing(plainListing, mounts, kVolumeWait);
    static linux_sys::LinuxVolumes volumes(mounts);
    static linux_sys::LinuxScanLister scanLister;
    static UnavailableOwnership ownership;
    static Platform platform{sysinfo, wmi, registry, firmware, processes, gpu, accounts, listing, volumes, scanLister,
                             systemRawVolumes(), ownership};
    return platform;
}

}  // namespace qv
