#pragma once
// The operating system's memory and page-file totals.
#include <string>

#include "collect/collector.h"
#include "platform/sysinfo.h"

namespace qv {

class MemoryCollector : public Collector {
public:
    explicit MemoryCollector(SysInfoSource& sysinfo) : sysinfo_(sysinfo) {}
    std::string Name() const override { return "memoria"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    SysInfoSource& sysinfo_;
};

}  // namespace qv
