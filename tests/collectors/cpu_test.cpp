/*
 * Runs the two processor collectors against a fake platform and checks the CPU part of the report
 * they fill. Each test first loads the fake with processor entries, core counts, usage figures and
 * WMI rows, then calls Collect, then reads the report. CPUCollector works from sysinfo and WMI.
 * WindowsCPUDetailsCollector takes WMI alone and refines a report that already holds figures, so
 * its tests start from a prefilled one. Collect hands back an Error that tests false on success.
 */
#include "collectors/cpu.h"
#include "collectors/cpu_details.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/text.h"
#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {

// Lets EXPECT_EQ compare whole cache lists. It sits directly in qv because argument-dependent
// lookup, which the list's comparison code relies on, would not find it in the unnamed namespace
// below.
static bool operator==(const CPUCache& a, const CPUCache& b) {
    return a.Level == b.Level && a.TotalKB == b.TotalKB && a.Instances == b.Instances;
}

namespace {

using namespace qv::testing;

ProcessorEntry entry(std::string model, std::string physicalID = "0") {
    ProcessorEntry e;
    e.ModelName = std::move(model);
    e.VendorID = "GenuineIntel";
    e.Family = "6";
    e.Model = "142";
    e.Stepping = 10;
    // The stray decimals show whether the collector rounds: 2592.0049 has to come out as 2592.0.
    e.Mhz = 2592.0049;
    e.Microcode = "0xf4";
    e.Flags = {"fpu", "sse4_2", "avx2"};
    e.PhysicalID = std::move(physicalID);
    return e;
}

// The clock counts when a number and the exact unit GHz follow an at sign, with blanks or tabs
// allowed between them, and it is returned in MHz. An at sign without such a number is passed
// over, as in Vendor@Home, and the first full match wins, so 1.6GHz @ 2.0GHz gives 1600. A dot
// needs digits after it, which is why 2.GHz gives 0.
TEST(BaseFromModelName, ReadsTheClockAfterTheAtSign) {
    struct Case { const char* name; double want; };
    const Case cases[] = {
        {"Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz", 1600},
        {"Intel(R) Xeon(R) CPU E5-2670 0 @2.60 GHz", 2600},
        {"Pentium(R) Dual-Core CPU E5300 @ 3 GHz", 3000},
        {"AMD Ryzen 5 3600 6-Core Processor", 0},
        {"Model @ 2.GHz", 0},
        {"Model @ GHz", 0},
        {"Model @ 1.6 MHz", 0},
        {"Model @ 2.6ghz", 0},
        {"Vendor@Home CPU @\t3.20 GHz", 3200},
        {"Model @ 1.6GHz @ 2.0GHz", 1600},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(baseFromModelName(c.name), c.want) << c.name;
    // A name of absurd length is read to its end, not to a crash.
    EXPECT_DOUBLE_EQ(baseFromModelName("CPU @" + std::string(200000, ' ') + "2.6GHz"), 2600);
    // So many digits would overflow a double, but without a unit after them the answer is still 0.
    EXPECT_DOUBLE_EQ(baseFromModelName("CPU @ " + std::string(200000, '1') + "x"), 0);
}

TEST(CPUCollector, FillsIdentityCountsClockAndUsage) {
    FakePlatform p;
    // Runs of blanks, the tab and the outer blanks must all shrink to single spaces or vanish, or
    // the model text expected below will not match.
    p.sysinfo.cpus = std::vector<ProcessorEntry>{entry("  Intel(R)  Core(TM)   i7-9750H\tCPU @ 2.60GHz  ")};
    p.sysinfo.physicalCores = 6;
    p.sysinfo.logicalCores = 12;
    p.sysinfo.busy = std::vector<double>{12.345, 50, 0.04, 30};
    loadWmi(p.wmi, "desktop.wmi");
    Report r = freshReport();

    EXPECT_FALSE(CPUCollector(p.sysinfo, p.wmi).Collect(noDeadline(), r));

    const CPUInfo& c = r.CPU;
    EXPECT_EQ(c.Model, "Intel(R) Core(TM) i7-9750H CPU @ 2.60GHz");
    EXPECT_EQ(c.Vendor, "GenuineIntel");
    EXPECT_EQ(c.Family, "6");
    EXPECT_EQ(c.ModelID, "142");
    EXPECT_EQ(c.Stepping, 10);
    EXPECT_EQ(c.Microcode, "0xf4");
    EXPECT_DOUBLE_EQ(c.MaxMHz, 2592.0);
    // The base clock comes from the 2.60GHz in the model name, not from the entry's own Mhz, which
    // ends up in MaxMHz.
    EXPECT_DOUBLE_EQ(c.BaseMHz, 2600);
    EXPECT_EQ(c.Flags.items(), (std::vector<std::string>{"fpu", "sse4_2", "avx2"}));
    EXPECT_EQ(c.Sockets, 1);
    EXPECT_EQ(c.PhysicalCores, 6);
    EXPECT_EQ(c.LogicalCores, 12);
    // One clock for 12 logical cores: this list follows the rows WMI returns, not the core count.
    EXPECT_EQ(c.CurrentMHzPerCore.items(), std::vector<double>{3593});
    EXPECT_DOUBLE_EQ(c.CurrentMHz, 3593);
    // Each figure is rounded to one decimal, so 12.345 becomes 12.3 and 0.04 becomes 0. The
    // average is 92.385 / 4 = 23.096, reported as 23.1.
    EXPECT_EQ(c.UsagePerCore.items(), (std::vector<double>{12.3, 50, 0, 30}));
    EXPECT_DOUBLE_EQ(c.UsagePercent, 23.1);
    EXPECT_EQ(p.sysinfo.lastInterval, std::chrono::milliseconds(500));
    // The entry carries no cache size, so the list has no items, yet it must be an empty list and
    // not a null one.
    EXPECT_TRUE(c.Caches.empty());
    EXPECT_FALSE(c.Caches.isNull());
}

// Sockets are the distinct non-blank physical ids. A blank id adds nothing beside real ones, so 0,
// blank, 1, 1 gives 2, but when all ids are blank the count is still 1.
TEST(CPUCollector, CountsSocketsByDistinctPhysicalID) {
    struct Case { std::vector<std::string> ids; i64 want; };
    const Case cases[] = {
        {{"0", "0"}, 1},
        {{"", ""}, 1},
        {{"0", "1"}, 2},
        {{"0", "", "1", "1"}, 2},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        std::vector<ProcessorEntry> entries;
        for (const std::string& id : c.ids) entries.push_back(entry("Xeon", id));
        p.sysinfo.cpus = entries;
        // Answers the clock query with no rows, which keeps these cases about sockets alone.
        p.wmi.add(kWmiCimv2, "SELECT CurrentClockSpeed FROM Win32_Processor", {});
        Report r = freshReport();
        CPUCollector(p.sysinfo, p.wmi).Collect(noDeadline(), r);
        EXPECT_EQ(r.CPU.Sockets, c.want) << join(c.ids, ",");
    }
}

// A failing step does not stop the later ones, and the error returned is that of the first failing
// step in the order processor, physical cores, logical cores, usage. The test repairs one source
// at a time so that the next failure comes to the front.
TEST(CPUCollector, ReportsTheFirstFailureAndFillsTheRest) {
    FakePlatform p;
    p.sysinfo.cpus = Error("sem /proc/cpuinfo");
    p.sysinfo.physicalCores = Error("sem topologia");
    p.sysinfo.logicalCores = 8;
    p.sysinfo.busy = Error("contador indisponível");
    // This refusal stays in place for all four runs, and none of the expected messages mentions
    // it.
    p.wmi.fail(kWmiCimv2, "SELECT CurrentClockSpeed FROM Win32_Processor", "0x80041010");
    Report r = freshReport();

    Error err = CPUCollector(p.sysinfo, p.wmi).Collect(noDeadline(), r);

    EXPECT_EQ(err.message(), "informações do processador: sem /proc/cpuinfo");
    EXPECT_EQ(r.CPU.Model, "");
    EXPECT_EQ(r.CPU.Sockets, 0);
    EXPECT_EQ(r.CPU.PhysicalCores, 0);
    // Two steps have failed before this count is read, and it still arrives.
    EXPECT_EQ(r.CPU.LogicalCores, 8);
    EXPECT_DOUBLE_EQ(r.CPU.CurrentMHz, 0);
    EXPECT_DOUBLE_EQ(r.CPU.UsagePercent, 0);
    for (bool isNull : {r.CPU.Flags.isNull(), r.CPU.Caches.isNull(), r.CPU.CurrentMHzPerCore.isNull(),
                        r.CPU.UsagePerCore.isNull()})
        EXPECT_FALSE(isNull) << "list fields are written as [] even when nothing was found";

    // An empty processor list is no failure, unlike the Error set earlier, so the physical core
    // count is now the first thing to report.
    p.sysinfo.cpus = std::vector<ProcessorEntry>{};
    p.sysinfo.busy = std::vector<double>{};
    EXPECT_EQ(CPUCollector(p.sysinfo, p.wmi).Collect(noDeadline(), r).message(), "núcleos (físicos): sem topologia");
    p.sysinfo.physicalCores = 4;
    p.sysinfo.logicalCores = Error("x");
    EXPECT_EQ(CPUCollector(p.sysinfo, p.wmi).Collect(noDeadline(), r).message(), "núcleos (lógicos): x");
    p.sysinfo.logicalCores = 8;
    p.sysinfo.busy = Error("y");
    EXPECT_EQ(CPUCollector(p.sysinfo, p.wmi).Collect(noDeadline(), r).message(), "uso do processador: y");
    EXPECT_TRUE(r.CPU.UsagePerCore.empty());
}

TEST(CPUCollector, KeepsTheOperatingSystemCacheAndSkipsZeroClocks) {
    FakePlatform p;
    ProcessorEntry e = entry("AMD Ryzen 5 3600 6-Core Processor");
    e.CacheSizeKB = 512;
    e.Flags.clear();
    // A clock that is not a number must reach the report as 0.
    e.Mhz = std::nan("");
    p.sysinfo.cpus = std::vector<ProcessorEntry>{e};
    loadWmi(p.wmi, "vm.wmi");
    Report r = freshReport();

    EXPECT_FALSE(CPUCollector(p.sysinfo, p.wmi).Collect(noDeadline(), r));

    ASSERT_EQ(r.CPU.Caches.size(), 1u);
    EXPECT_EQ(r.CPU.Caches[0].Level, "cache (informado pelo SO)");
    EXPECT_EQ(r.CPU.Caches[0].TotalKB, 512u);
    EXPECT_EQ(r.CPU.Caches[0].Instances, 1);
    // This model name has no at sign, so there is no base clock to read.
    EXPECT_DOUBLE_EQ(r.CPU.BaseMHz, 0);
    EXPECT_DOUBLE_EQ(r.CPU.MaxMHz, 0);
    EXPECT_TRUE(r.CPU.Flags.empty());
    EXPECT_FALSE(r.CPU.Flags.isNull());
    EXPECT_TRUE(r.CPU.CurrentMHzPerCore.empty());
    EXPECT_DOUBLE_EQ(r.CPU.CurrentMHz, 0);
}

// What the portable collector wrote before the details collector runs.
Report afterPortableCollector() {
    Report r = freshReport();
    // Starting figures that differ from those in the WMI fixtures, so a test can tell an
    // overwritten field from one left alone.
    r.CPU.BaseMHz = 2600;
    r.CPU.MaxMHz = 2592;
    r.CPU.Caches = List<CPUCache>{{"cache (informado pelo SO)", 12288, 1}};
    return r;
}

// The rated clock replaces the 2600 taken from the model name, and the earlier maximum of 2592 is
// reset to 0. The cache list is replaced as a whole: one entry per level, with the sizes added up
// and Instances counting the rows behind them.
TEST(WindowsCPUDetailsCollector, TakesTheRatedClockAndSumsCacheLevels) {
    FakePlatform p;
    loadWmi(p.wmi, "desktop.wmi");
    Report r = afterPortableCollector();

    EXPECT_FALSE(WindowsCPUDetailsCollector(p.wmi).Collect(noDeadline(), r));

    EXPECT_DOUBLE_EQ(r.CPU.BaseMHz, 3701);
    EXPECT_DOUBLE_EQ(r.CPU.MaxMHz, 0);
    const List<CPUCache> want{{"L1", 64, 2}, {"L2", 256, 1}, {"L3", 6144, 1}};
    EXPECT_EQ(r.CPU.Caches, want);
}

TEST(WindowsCPUDetailsCollector, FallsBackToProcessorCacheSizes) {
    FakePlatform p;
    loadWmi(p.wmi, "notebook.wmi");
    Report r = afterPortableCollector();

    EXPECT_FALSE(WindowsCPUDetailsCollector(p.wmi).Collect(noDeadline(), r));

    EXPECT_DOUBLE_EQ(r.CPU.BaseMHz, 1800);
    EXPECT_EQ(r.CPU.Caches, (List<CPUCache>{{"L3", 8192, 1}}));
}

// Sizes from Win32_Processor are not added across packages: L3 stays 30720, not 61440. The first
// package's L2 of 0 is passed over in favour of the second's 10240. In Win32_CacheMemory, levels
// 3, 4 and 5 mean L1, L2 and L3, so 640 becomes L1 and level 6 is ignored. The level 4 row has
// size 0, so L2 falls back to the processor figure: the fallback works level by level.
TEST(WindowsCPUDetailsCollector, CountsOnlyTheFirstPackageCacheSizes) {
    FakePlatform p;
    loadWmiText(p.wmi, R"(
query root\cimv2 SELECT MaxClockSpeed, L2CacheSize, L3CacheSize FROM Win32_Processor
row
MaxClockSpeed = 2100
L2CacheSize = 0
L3CacheSize = 30720
row
MaxClockSpeed = 2100
L2CacheSize = 10240
L3CacheSize = 30720
query root\cimv2 SELECT Level, InstalledSize FROM Win32_CacheMemory
row
Level = 3
InstalledSize = 640
row
Level = 6
InstalledSize = 9999
row
Level = 4
InstalledSize = 0
)");
    Report r = afterPortableCollector();

    EXPECT_FALSE(WindowsCPUDetailsCollector(p.wmi).Collect(noDeadline(), r));

    EXPECT_EQ(r.CPU.Caches, (List<CPUCache>{{"L1", 640, 1}, {"L2", 10240, 1}, {"L3", 30720, 1}}));
}

TEST(WindowsCPUDetailsCollector, LeavesFiguresAloneWhenWmiKnowsNothing) {
    FakePlatform p;
    loadWmi(p.wmi, "vm.wmi");
    Report r = afterPortableCollector();
    // Taken before Collect so that the comparison is with the untouched figures.
    const Report before = r;

    EXPECT_FALSE(WindowsCPUDetailsCollector(p.wmi).Collect(noDeadline(), r));

    EXPECT_DOUBLE_EQ(r.CPU.BaseMHz, before.CPU.BaseMHz);
    EXPECT_DOUBLE_EQ(r.CPU.MaxMHz, before.CPU.MaxMHz);
    EXPECT_EQ(r.CPU.Caches, before.CPU.Caches);

    // A refused cache query is no failure.
    p.wmi.fail(kWmiCimv2, "SELECT Level, InstalledSize FROM Win32_CacheMemory", "0x80041010");
    // Runs on the same report, which still holds the starting figures because the first run
    // changed nothing.
    EXPECT_FALSE(WindowsCPUDetailsCollector(p.wmi).Collect(noDeadline(), r));
    EXPECT_EQ(r.CPU.Caches, before.CPU.Caches);
}

}  // namespace
}  // namespace qv
