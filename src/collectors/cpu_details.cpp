/*
 * Replaces the clock and cache figures already in the processor section with those from WMI, so it
 * has to run after the collector that first wrote them. The processor query is required and its
 * failure ends the collector before the report is touched; the cache query is optional.
 * CacheLevels takes the cache rows first and then uses the processor rows only for levels still
 * missing.
 */
#include "collectors/cpu_details.h"

#include <array>

namespace qv {

namespace {

struct Win32ProcessorDetails {
    u32 MaxClockSpeed = 0, L2CacheSize = 0, L3CacheSize = 0;
};
constexpr auto wmiFields(Win32ProcessorDetails*) {
    using T = Win32ProcessorDetails;
    return std::tuple{wmiField("MaxClockSpeed", &T::MaxClockSpeed), wmiField("L2CacheSize", &T::L2CacheSize),
                      wmiField("L3CacheSize", &T::L3CacheSize)};
}

struct Win32CacheMemory {
    std::uint16_t Level = 0;
    u32 InstalledSize = 0;
};
constexpr auto wmiFields(Win32CacheMemory*) {
    return std::tuple{wmiField("Level", &Win32CacheMemory::Level),
                      wmiField("InstalledSize", &Win32CacheMemory::InstalledSize)};
}

// L1, L2, L3 in that order; a level is present once something created it.
struct CacheLevels {
    std::array<CPUCache, 3> levels{CPUCache{"L1", 0, 0}, CPUCache{"L2", 0, 0}, CPUCache{"L3", 0, 0}};
    std::array<bool, 3> present{};

    // The index is zero-based, so 0 is L1. Rows of the same level add up: two L2 rows of 1024 KB
    // become 2048 KB in 2 instances.
    void add(size_t i, u32 kb) {
        levels[i].TotalKB += kb;
        levels[i].Instances += 1;
        present[i] = true;
    }
    // Leaves an existing level alone, so figures from cache rows win over the processor's, and a
    // size of zero creates nothing.
    void createMissing(size_t i, u32 kb) {
        if (present[i] || kb == 0) return;
        levels[i].TotalKB = kb;
        levels[i].Instances = 1;
        present[i] = true;
    }
    List<CPUCache> list() const {
        List<CPUCache> out;
        for (size_t i = 0; i < levels.size(); ++i)
            if (present[i]) out.push_back(levels[i]);
        return out;
    }
};

}  // namespace

Error WindowsCPUDetailsCollector::Collect(const Context& ctx, Report& report) {
    std::vector<Win32ProcessorDetails> details;
    if (Error err = wmiQuery(wmi_, ctx, "SELECT MaxClockSpeed, L2CacheSize, L3CacheSize FROM Win32_Processor", details))
        return err.wrap("Win32_Processor: ");
    CPUInfo& cpu = report.CPU;
    // A missing or zero clock leaves both earlier clock figures standing.
    if (!details.empty() && details.front().MaxClockSpeed != 0) {
        cpu.BaseMHz = details.front().MaxClockSpeed;
        cpu.MaxMHz = 0;
    }

    // Win32_CacheMemory levels: 3 = L1, 4 = L2, 5 = L3.
    std::vector<Win32CacheMemory> caches;
    (void)wmiQuery(wmi_, ctx, "SELECT Level, InstalledSize FROM Win32_CacheMemory", caches);
    CacheLevels found;
    // The range test keeps the index within the three slots: level 3 becomes 0 and level 5 becomes
    // 2.
    for (const Win32CacheMemory& c : caches)
        if (c.Level >= 3 && c.Level <= 5 && c.InstalledSize != 0) found.add(c.Level - 3, c.InstalledSize);
    // Only the first package's figure counts: later rows find the level made.
    for (const Win32ProcessorDetails& d : details) {
        // Slots 1 and 2 are L2 and L3. The query has no L1 size, so L1 can come only from the
        // cache rows.
        found.createMissing(1, d.L2CacheSize);
        found.createMissing(2, d.L3CacheSize);
    }
    List<CPUCache> list = found.list();
    // With no level found, the cache list written earlier stays.
    if (!list.empty()) cpu.Caches = std::move(list);
    return Error();
}

}  // namespace qv
