/*
 * Checks how memory totals, swap and the list of memory modules get into a report, and how raw
 * firmware codes become names. Totals and swap come from a fake system source through one
 * collector; modules and slot figures come from WMI rows through another, and both write into the
 * same Memory section. The WMI rows are recorded answers loaded from files, or text written inline
 * for cases the recordings do not cover. The two lookup functions are tested on their own with
 * code tables.
 */
#include "collectors/memory.h"
#include "collectors/memory_modules.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;

// The ull suffix makes products such as 16 * GiB 64-bit; that value would not fit in 32 bits.
constexpr u64 GiB = 1024ull * 1024 * 1024;

TEST(MemoryCollector, CopiesTotalsAndSwap) {
    FakePlatform p;
    // The facts are filled by position: total, available, used, free, then percent. 7 of 16 GiB is
    // 43.75 percent, and the report is expected to hold 43.8, rounded to one decimal.
    p.sysinfo.mem = MemoryFacts{16 * GiB, 9 * GiB, 7 * GiB, 5 * GiB, 43.75};
    p.sysinfo.swapFacts = SwapFacts{4 * GiB, 1 * GiB, 3 * GiB, 25};
    Report r = freshReport();

    EXPECT_FALSE(MemoryCollector(p.sysinfo).Collect(noDeadline(), r));

    EXPECT_EQ(r.Memory.TotalBytes, 16 * GiB);
    EXPECT_EQ(r.Memory.AvailableBytes, 9 * GiB);
    EXPECT_EQ(r.Memory.UsedBytes, 7 * GiB);
    EXPECT_EQ(r.Memory.FreeBytes, 5 * GiB);
    EXPECT_DOUBLE_EQ(r.Memory.UsedPercent, 43.8);
    EXPECT_EQ(r.Memory.SwapTotalBytes, 4 * GiB);
    EXPECT_EQ(r.Memory.SwapUsedBytes, 1 * GiB);
    // The list must already be non-null here, although this collector gathers no module data.
    EXPECT_FALSE(r.Memory.Modules.isNull());
}

TEST(MemoryCollector, ReportsOnlyTheVirtualMemoryFailure) {
    FakePlatform p;
    p.sysinfo.mem = MemoryFacts{8 * GiB, 4 * GiB, 4 * GiB, 4 * GiB, 50};
    // A swap failure is swallowed: the collector still succeeds, the memory totals are kept and
    // the swap total stays 0.
    p.sysinfo.swapFacts = Error("sem arquivo de paginação");
    Report r = freshReport();
    EXPECT_FALSE(MemoryCollector(p.sysinfo).Collect(noDeadline(), r));
    EXPECT_EQ(r.Memory.TotalBytes, 8 * GiB);
    EXPECT_EQ(r.Memory.SwapTotalBytes, 0u);

    // A failure of the main memory facts is returned, with a prefix added to the source's message.
    // The totals stay 0 and the module list is empty but still not null.
    p.sysinfo.mem = Error("GlobalMemoryStatusEx falhou");
    Report failed = freshReport();
    EXPECT_EQ(MemoryCollector(p.sysinfo).Collect(noDeadline(), failed).message(),
              "memória virtual: GlobalMemoryStatusEx falhou");
    EXPECT_EQ(failed.Memory.TotalBytes, 0u);
    EXPECT_TRUE(failed.Memory.Modules.empty());
    EXPECT_FALSE(failed.Memory.Modules.isNull());
}

TEST(SmbiosMemoryType, PrefersTheSmbiosCode) {
    struct Case { u32 smbios, wmi; const char* want; };
    // Each case gives the SMBIOS code, the WMI code and the expected name. With {34, 24} the
    // SMBIOS code wins and gives DDR5. Where it has no name, as with 0, 23 or 65535, the WMI code
    // decides, so {23, 26} gives DDR4. If neither code has a name the result is empty, as for {37,
    // 0}.
    const Case cases[] = {
        {34, 24, "DDR5"}, {0, 24, "DDR3"}, {0, 0, ""},    {23, 0, ""},      {23, 26, "DDR4"},
        {18, 0, "DRAM"},  {36, 0, "HBM3"}, {37, 0, ""},   {35, 0, "LPDDR5"}, {22, 0, "DDR2 FB-DIMM"},
        {31, 0, "Logical non-volatile"},   {65535, 21, "DDR2"},
    };
    for (const Case& c : cases) EXPECT_EQ(smbiosMemoryType(c.smbios, c.wmi), c.want) << c.smbios << "/" << c.wmi;
}

TEST(MemoryFormFactor, NamesTheTableCodes) {
    struct Case { u32 code; const char* want; };
    // 23 is a named code while 24 and 65535 give an empty text, so codes beyond the table must not
    // index past its end. Code 1 keeps its literal name "Other" instead of being treated as
    // unknown.
    const Case cases[] = {{8, "DIMM"}, {12, "SODIMM"}, {0, ""}, {1, "Other"}, {23, "LGA"}, {24, ""}, {65535, ""}};
    for (const Case& c : cases) EXPECT_EQ(memoryFormFactor(c.code), c.want) << c.code;
}

TEST(WindowsMemoryModulesCollector, DesktopWithTwoOfFourSlotsFilled) {
    FakePlatform p;
    loadWmi(p.wmi, "desktop.wmi");
    Report r = freshReport();

    EXPECT_FALSE(WindowsMemoryModulesCollector(p.wmi).Collect(noDeadline(), r));

    const MemoryInfo& m = r.Memory;
    EXPECT_EQ(m.ModulesStatus, "");
    EXPECT_EQ(m.ModulesSource, "WMI Win32_PhysicalMemory");
    EXPECT_EQ(m.SlotsUsed, 2);
    // The total comes from the slot count, not from the rows: two modules are listed, yet four
    // slots are reported.
    EXPECT_EQ(m.SlotsTotal, 4);
    EXPECT_EQ(m.MaxCapacityBytes, 128 * GiB);
    ASSERT_EQ(m.Modules.size(), 2u);
    const MemoryModule& a = m.Modules[0];
    EXPECT_EQ(a.Slot, "DIMM 1");
    EXPECT_EQ(a.Bank, "P0 CHANNEL A");
    EXPECT_FALSE(a.Empty);
    EXPECT_EQ(a.CapacityBytes, 16 * GiB);
    EXPECT_EQ(a.Type, "DDR4");
    EXPECT_EQ(a.FormFactor, "DIMM");
    EXPECT_EQ(a.SpeedMTs, 3200u);
    EXPECT_EQ(a.ConfiguredSpeedMTs, 3200u);
    EXPECT_EQ(a.VoltageMV, 1350u);
    EXPECT_EQ(a.Manufacturer, "") << "\"Unknown\" is a placeholder";
    EXPECT_EQ(a.PartNumber, "MT16G3200D4");
    EXPECT_EQ(a.Serial, "00000000") << "only a lone 0 is a placeholder";
    // The second module is checked just where it tells something new: the other channel, a real
    // maker name that is kept, and a configured speed of its own.
    EXPECT_EQ(m.Modules[1].Bank, "P0 CHANNEL B");
    EXPECT_EQ(m.Modules[1].Manufacturer, "ModuloTech");
    EXPECT_EQ(m.Modules[1].ConfiguredSpeedMTs, 2933u);
}

TEST(WindowsMemoryModulesCollector, NotebookWithSolderedMemory) {
    FakePlatform p;
    loadWmi(p.wmi, "notebook.wmi");
    Report r = freshReport();

    EXPECT_FALSE(WindowsMemoryModulesCollector(p.wmi).Collect(noDeadline(), r));

    EXPECT_EQ(r.Memory.SlotsUsed, 2);
    EXPECT_EQ(r.Memory.SlotsTotal, 2);
    EXPECT_EQ(r.Memory.MaxCapacityBytes, 32 * GiB) << "MaxCapacity in KB when MaxCapacityEx is 0";
    ASSERT_EQ(r.Memory.Modules.size(), 2u);
    EXPECT_EQ(r.Memory.Modules[0].Slot, "Controller0-ChannelA");
    EXPECT_EQ(r.Memory.Modules[0].Type, "LPDDR5");
    // A form factor without a name stays empty while the type is still resolved, so one unknown
    // code does not spoil the rest of the module.
    EXPECT_EQ(r.Memory.Modules[0].FormFactor, "");
    EXPECT_EQ(r.Memory.Modules[1].Bank, "BANK 2");
}

TEST(WindowsMemoryModulesCollector, VirtualMachineWithoutModules) {
    FakePlatform p;
    loadWmi(p.wmi, "vm.wmi");
    Report r = freshReport();
    // Runs first so that the section is in the state the totals collector leaves behind, with an
    // empty, non-null module list. Its own result does not matter here. The module collector must
    // then keep the list non-null when no rows come back.
    MemoryCollector(p.sysinfo).Collect(noDeadline(), r);

    EXPECT_FALSE(WindowsMemoryModulesCollector(p.wmi).Collect(noDeadline(), r));

    EXPECT_EQ(r.Memory.ModulesStatus, "nenhum módulo informado pelo firmware (comum em máquinas virtuais)");
    EXPECT_TRUE(r.Memory.Modules.empty());
    EXPECT_FALSE(r.Memory.Modules.isNull());
    EXPECT_EQ(r.Memory.ModulesSource, "");
    EXPECT_EQ(r.Memory.SlotsTotal, 0);
    EXPECT_EQ(r.Memory.SlotsUsed, 0);
    EXPECT_EQ(r.Memory.MaxCapacityBytes, 0u);
}

TEST(WindowsMemoryModulesCollector, EmptySlotRowsAndUnderReportedArrays) {
    FakePlatform p;
    // Two modules of 8589934592 bytes (8 GiB) surround a row with capacity 0, which stands for an
    // empty slot. The array claims a single device, fewer than the modules present. Its
    // MaxCapacity of 16777216 is in KB, which makes 16 GiB.
    loadWmiText(p.wmi, R"(
query root\cimv2 SELECT * FROM Win32_PhysicalMemory
row
DeviceLocator = "ChannelA-DIMM0"
Capacity = "8589934592"
row
DeviceLocator = "ChannelA-DIMM1"
Capacity = "0"
Manufacturer = "uNKnoWN"
row
DeviceLocator = "ChannelB-DIMM0"
Capacity = "8589934592"
query root\cimv2 SELECT * FROM Win32_PhysicalMemoryArray
row
MemoryDevices = 1
MaxCapacity = 16777216
)");
    Report r = freshReport();

    EXPECT_FALSE(WindowsMemoryModulesCollector(p.wmi).Collect(noDeadline(), r));

    ASSERT_EQ(r.Memory.Modules.size(), 3u);
    EXPECT_TRUE(r.Memory.Modules[1].Empty);
    // The odd spelling in the row shows that the "Unknown" placeholder is recognised whatever its
    // letter case.
    EXPECT_EQ(r.Memory.Modules[1].Manufacturer, "");
    EXPECT_EQ(r.Memory.SlotsUsed, 2);
    // The empty row stays in the list but does not raise the total: the count of 1 from the array
    // is lifted to the 2 filled slots, not to the 3 rows.
    EXPECT_EQ(r.Memory.SlotsTotal, 2) << "never fewer slots than modules found";
    EXPECT_EQ(r.Memory.MaxCapacityBytes, 16 * GiB);

    // Without the array the slot figures rest on the modules alone.
    p.wmi.fail(kWmiCimv2, "SELECT * FROM Win32_PhysicalMemoryArray", "0x80041010");
    // A refused array query is no error. The slot total falls back to the two filled modules, and
    // the maximum capacity stays 0 because nothing else supplies it.
    Report noArray = freshReport();
    EXPECT_FALSE(WindowsMemoryModulesCollector(p.wmi).Collect(noDeadline(), noArray));
    EXPECT_EQ(noArray.Memory.SlotsTotal, 2);
    EXPECT_EQ(noArray.Memory.MaxCapacityBytes, 0u);
}

}  // namespace
}  // namespace qv
