#pragma once
// Motherboard, computer model, BIOS and chassis from WMI; firmware mode and
// Secure Boot from the firmware source and the registry.
#include <cstdint>
#include <string>
#include <utility>

#include "collect/collector.h"
#include "platform/firmware.h"
#include "platform/registry.h"
#include "platform/wmi.h"

namespace qv {

class WindowsBoardCollector : public Collector {
public:
    WindowsBoardCollector(WmiSource& wmi, RegistrySource& registry, FirmwareSource& firmware)
        : wmi_(wmi), registry_(registry), firmware_(firmware) {}
    std::string Name() const override { return "placa-mae"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
    RegistrySource& registry_;
    FirmwareSource& firmware_;
};

// The SMBIOS chassis code in words; empty for codes outside the table.
std::string chassisTypeName(std::int64_t code);

// (text for UEFI, text for SecureBoot).
std::pair<std::string, std::string> firmwareMode(FirmwareSource& firmware, RegistrySource& registry);

}  // namespace qv
