#pragma once
// Clock and cache figures from WMI, which know the rated clock and the cache
// levels better than the portable source; they replace what "cpu" wrote.
#include <string>

#include "collect/collector.h"
#include "platform/wmi.h"

namespace qv {

class WindowsCPUDetailsCollector : public Collector {
public:
    explicit WindowsCPUDetailsCollector(WmiSource& wmi) : wmi_(wmi) {}
    std::string Name() const override { return "cpu-detalhes"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    WmiSource& wmi_;
};

}  // namespace qv
