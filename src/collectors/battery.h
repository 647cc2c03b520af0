#pragma once
// Batteries from WMI, with capacities and cycles from the root\WMI battery
// classes, which usually answer only to an administrator.
#include <string>

#include "collect/collector.h"
#include "platform/wmi.h"

namespace qv {

class WindowsBatteryCollector : public Collector {
public:
    explicit WindowsBatteryCollector(WmiSource& wmi) : wmi_(wmi) {}
    std::string Name() const override { return "bateria"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
};

}  // namespace qv
