#pragma once
// Display adapters from WMI, with the vendor from the PCI id and the video
// memory from the driver's registry entry where WMI's 32-bit figure falls short.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "collect/collector.h"
#include "platform/registry.h"
#include "platform/wmi.h"

namespace qv {

class WindowsGPUCollector : public Collector {
public:
    WindowsGPUCollector(WmiSource& wmi, RegistrySource& registry) : wmi_(wmi), registry_(registry) {}
    std::string Name() const override { return "gpu"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
    RegistrySource& registry_;
};

// Lower-case driver description -> video memory in bytes, from the display
// adapter class key; empty when that key cannot be read.
std::map<std::string, std::uint64_t> displayAdaptersVRAM(RegistrySource& registry);
// A size stored as a registry integer or as little-endian binary data; 0 when unreadable.
std::uint64_t regSize(RegistrySource& registry, std::string_view keyPath, std::string_view name);
// (vendor id, device id) from a PnP id, four lower-case hex digits each or empty.
std::pair<std::string, std::string> pciIDsFromPNP(std::string_view pnp);
// Microsoft's basic display driver, in English or Portuguese.
bool isBasicDisplayDriver(std::string_view name);

}  // namespace qv
