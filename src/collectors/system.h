#pragma once
// The report's System section: when and where the report was taken, host
// and user names, the operating system and how long it has been up.
#include <cstdint>
#include <string>

#include "collect/collector.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace qv {

class SystemCollector : public Collector {
public:
    explicit SystemCollector(Platform& platform) : platform_(platform) {}
    std::string Name() const override { return "sistema"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    Platform& platform_;
};

// "+00:00", "-03:00", "+05:30"
std::string formatOffset(long seconds);
// 2024-05-01T14:03:09-03:00, or ...Z at offset zero.
std::string formatRFC3339(const LocalTime& t);
// 2024-05-01 08:15:00
std::string formatLocalDateTime(const LocalTime& t);

}  // namespace qv
