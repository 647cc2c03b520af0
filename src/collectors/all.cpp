#include "collectors/all.h"

#include "collectors/battery.h"
#include "collectors/board.h"
#include "collectors/cpu.h"
#include "collectors/cpu_details.h"
#include "collectors/disks.h"
#include "collectors/gpu.h"
#include "collectors/license.h"
#include "collectors/memory.h"
#include "collectors/memory_modules.h"
#include "collectors/monitors.h"
#include "collectors/network.h"
#include "collectors/ownership.h"
#include "collectors/processes.h"
#include "collectors/software.h"
#include "collectors/storage.h"
#include "collectors/system.h"
#include "collectors/tpm.h"
#include "collectors/upgrade_data.h"
#include "collectors/users.h"

namespace qv {

namespace {

std::unique_ptr<Collector> ownershipCollector(Platform& p) {
    return std::make_unique<OwnershipCollector>(p.registry, p.wmi, p.firmware, p.ownership, p.volumes);
}

}  // namespace

CollectorList makeCollectors(Platform& platform) {
    CollectorList list;
    list.push_back(std::make_unique<SystemCollector>(platform));
    list.push_back(std::make_unique<CPUCollector>(platform.sysinfo, platform.wmi));
    list.push_back(std::make_unique<ProcessesCollector>(platform.processes, platform.gpu));
    list.push_back(std::make_unique<MemoryCollector>(platform.sysinfo));
    list.push_back(std::make_unique<StorageCollector>(platform.sysinfo));
    list.push_back(std::make_unique<NetworkCollector>(platform.sysinfo));
    list.push_back(std::make_unique<UsersCollector>(platform.accounts, platform.listing));
    // The Windows-specific collectors come after the portable ones, added
    // only when buildOS() is "windows": they read WMI, the registry and the
    // firmware tables, which other systems lack.
    if (buildOS() == "windows") {
        list.push_back(std::make_unique<WindowsCPUDetailsCollector>(platform.wmi));
        list.push_back(std::make_unique<WindowsMemoryModulesCollector>(platform.wmi));
        list.push_back(std::make_unique<WindowsDisksCollector>(platform.wmi));
        list.push_back(std::make_unique<WindowsBoardCollector>(platform.wmi, platform.registry, platform.firmware));
        list.push_back(std::make_unique<WindowsTPMCollector>(platform.wmi, platform.firmware));
        list.push_back(std::make_unique<WindowsGPUCollector>(platform.wmi, platform.registry));
        list.push_back(std::make_unique<WindowsMonitorsCollector>(platform.wmi, platform.registry));
        list.push_back(std::make_unique<WindowsBatteryCollector>(platform.wmi));
        list.push_back(std::make_unique<WindowsNetLinkCollector>(platform.wmi));
        list.push_back(
            std::make_unique<WindowsUpgradeDataCollector>(platform.wmi, platform.registry, platform.firmware));
        // Before the licence and the program list: a deadline cuts the run
        // from the end, and a buyer needs this one more.
        list.push_back(ownershipCollector(platform));
        list.push_back(std::make_unique<WindowsLicenseCollector>(platform.wmi, platform.registry));
        list.push_back(std::make_unique<WindowsSoftwareCollector>(platform.registry));
    } else {
        // Its sources answer "not available" here, and the report says so
        // instead of pretending that this version never looked.
        list.push_back(ownershipCollector(platform));
    }
    return list;
}

}  // namespace qv
