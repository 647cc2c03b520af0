#pragma once
// Memory modules and slots as the firmware describes them to WMI.
#include <cstdint>
#include <string>

#include "collect/collector.h"
#include "platform/wmi.h"

namespace qv {

class WindowsMemoryModulesCollector : public Collector {
public:
    explicit WindowsMemoryModulesCollector(WmiSource& wmi) : wmi_(wmi) {}
    std::string Name() const override { return "memoria-modulos"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
};

// The memory generation from the SMBIOS code, else from WMI's own code (one
// table serves both); empty when neither is known.
std::string smbiosMemoryType(std::uint32_t smbiosCode, std::uint32_t wmiCode);
// "DIMM", "SODIMM"…; empty for codes outside the table, 0 among them.
std::string memoryFormFactor(std::uint32_t code);

}  // namespace qv
