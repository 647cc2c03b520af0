#pragma once
// Raw facts for the upgrade advice: expansion slots and internal SATA
// connectors from the SMBIOS table, storage controllers from WMI, the AHCI
// ports and their devices from the registry's SCSI map, and the chipset.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collect/collector.h"
#include "platform/firmware.h"
#include "platform/registry.h"
#include "platform/wmi.h"

namespace qv {

class WindowsUpgradeDataCollector : public Collector {
public:
    WindowsUpgradeDataCollector(WmiSource& wmi, RegistrySource& registry, FirmwareSource& firmware)
        : wmi_(wmi), registry_(registry), firmware_(firmware) {}
    std::string Name() const override { return "upgrade-dados"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
    RegistrySource& registry_;
    FirmwareSource& firmware_;
};

// Internal SATA connectors (SMBIOS type 8) by their designators, each once.
std::vector<std::string> smbiosSATAConnectors(const std::vector<std::uint8_t>& tableData);
// Expansion slots (SMBIOS type 9) in table order.
std::vector<SystemSlot> smbiosSlots(const std::vector<std::uint8_t>& tableData);
// (Kind, Type) of an SMBIOS slot type code.
std::pair<std::string, std::string> slotType(std::uint8_t code);

// The ports of the AHCI controllers listed in HARDWARE\DEVICEMAP\Scsi.
std::vector<SATAPort> windowsSATAPorts(RegistrySource& registry);
// (device text, used) of one bus key, given as a path below the SCSI map.
std::pair<std::string, bool> busDevice(RegistrySource& registry, std::string_view mapKey, std::string_view busPath);
// The whole number that ends a key name ("Scsi Port 2" -> 2); 0 without one.
std::uint64_t keyIndex(std::string_view name);

// The first known chipset model named in the texts ("PRIME B450M-A" ->
// "B450"), or empty.
std::string detectChipset(const std::vector<std::string>& texts);

}  // namespace qv
