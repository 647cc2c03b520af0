#pragma once
// The temperature test: the processor's temperature and clock at rest, then
// every logical processor fully busy for a set time while both are sampled
// every two seconds. The raw series goes to the report; the verdict is drawn
// later by the analysis.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/report.h"
#include "stress/sensors.h"

namespace qv {

using StressDuration = std::chrono::nanoseconds;

// The time the test runs by; tests pass one that does not really wait.
class StressClock {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~StressClock() = default;
    virtual Clock::time_point now() = 0;
    virtual void sleepUntil(Clock::time_point when) = 0;
};

StressClock& steadyStressClock();

// Called on the caller's thread after each load sample with the elapsed and
// total load time, the sample's temperature in °C and clock in MHz (0 when
// there was no reading).
using StressProgress = std::function<void(StressDuration elapsed, StressDuration total, double tempC, double mhz)>;

// What the load workers share. Each worker holds it, so it lives until the
// last of them has ended, whenever the caller lets go of it.
struct LoadState {
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> sink{0};
    std::atomic<int> running{0};  // workers that have not ended yet
};

// Starts one busy worker per thread (seeds 1, 2, …) and returns without
// waiting; setting stop ends each at its next look at the flag.
std::shared_ptr<LoadState> startLoad(int threads);

// Logical processors this process may run on.
int availableProcessors();

// How the test starts its load; tests pass one that watches the workers.
using LoadStarter = std::function<std::shared_ptr<LoadState>(int threads)>;

// Always runs the full duration and always returns the record. The load
// stops by the time it returns, also when the sensor or progress throws.
StressTest RunStress(StressDuration duration, StressSensor& sensor, StressClock& clock,
                     const StressProgress& progress = {}, const LoadStarter& starter = startLoad);

}  // namespace qv
