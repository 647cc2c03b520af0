/*
 * Turns the system's memory counters into physical memory and page file figures, in bytes and
 * percent. The two queries take separate snapshots through one helper and hand its error on
 * unchanged. The counters are unsigned, so differences are guarded to stop at 0 instead of
 * wrapping.
 */
#include <windows.h>

#include "platform/windows/sysinfo.h"

namespace qv::win {

namespace {

Result<MEMORYSTATUSEX> memoryStatus() {
    MEMORYSTATUSEX m{};
    // The call refuses a structure whose dwLength was not set beforehand.
    m.dwLength = sizeof m;
    if (!GlobalMemoryStatusEx(&m)) return lastError("GlobalMemoryStatusEx");
    return m;
}

double percent(std::uint64_t part, std::uint64_t whole) {
    // Without a page file the whole is 0, which gives 0 percent rather than a division by zero.
    return whole == 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

}  // namespace

Result<MemoryFacts> WindowsSysInfo::memory(const Context&) {
    auto m = memoryStatus();
    if (!m.ok()) return m.error();
    MemoryFacts f;
    f.Total = m->ullTotalPhys;
    f.Available = m->ullAvailPhys < f.Total ? m->ullAvailPhys : f.Total;
    f.Free = f.Available;
    f.Used = f.Total - f.Available;
    f.UsedPercent = percent(f.Used, f.Total);
    return f;
}

// Windows reports the commit limit (memory plus page files) and the commit
// charge; the page file's share is what exceeds physical memory.
Result<SwapFacts> WindowsSysInfo::swap(const Context&) {
    auto m = memoryStatus();
    if (!m.ok()) return m.error();
    SwapFacts s;
    s.Total = m->ullTotalPageFile > m->ullTotalPhys ? m->ullTotalPageFile - m->ullTotalPhys : 0;
    std::uint64_t committed = m->ullTotalPageFile > m->ullAvailPageFile ? m->ullTotalPageFile - m->ullAvailPageFile : 0;
    std::uint64_t usedPhys = m->ullTotalPhys > m->ullAvailPhys ? m->ullTotalPhys - m->ullAvailPhys : 0;
    // With 16 GiB of memory, 6 available, and a commit limit of 24 GiB, 12 available: Total is 8,
    // committed 12, usedPhys 10, so Used is 2 and UsedPercent 25.
    s.Used = committed > usedPhys ? committed - usedPhys : 0;
    if (s.Used > s.Total) s.Used = s.Total;
    s.Free = s.Total - s.Used;
    s.UsedPercent = percent(s.Used, s.Total);
    return s;
}

}  // namespace qv::win
