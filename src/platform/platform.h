#pragma once
// The sources a collector may read, handed to the collectors when they are
// made. The real platform answers for the system the program was built for;
// on a system without WMI, registry or firmware tables those sources fail
// every call with "não disponível neste sistema".
#include "platform/firmware.h"
#include "platform/registry.h"
#include "platform/scan_listing.h"
#include "platform/sysinfo.h"
#include "platform/volumes.h"
#include "platform/wmi.h"

namespace qv {

struct Platform {
    SysInfoSource& sysinfo;
    WmiSource& wmi;
    RegistrySource& registry;
    FirmwareSource& firmware;
    VolumeSource& volumes;
    ScanLister& scanLister;
};

// One instance for the whole program, made on first use.
Platform& realPlatform();

// The system and processor architecture this program was built for, in the
// report's words: "windows" or "linux"; "amd64", "arm64" or "386".
std::string_view buildOS();
std::string_view buildArch();

// Fakes bundled for tests: fill the members, pass platform to the collectors.
struct FakePlatform {
    FakeSysInfo sysinfo;
    FakeWmi wmi;
    FakeRegistry registry;
    FakeFirmware firmware;
    FakeVolumes volumes;
    FakeScanLister scanLister;
    Platform platform{sysinfo, wmi, registry, firmware, volumes, scanLister};
};

}  // namespace qv
