/*
 * Checks the short texts that buildSummary derives from a filled Report. Each test starts from
 * NewReport, sets just the fields behind one line of the summary and compares whole strings, so
 * separators and units are pinned along with the values. Several tests go on changing the same
 * report and build again, which means later expectations depend on fields left over from earlier
 * steps. Parts whose source value is zero or blank are mostly expected to vanish together with
 * their separator.
 */
#include "collect/summary.h"
#include "support/level_print.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The shift is done in u64 so that products such as 64 * GiB, which is 2^36, do not overflow 32
// bits.
constexpr u64 GiB = u64{1} << 30;

// A speed of 0 or a blank type counts as unknown, and the memory line leaves that part out.
MemoryModule mod(u64 gib, const char* type, u32 speed) {
    MemoryModule m;
    m.CapacityBytes = gib * GiB;
    m.Type = type;
    m.SpeedMTs = speed;
    return m;
}

TEST(Summary, ProcessorLine) {
    struct Case {
        i64 cores, threads, sockets;
        double base, max;
        const char* want;
    };
    // Clocks are given in MHz and printed in GHz with two decimals. A maximum of 2930 is too close
    // to the base of 2900 to be worth its own part, while 4800 is shown. Sockets appear for 2 but
    // not for 0 or 1. One nonzero count is enough to print the pair, hence "0 núcleos / 4
    // threads".
    const Case cases[] = {
        {6, 12, 1, 2900, 2930, "6 núcleos / 12 threads · base 2.90 GHz"},
        {6, 12, 1, 2900, 4800, "6 núcleos / 12 threads · base 2.90 GHz · até 4.80 GHz"},
        {0, 0, 2, 0, 3000, "até 3.00 GHz · 2 soquetes"},
        {0, 4, 0, 0, 0, "0 núcleos / 4 threads"},
        {0, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Report r = NewReport("quorvex", "test");
        r.CPU.PhysicalCores = c.cores;
        r.CPU.LogicalCores = c.threads;
        r.CPU.Sockets = c.sockets;
        r.CPU.BaseMHz = c.base;
        r.CPU.MaxMHz = c.max;
        Summary s = buildSummary(r);
        // No case sets a processor name, so the fallback text is expected even where the detail is
        // full.
        EXPECT_EQ(s.CPU, "não identificado");
        EXPECT_EQ(s.CPUDetail, c.want);
    }
}

TEST(Summary, HostAndOS) {
    Report r = NewReport("quorvex", "test");
    r.System.Hostname = "pc";
    r.System.User = "PC\\ana";
    r.System.Platform = "Microsoft Windows 11 Pro";
    r.System.PlatformVersion = "10.0.22631.3447 Build 22631.3447";
    r.System.KernelArch = "x86_64";
    r.System.Arch = "amd64";
    Summary s = buildSummary(r);
    EXPECT_EQ(s.Hostname, "pc");
    EXPECT_EQ(s.User, "PC\\ana");
    EXPECT_EQ(s.OS, "Microsoft Windows 11 Pro 10.0.22631.3447 Build 22631.3447 (x86_64)");
    // The fallbacks are peeled off one by one: without a platform name the OS field is used,
    // without a kernel architecture Arch takes its place, and with neither the parentheses go too.
    r.System.Platform = r.System.PlatformVersion = r.System.KernelArch = "";
    r.System.OS = "linux";
    EXPECT_EQ(buildSummary(r).OS, "linux (amd64)");
    r.System.Arch = "";
    EXPECT_EQ(buildSummary(r).OS, "linux");
}

TEST(Summary, MemoryLine) {
    Report r = NewReport("quorvex", "test");
    r.Memory.TotalBytes = 16 * GiB;
    MemoryModule empty;
    empty.Empty = true;
    // Equal modules are merged into one "2 ×" group even when an empty slot lies between them. The
    // empty entries add no text of their own; the slot figures come from SlotsUsed and SlotsTotal.
    r.Memory.Modules = List<MemoryModule>{mod(8, "DDR4", 3200), empty, mod(8, "DDR4", 3200), empty};
    r.Memory.SlotsUsed = 2;
    r.Memory.SlotsTotal = 4;
    r.Memory.MaxCapacityBytes = 64 * GiB;
    Summary s = buildSummary(r);
    EXPECT_EQ(s.MemoryTotalBytes, 16 * GiB);
    EXPECT_EQ(s.MemoryDetail, "2 × 8 GiB DDR4 3200 MT/s · 2 de 4 slot(s) em uso · máx. 64 GiB");

    // Modules merge only when size, type and speed all agree, so these three stay apart. SlotsUsed
    // is still 2 here, but a total of 0 drops the whole slot part.
    r.Memory.Modules = List<MemoryModule>{mod(8, "DDR4", 0), mod(16, "DDR4", 0), mod(8, "", 2666)};
    r.Memory.SlotsTotal = 0;
    r.Memory.MaxCapacityBytes = 0;
    // Textual order: "16 GiB..." sorts before "8 GiB...".
    EXPECT_EQ(buildSummary(r).MemoryDetail, "1 × 16 GiB DDR4 + 1 × 8 GiB 2666 MT/s + 1 × 8 GiB DDR4");

    // With no modules left, the status text explains why; once that is blank as well, the detail
    // is empty.
    r.Memory.Modules.setEmpty();
    r.Memory.ModulesStatus = "nenhum módulo informado pelo firmware";
    EXPECT_EQ(buildSummary(r).MemoryDetail, "módulos: nenhum módulo informado pelo firmware");
    r.Memory.ModulesStatus = "";
    EXPECT_EQ(buildSummary(r).MemoryDetail, "");
}

TEST(Summary, StorageLine) {
    Report r = NewReport("quorvex", "test");
    Partition a, b;
    a.TotalBytes = 100 * GiB;
    b.TotalBytes = 400 * GiB;
    // Without physical disks the line falls back to volumes, adding up their sizes: 100 + 400 =
    // 500 GiB. The disk status then explains the missing disks.
    r.Storage.Partitions = List<Partition>{a, b};
    r.Storage.DisksStatus = "acesso negado";
    Summary s = buildSummary(r);
    EXPECT_EQ(s.Storage, "2 volume(s), 500 GiB");
    EXPECT_EQ(s.StorageDetail, "discos físicos: acesso negado");

    PhysicalDisk ssd, bare;
    ssd.Model = "Samsung SSD 870 EVO 500GB";
    ssd.SizeBytes = 500107862016;
    ssd.Type = "SSD";
    bare.Name = "\\\\.\\PHYSICALDRIVE1";
    // Once disks exist they replace the volumes, and the status still held in the report is no
    // longer shown. Disk sizes use decimal units, unlike the volumes. The second disk has no
    // model, so its device name is used, and no size or type follows.
    r.Storage.Disks = List<PhysicalDisk>{ssd, bare};
    s = buildSummary(r);
    EXPECT_EQ(s.Storage, "2 disco(s)");
    EXPECT_EQ(s.StorageDetail, "Samsung SSD 870 EVO 500GB 500.1 GB (SSD); \\\\.\\PHYSICALDRIVE1");
}

TEST(Summary, GraphicsLine) {
    Report r = NewReport("quorvex", "test");
    EXPECT_EQ(buildSummary(r).GPU, "não coletado nesta versão");
    GPUInfo igpu, card, plain;
    igpu.Model = "Intel(R) UHD Graphics 620";
    igpu.VRAMNote = "compartilhada (até 4 GiB)";
    card.Model = "NVIDIA GeForce GTX 1650";
    card.VRAMBytes = 4 * GiB;
    plain.Model = "Microsoft Basic Display Adapter";
    // The headline keeps full model names, while the detail drops the "Intel(R)" and "NVIDIA"
    // prefixes. The third adapter has neither a memory note nor a size, so it gets no entry in the
    // detail.
    r.GPU.GPUs = List<GPUInfo>{igpu, card, plain};
    Summary s = buildSummary(r);
    EXPECT_EQ(s.GPU, "Intel(R) UHD Graphics 620 + NVIDIA GeForce GTX 1650 + Microsoft Basic Display Adapter");
    EXPECT_EQ(s.GPUDetail, "UHD Graphics 620: memória compartilhada (até 4 GiB) · GeForce GTX 1650: 4 GiB de vídeo");
}

TEST(Summary, BoardLine) {
    Report r = NewReport("quorvex", "test");
    EXPECT_EQ(buildSummary(r).Board, "não coletado nesta versão");
    // The fresh report's status text stood in for the board just above, so it is cleared before
    // real fields are filled in.
    r.Board.Status = "";
    r.Board.SystemVendor = "Dell Inc.";
    r.Board.SystemProduct = "Latitude 5490";
    r.Board.Manufacturer = "Dell Inc.";
    r.Board.Product = "0KP0FT";
    r.Board.ChassisType = "Notebook";
    r.Board.BIOSVersion = "1.21.0";
    r.Board.BIOSDate = "2022-08-10";
    r.Board.UEFI = "UEFI";
    Summary s = buildSummary(r);
    EXPECT_EQ(s.Board, "Dell Inc. Latitude 5490");
    EXPECT_EQ(s.BoardDetail, "Notebook · placa Dell Inc. 0KP0FT · BIOS 1.21.0 2022-08-10 · UEFI");

    // System and board now name the same thing apart from letter case. The comparison ignores
    // case, the board's own spelling wins, and the "placa" part disappears because it would only
    // repeat the headline.
    r.Board.SystemVendor = "DELL INC.";
    r.Board.SystemProduct = "0kp0ft";
    r.Board.ChassisType = "";
    r.Board.BIOSDate = "";
    r.Board.UEFI = "";
    s = buildSummary(r);
    EXPECT_EQ(s.Board, "Dell Inc. 0KP0FT");
    EXPECT_EQ(s.BoardDetail, "BIOS 1.21.0");
}

TEST(Summary, BatteryLine) {
    Report r = NewReport("quorvex", "test");
    Battery b;
    b.HealthPercent = 71.6;
    b.CycleCount = 410;
    b.FullCapacityWh = 35.84;
    b.DesignCapacityWh = 50;
    b.ChargePercent = 88;
    // Only the first battery is described; the blank second one leaves no trace in either text.
    r.Peripherals.Batteries = List<Battery>{b, Battery{}};
    Summary s = buildSummary(r);
    EXPECT_EQ(s.Battery, "72% de saúde");
    EXPECT_EQ(s.BatteryDetail, "410 ciclos · 35.8 de 50.0 Wh originais · carga 88%");
    // A battery with no figures is still reported as present, without inventing a health of 0%.
    r.Peripherals.Batteries = List<Battery>{Battery{}};
    s = buildSummary(r);
    EXPECT_EQ(s.Battery, "presente");
    EXPECT_EQ(s.BatteryDetail, "");
}

TEST(Summary, ProgramsAndLicense) {
    Report r = NewReport("quorvex", "test");
    EXPECT_EQ(buildSummary(r).Programs, "");
    r.Processes.Status = "";
    ProgramUsage chrome, code, edge, teams;
    chrome.Name = "chrome";
    chrome.CPUPercent = 12.46;
    chrome.MemBytes = 1610612736;
    code.Name = "code";
    code.CPUSeconds = 3725;
    edge.Name = "msedge";
    teams.Name = "teams";
    // The headline takes the first three names of this list, so teams is cut. The detail uses the
    // head of each list: 12.46 becomes "12,5 %", 1610612736 / 2^30 gives 1.5 GiB, and 3725 s is 1
    // h 2 min with the last 5 s dropped.
    r.Processes.MemNow = List<ProgramUsage>{chrome, code, edge, teams};
    r.Processes.CPUNow = List<ProgramUsage>{chrome};
    r.Processes.CPUTotal = List<ProgramUsage>{code};
    Summary s = buildSummary(r);
    EXPECT_EQ(s.Programs, "chrome, code, msedge");
    EXPECT_EQ(s.ProgramsDetail,
              "processador agora: chrome 12,5 % · memória: chrome 1.5 GiB · mais processador desde que ligou: code "
              "(1 h, 2 min)");
    // Below a minute the time is given in whole seconds, 42.4 becoming 42. An emptied list removes
    // its part of the detail.
    r.Processes.CPUTotal[0].CPUSeconds = 42.4;
    r.Processes.CPUNow.setEmpty();
    EXPECT_EQ(buildSummary(r).ProgramsDetail,
              "memória: chrome 1.5 GiB · mais processador desde que ligou: code (42 s)");
    // CPUTotal still holds a program, which shows that the headline is fed by MemNow alone.
    r.Processes.MemNow.setEmpty();
    EXPECT_EQ(buildSummary(r).Programs, "");

    r.License.Status = "";
    r.License.State = "ativado";
    r.License.Edition = "Windows 10 Pro";
    r.License.Channel = "OEM:DM";
    r.License.FirmwareKey = true;
    s = buildSummary(r);
    EXPECT_EQ(s.License, "Windows ativado");
    EXPECT_EQ(s.LicenseDetail, "Windows 10 Pro · OEM:DM · chave gravada na placa");
    // Edition and channel are still set, but without a state there is no license headline.
    r.License.State = "";
    EXPECT_EQ(buildSummary(r).License, "");
}

TEST(Summary, AnalysisLines) {
    Report r = NewReport("quorvex", "test");
    Summary s = buildSummary(r);
    EXPECT_EQ(s.Upgrades, "");
    EXPECT_EQ(s.Win11, "");
    EXPECT_EQ(s.Stress, "");
    EXPECT_EQ(s.StressDetail, "");

    UpgradeItem ram{"Memória RAM", "trocar pentes", Level::Limited, "a"};
    UpgradeItem ssd{"Armazenamento", "slot M.2 livre", Level::Ok, "Há 1 slot M.2 livre."};
    UpgradeItem cpu{"Processador", "dá para trocar", Level::Ok, "outro"};
    UpgradeItem gpu{"Placa de vídeo", "provável", Level::Limited, "d"};
    UpgradeItem vm{"Máquina virtual", "configurável no hypervisor", Level::Unknown, "e"};
    // Known item names are shortened, such as "Memória RAM" to "RAM". The detail is the text of
    // the first item at Level::Ok: ram comes earlier but is Limited, and cpu is Ok but comes after
    // ssd.
    r.Upgrades.Items = List<UpgradeItem>{ram, ssd, cpu, gpu};
    s = buildSummary(r);
    EXPECT_EQ(s.Upgrades, "RAM: trocar pentes · SSD: slot M.2 livre · CPU: dá para trocar · Vídeo: provável");
    EXPECT_EQ(s.UpgradesDetail, "Há 1 slot M.2 livre.");
    // A name without a short form is kept whole, and with no Ok item the detail stays empty.
    r.Upgrades.Items = List<UpgradeItem>{vm};
    s = buildSummary(r);
    EXPECT_EQ(s.Upgrades, "Máquina virtual: configurável no hypervisor");
    EXPECT_EQ(s.UpgradesDetail, "");

    r.Windows11.Verdict = "Não, sem trocar peças";
    r.Windows11.Level = Level::No;
    r.Windows11.Summary = "resumo";
    // The detail lists the checks that are not Ok, here two of the three.
    r.Windows11.Checks = List<Check>{{"Processador", "", "i7-7700K — antigo", Level::No, ""},
                                     {"TPM 2.0", "", "TPM 2.0 presente", Level::Ok, ""},
                                     {"Memória", "", "2 GiB", Level::Fix, ""}};
    s = buildSummary(r);
    EXPECT_EQ(s.Win11, "Não, sem trocar peças");
    EXPECT_EQ(s.Win11Detail, "Processador: i7-7700K — antigo · Memória: 2 GiB");
    EXPECT_EQ(s.Win11Level, Level::No);
    // Adding three Unknown checks to the No and the Fix makes five, so Unknown counts as not Ok.
    for (int i = 0; i < 3; ++i) r.Windows11.Checks.push_back({"X", "", "y", Level::Unknown, ""});
    EXPECT_EQ(buildSummary(r).Win11Detail, "resumo");  // more than three: the sentence instead
    // With nothing but Ok checks there is nothing to list, and the sentence is used again.
    r.Windows11.Checks = List<Check>{{"TPM 2.0", "", "ok", Level::Ok, ""}};
    EXPECT_EQ(buildSummary(r).Win11Detail, "resumo");

    r.Stress.Status = "";
    r.Stress.Verdict = "Passou: temperatura e velocidade estáveis";
    r.Stress.MaxTempC = 71.6;
    // 3450 MHz is printed as "3,45 GHz" with a decimal comma, whereas the processor line uses a
    // point.
    r.Stress.EndMHz = 3450;
    r.Stress.Seconds = 60;
    s = buildSummary(r);
    EXPECT_EQ(s.Stress, "Passou: temperatura e velocidade estáveis");
    EXPECT_EQ(s.StressDetail, "máx. 72 °C · 3,45 GHz no fim · 60 s em carga");
    r.Stress.MaxTempC = 0;
    r.Stress.EndMHz = 0;
    EXPECT_EQ(buildSummary(r).StressDetail, "60 s em carga");
}

TEST(Summary, AbsurdProcessorTimeDoesNotFault) {
    Report r = NewReport("quorvex", "test");
    r.Processes.Status = "";
    ProgramUsage p;
    p.Name = "x";
    // 1e300 is far beyond any 64-bit integer, and converting such a double to an integer is
    // undefined in C++. Only the text before the number is checked, so the way the time is capped
    // may change freely.
    p.CPUSeconds = 1e300;
    r.Processes.MemNow = List<ProgramUsage>{p};
    r.Processes.CPUTotal = List<ProgramUsage>{p};
    EXPECT_NE(buildSummary(r).ProgramsDetail.find("mais processador desde que ligou: x ("), std::string::npos);
}

}  // namespace
}  // namespace qv
