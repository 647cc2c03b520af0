#pragma once
// Processor identity, core counts, clocks and usage as the operating system
// reports them; the Windows details collector corrects clocks and caches later.
#include <string>

#include "collect/collector.h"
#include "platform/sysinfo.h"
#include "platform/wmi.h"

namespace qv {

class CPUCollector : public Collector {
public:
    CPUCollector(SysInfoSource& sysinfo, WmiSource& wmi) : sysinfo_(sysinfo), wmi_(wmi) {}
    std::string Name() const override { return "cpu"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    SysInfoSource& sysinfo_;
    WmiSource& wmi_;
};

// The nominal clock written in a model name ("… @ 1.60GHz" gives 1600), in MHz;
// 0 when the name carries none, as most AMD names do.
double baseFromModelName(const std::string& name);

}  // namespace qv
