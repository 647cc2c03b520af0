#pragma once
// Physical disks from WMI, joined with the storage namespace's bus, media and
// health figures and, where the user may read them, the reliability counters
// and the drive's own failure prediction.
#include <string>

#include "collect/collector.h"
#include "platform/wmi.h"

namespace qv {

class WindowsDisksCollector : public Collector {
public:
    explicit WindowsDisksCollector(WmiSource& wmi) : wmi_(wmi) {}
    std::string Name() const override { return "discos"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
};

}  // namespace qv
