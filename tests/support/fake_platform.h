#pragma once
// Every platform seam answered by its fake: fill the members, pass platform
// to the collectors.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/platform.h"
#include "support/fake_firmware.h"
#include "support/fake_listing.h"
#include "support/fake_ownership.h"
#include "support/fake_pdh.h"
#include "support/fake_processes.h"
#include "support/fake_registry.h"
#include "support/fake_scan_lister.h"
#include "support/fake_sysinfo.h"
#include "support/fake_volumes.h"
#include "support/fake_wmi.h"

namespace qv {

struct FakePlatform {
    FakeSysInfo sysinfo;
    FakeWmi wmi;
    FakeRegistry registry;
    FakeFirmware firmware;
    FakeProcesses processes;
    FakePdh pdh;
    PdhGpuUsage gpu{pdh};
    // Profiles from the fake registry; environment variables from env,
    // their names matched without regard to case as Windows does.
    std::map<std::string, std::string, std::less<>> env{{"SystemDrive", "C:"}};
    ProfileListAccounts accounts{registry, [this](std::string_view name) -> std::optional<std::string> {
                                     for (const auto& [k, v] : env)
                                         if (equalFoldASCII(k, name)) return v;
                                     return std::nullopt;
                                 }};
    FakeListing listing;
    FakeVolumes volumes;
    FakeScanLister scanLister;
    NoRawVolumes rawVolumes;
    FakeOwnership ownership;
    Platform platform{sysinfo, wmi, registry, firmware, processes, gpu, accounts, listing, volumes, scanLister, rawVolumes,
                      ownership};
};

}  // namespace qv
