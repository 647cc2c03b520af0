#pragma once
// The sources a collector may read, handed to the collectors when they are
// made. The real platform answers for the system the program was built for;
// on a system without WMI, registry or firmware tables those sources fail
// every call with "não disponível neste sistema".
#include "base/text.h"
#include "platform/accounts.h"
#include "platform/firmware.h"
#include "platform/gpu_counters.h"
#include "platform/listing.h"
#include "platform/ownership.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/scan_listing.h"
#include "platform/sysinfo.h"
#include "platform/volume_bytes.h"
#include "platform/volumes.h"
#include "platform/wmi.h"

namespace qv {

struct Platform {
    SysInfoSource& sysinfo;
    WmiSource& wmi;
    RegistrySource& registry;
    FirmwareSource& firmware;
    ProcessSource& processes;
    GpuUsageSource& gpu;
    AccountSource& accounts;
    FolderListing& listing;
    VolumeSource& volumes;
    ScanLister& scanLister;
    RawVolumes& rawVolumes;
    OwnershipSource& ownership;
};

// One instance for the whole program, made on first use.
Platform& realPlatform();

// The system and processor architecture this program was built for, in the
// report's words: "windows" or "linux"; "amd64", "arm64" or "386".
std::string_view buildOS();
std::string_view buildArch();

}  // namespace qv
