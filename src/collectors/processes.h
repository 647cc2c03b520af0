#pragma once
// Which programs use the computer now and which used it most since they
// started: the process table read twice, two seconds apart, grouped into
// programs, with the video use of the same seconds.
#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "collect/collector.h"
#include "platform/gpu_counters.h"
#include "platform/processes.h"

namespace qv {

class ProcessesCollector : public Collector {
public:
    using Clock = std::chrono::steady_clock;
    // wait: the time between the snapshots; now: the clock that times the
    // sample (tests pass one they move).
    ProcessesCollector(ProcessSource& processes, GpuUsageSource& gpu,
                       std::chrono::milliseconds wait = std::chrono::seconds(2),
                       std::function<Clock::time_point()> now = Clock::now)
        : processes_(processes), gpu_(gpu), wait_(wait), now_(std::move(now)) {}
    std::string Name() const override { return "programas"; }
    Error Collect(const Context& ctx, Report& report) override;

private:
    ProcessSource& processes_;
    GpuUsageSource& gpu_;
    std::chrono::milliseconds wait_;
    std::function<Clock::time_point()> now_;
};

// (grouping key, display name) of a process.
std::pair<std::string, std::string> programKey(const ProcInfo& p);

// Groups the second snapshot into programs and fills the six lists.
void fillProcesses(ProcessesSection& s, const ProcessSnapshot& first, const ProcessSnapshot& second,
                   const GpuFigures& gpu, int cores, std::int32_t ownPID, double elapsed);

}  // namespace qv
