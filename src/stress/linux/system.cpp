/*
 * Supplies the Linux side of the stress test: how many processors this process may run on, and the
 * sensor over the real /sys and /proc.
 */
#include <sched.h>

#include <thread>

#include "stress/stress.h"

namespace qv {

int availableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    // hardware_concurrency may return 0 when it cannot tell; callers still get at least 1.
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

std::unique_ptr<StressSensor> systemStressSensor(Platform&) {
    return std::make_unique<LinuxStressSensor>("/sys", "/proc");
}

}  // namespace qv
