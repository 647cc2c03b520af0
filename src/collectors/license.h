#pragma once
// What Windows says about its own licence: edition and version, activation,
// the licence channel and what it means for a buyer, the partial key shown
// by Windows, and whether the firmware carries a key.
#include <string>
#include <string_view>
#include <utility>

#include "collect/collector.h"
#include "platform/registry.h"
#include "platform/wmi.h"

namespace qv {

class WindowsLicenseCollector : public Collector {
public:
    WindowsLicenseCollector(WmiSource& wmi, RegistrySource& registry) : wmi_(wmi), registry_(registry) {}
    std::string Name() const override { return "licenca"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
    RegistrySource& registry_;
};

// (channel, detail) from the product's key channel and description.
std::pair<std::string, std::string> licenseChannel(std::string_view text);

}  // namespace qv
