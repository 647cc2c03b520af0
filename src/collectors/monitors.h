#pragma once
// The active screens: WMI's WmiMonitorID rows, completed from each screen's
// EDID block in the registry and named after their connection.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collect/collector.h"
#include "platform/registry.h"
#include "platform/wmi.h"

namespace qv {

class WindowsMonitorsCollector : public Collector {
public:
    WindowsMonitorsCollector(WmiSource& wmi, RegistrySource& registry) : wmi_(wmi), registry_(registry) {}
    std::string Name() const override { return "monitores"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
    RegistrySource& registry_;
};

// The EDID block stored for a monitor's WMI instance name, or nothing.
std::optional<std::vector<std::uint8_t>> monitorEDID(RegistrySource& registry, std::string_view instanceName);

// A WMI text sent as a list of UTF-16 code units, up to the first 0; codes
// that are no character become U+FFFD. Trimmed.
std::string utf16Field(const std::vector<std::int32_t>& codes);

// (connection text, internal screen) for a VideoOutputTechnology code.
std::pair<std::string, bool> videoConnection(std::uint32_t code);

}  // namespace qv
