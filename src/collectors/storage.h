#pragma once
// Mounted volumes and their space, from the portable system source.
#include <string>

#include "collect/collector.h"
#include "platform/sysinfo.h"

namespace qv {

class StorageCollector : public Collector {
public:
    explicit StorageCollector(SysInfoSource& sysinfo) : sysinfo_(sysinfo) {}
    std::string Name() const override { return "armazenamento"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    SysInfoSource& sysinfo_;
};

}  // namespace qv
