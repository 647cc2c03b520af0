#include <windows.h>

#include <bit>
#include <thread>

#include "stress/stress.h"

namespace qv {

// The affinity mask covers one processor group; beyond 64 logical processors
// the active count of all groups is the better answer.
int availableProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int n = std::popcount(static_cast<std::uint64_t>(process));
        DWORD all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
        return n == 64 && all > 64 ? static_cast<int>(all) : n;
    }
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

std::unique_ptr<StressSensor> systemStressSensor(Platform& platform) {
    return std::make_unique<WmiStressSensor>(platform.wmi);
}

}  // namespace qv
