/*
 * Checks how graphics adapters are put together from two sources: the rows of
 * Win32_VideoController and the driver subkeys in the registry, which supply memory sizes. The
 * first tests cover the helpers that read PCI ids, spot the generic driver and decode sizes. The
 * later ones load a fake platform, run WindowsGPUCollector through collectGPU and inspect the
 * report. The two sources are joined by the adapter's name, so a registry DriverDesc has to match
 * the WMI name.
 */
#include "collectors/gpu.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;

constexpr u64 GiB = 1024ull * 1024 * 1024;
constexpr const char* kClass = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
// The tests that supply their own rows register them under this text, so it has to change together
// with the collector's query.
constexpr const char* kQuery =
    "SELECT Name, AdapterCompatibility, DriverVersion, PNPDeviceID, AdapterRAM, CurrentHorizontalResolution, "
    "CurrentVerticalResolution, CurrentRefreshRate FROM Win32_VideoController";
constexpr const char* kIntegrated = "compartilhada com a RAM (vídeo integrado)";
constexpr const char* kBasicDriver = "não informada (driver genérico da Microsoft: instale o driver do fabricante)";

std::string driverKey(const char* subkey) { return std::string(kClass) + "\\" + subkey; }

// Runs the collector and expects no error. That holds for every test that calls it, including
// those with an empty registry or no adapters at all.
Report collectGPU(FakePlatform& p) {
    Report r = freshReport();
    Error err = WindowsGPUCollector(p.wmi, p.registry).Collect(noDeadline(), r);
    EXPECT_FALSE(err) << err.message();
    return r;
}

// Ids are read from the VEN_ and DEV_ parts in any letter case and returned in lower case. Each
// needs four digits, and a device without a vendor gives two empty strings. When a part occurs
// twice the later one wins, so VEN_3333 replaces VEN_ABCD.
TEST(PciIDsFromPNP, ReadsVendorAndDevice) {
    struct Case { const char* pnp; const char* vendor; const char* device; };
    const Case cases[] = {
        {"PCI\\VEN_10DE&DEV_1C82&SUBSYS_11BF1043&REV_A1\\4&1A2B", "10de", "1c82"},
        {"pci\\ven_8086&dev_9a49&subsys_0a1f", "8086", "9a49"},
        {"PCI\\VEN_10D&DEV_1C8", "", ""},
        {"ROOT\\BASICDISPLAY\\0000", "", ""},
        {"PCI\\VEN_ABCD&SUBSYS_1&DEV_1234&VEN_3333", "3333", "1234"},
        {"PCI\\DEV_1234", "", ""},
        {"", "", ""},
        {"&&&", "", ""},
    };
    for (const Case& c : cases) {
        auto [vendor, device] = pciIDsFromPNP(c.pnp);
        EXPECT_EQ(vendor, c.vendor) << c.pnp;
        EXPECT_EQ(device, c.device) << c.pnp;
    }
}

// The name must contain Microsoft as well as the word for basic, in English or Portuguese and in
// any letter case. Either one alone is not enough, as the last two names show.
TEST(IsBasicDisplayDriver, EnglishAndPortuguese) {
    EXPECT_TRUE(isBasicDisplayDriver("Microsoft Basic Display Adapter"));
    EXPECT_TRUE(isBasicDisplayDriver("Adaptador de Vídeo Básico da Microsoft"));
    EXPECT_TRUE(isBasicDisplayDriver("MICROSOFT BASIC RENDER DRIVER"));
    EXPECT_FALSE(isBasicDisplayDriver("Microsoft Remote Display Adapter"));
    EXPECT_FALSE(isBasicDisplayDriver("Basic VGA"));
}

// Binary values are little-endian. With 8 or more bytes the first 8 count, so a 2 in the fifth
// byte is 2 x 2^32 = 8 GiB and the ninth byte is ignored. With 4 to 7 bytes the first 4 count, and
// with fewer the size is 0. A text value gives 0 even if it looks like a number.
TEST(RegSize, IntegersAndLittleEndianBinary) {
    struct Case { const char* name; RegValue value; u64 want; };
    const Case cases[] = {
        {"qword", RegValue::ofQword(8 * GiB), 8 * GiB},
        {"dword", RegValue::ofDword(2147483648u), 2147483648u},
        {"binary 8", RegValue::ofBinary({0, 0, 0, 0, 2, 0, 0, 0, 0xff}), 8 * GiB},
        {"binary 4", RegValue::ofBinary({0, 0, 0, 0x40}), 1 * GiB},
        {"binary 6", RegValue::ofBinary({0, 0, 0, 0x80, 9, 9}), 2 * GiB},
        {"binary 3", RegValue::ofBinary({1, 2, 3}), 0},
        {"text", RegValue::ofString("4096"), 0},
    };
    for (const Case& c : cases) {
        FakeRegistry reg;
        reg.set(RegRoot::LocalMachine, "K", "Size", c.value);
        EXPECT_EQ(regSize(reg, "K", "Size"), c.want) << c.name;
    }
    FakeRegistry empty;
    // A missing key gives the same 0 as an unusable value, so callers cannot tell the two apart.
    EXPECT_EQ(regSize(empty, "K", "Size"), 0u);
}

// The result maps the lower-cased driver name to its memory in bytes. A subkey without a size, or
// one that may not be read, is left out and does not stop the others from being read.
TEST(DisplayAdaptersVRAM, ReadsDriverSubkeysOnly) {
    FakeRegistry reg;
    EXPECT_TRUE(displayAdaptersVRAM(reg).empty()) << "no class key";

    reg.set(RegRoot::LocalMachine, driverKey("0000"), "DriverDesc", RegValue::ofString("NVIDIA Placa Exemplo 8 GB"));
    reg.set(RegRoot::LocalMachine, driverKey("0000"), "HardwareInformation.qwMemorySize", RegValue::ofQword(8 * GiB));
    reg.set(RegRoot::LocalMachine, driverKey("0001"), "DriverDesc", RegValue::ofString("Placa Antiga"));
    // The older value name with a 4-byte binary: 0x20000000 is 512 MiB.
    reg.set(RegRoot::LocalMachine, driverKey("0001"), "HardwareInformation.MemorySize",
            RegValue::ofBinary({0, 0, 0, 0x20}));
    reg.set(RegRoot::LocalMachine, driverKey("0002"), "DriverDesc", RegValue::ofString("Sem Memória"));
    // Same name as subkey 0001 once lower-cased, so both compete for one map entry. It ends up
    // with the 1 GiB given here, not the 512 MiB.
    reg.set(RegRoot::LocalMachine, driverKey("0003"), "DriverDesc", RegValue::ofString("placa antiga"));
    reg.set(RegRoot::LocalMachine, driverKey("0003"), "HardwareInformation.qwMemorySize", RegValue::ofQword(1 * GiB));
    reg.set(RegRoot::LocalMachine, driverKey("0004"), "DriverDesc", RegValue::ofString("Negada"));
    reg.set(RegRoot::LocalMachine, driverKey("0004"), "HardwareInformation.qwMemorySize", RegValue::ofQword(GiB));
    // The size is set first and then access is denied, so the missing entry is due to the refusal
    // and not to a lack of data.
    reg.deny(RegRoot::LocalMachine, driverKey("0004"), "Acesso negado.");
    // Driver subkeys have names of exactly four digits. This one and 00005 carry complete data and
    // must still be skipped.
    reg.set(RegRoot::LocalMachine, driverKey("Configuration"), "DriverDesc", RegValue::ofString("Config"));
    reg.set(RegRoot::LocalMachine, driverKey("Configuration"), "HardwareInformation.qwMemorySize", RegValue::ofQword(1));
    reg.set(RegRoot::LocalMachine, driverKey("00005"), "DriverDesc", RegValue::ofString("Cinco"));
    reg.set(RegRoot::LocalMachine, driverKey("00005"), "HardwareInformation.qwMemorySize", RegValue::ofQword(1));

    const std::map<std::string, u64> want = {{"nvidia placa exemplo 8 gb", 8 * GiB}, {"placa antiga", 1 * GiB}};
    EXPECT_EQ(displayAdaptersVRAM(reg), want);
}

TEST(WindowsGPUCollector, DiscreteCardWithMoreMemoryThanWmiTells) {
    FakePlatform p;
    loadWmi(p.wmi, "desktop.wmi");
    // Must equal the adapter's name in the WMI fixture, or the 8 GiB would not reach it.
    p.registry.set(RegRoot::LocalMachine, driverKey("0000"), "DriverDesc", RegValue::ofString("NVIDIA Placa Exemplo 8 GB"));
    p.registry.set(RegRoot::LocalMachine, driverKey("0000"), "HardwareInformation.qwMemorySize",
                   RegValue::ofQword(8 * GiB));
    Report r = collectGPU(p);

    EXPECT_EQ(r.GPU.Status, "");
    ASSERT_EQ(r.GPU.GPUs.size(), 1u) << "the remote display adapter is left out";
    const GPUInfo& g = r.GPU.GPUs[0];
    EXPECT_EQ(g.Model, "NVIDIA Placa Exemplo 8 GB");
    EXPECT_EQ(g.Vendor, "NVIDIA");
    EXPECT_EQ(g.PCIID, "10de:2484");
    EXPECT_EQ(g.BusID, "PCI\\VEN_10DE&DEV_2484&SUBSYS_12345678&REV_A1\\4&2D0A6D2F&0&0019");
    EXPECT_EQ(g.DriverVersion, "31.0.15.3623");
    EXPECT_EQ(g.Driver, "");
    EXPECT_EQ(g.VRAMBytes, 8 * GiB);
    EXPECT_EQ(g.VRAMNote, "");
    EXPECT_EQ(g.CurrentResolution, "2560x1440 @ 144 Hz");
    EXPECT_TRUE(g.Primary);
    // Source names the registry when the memory figure was taken from there. The run without
    // registry data below expects WMI alone.
    EXPECT_EQ(g.Source, "WMI Win32_VideoController + registro");

    // Without the registry entry the 32-bit WMI figure stands.
    FakePlatform bare;
    loadWmi(bare.wmi, "desktop.wmi");
    Report wmiOnly = collectGPU(bare);
    // This is 4 GiB less 1 MiB. AdapterRAM is a 32-bit field, so it cannot express the card's 8
    // GiB.
    EXPECT_EQ(wmiOnly.GPU.GPUs[0].VRAMBytes, 4293918720u);
    EXPECT_EQ(wmiOnly.GPU.GPUs[0].Source, "WMI Win32_VideoController");
}

TEST(WindowsGPUCollector, IntegratedAndBasicDriverAdapters) {
    FakePlatform notebook;
    loadWmi(notebook.wmi, "notebook.wmi");
    Report n = collectGPU(notebook);
    ASSERT_EQ(n.GPU.GPUs.size(), 1u);
    EXPECT_EQ(n.GPU.GPUs[0].Vendor, "Intel");
    // For an integrated adapter the size is reported as 0 and the note explains why.
    EXPECT_EQ(n.GPU.GPUs[0].VRAMBytes, 0u);
    EXPECT_EQ(n.GPU.GPUs[0].VRAMNote, kIntegrated);
    EXPECT_EQ(n.GPU.GPUs[0].CurrentResolution, "1920x1200 @ 60 Hz");

    FakePlatform vm;
    loadWmi(vm.wmi, "vm.wmi");
    Report v = collectGPU(vm);
    ASSERT_EQ(v.GPU.GPUs.size(), 1u);
    EXPECT_EQ(v.GPU.GPUs[0].Vendor, "VMware");
    EXPECT_EQ(v.GPU.GPUs[0].PCIID, "15ad:0405");
    EXPECT_EQ(v.GPU.GPUs[0].VRAMNote, kBasicDriver);
    EXPECT_EQ(v.GPU.GPUs[0].CurrentResolution, "1280x800") << "a refresh rate of 1 is no rate";
}

// Two of the four adapters survive. The Arc card keeps its 2 GiB although its vendor id is
// Intel's, which elsewhere can mean shared memory. The adapter without PCI ids takes its vendor
// from AdapterCompatibility, trimmed. The virtual and the remote display are dropped, the latter
// despite having PCI ids and a name in mixed case.
TEST(WindowsGPUCollector, VendorsSkipsAndPrimary) {
    FakePlatform p;
    // The raw string needs its own delimiter because the text contains a closing parenthesis
    // followed by a quote, which would end a plain one.
    loadWmiText(p.wmi, std::string("query root\\cimv2 ") + kQuery + R"wmi(
row
Name = "  Intel(R) Arc(TM) A750 Graphics  "
PNPDeviceID = "PCI\\VEN_8086&DEV_56A1&SUBSYS_1021&REV_08\\6&1"
AdapterRAM = 2147483648
row
Name = "Adaptador sem PCI"
AdapterCompatibility = " Fabricante Exemplo "
PNPDeviceID = "ROOT\\DISPLAY\\0000"
AdapterRAM = 0
CurrentHorizontalResolution = 1920
CurrentVerticalResolution = 1080
CurrentRefreshRate = 60
row
Name = "Virtual Display"
AdapterCompatibility = "(Standard display types)"
PNPDeviceID = "swd\\virtual\\1"
CurrentHorizontalResolution = 800
CurrentVerticalResolution = 600
row
Name = "Citrix REMOTE DISPLAY adapter"
PNPDeviceID = "PCI\\VEN_1234&DEV_1111"
CurrentHorizontalResolution = 800
CurrentVerticalResolution = 600
)wmi");
    Report r = collectGPU(p);
    ASSERT_EQ(r.GPU.GPUs.size(), 2u);
    EXPECT_EQ(r.GPU.GPUs[0].Model, "Intel(R) Arc(TM) A750 Graphics");
    EXPECT_EQ(r.GPU.GPUs[0].VRAMBytes, 2147483648u) << "Arc cards have their own memory";
    EXPECT_EQ(r.GPU.GPUs[0].VRAMNote, "");
    EXPECT_FALSE(r.GPU.GPUs[0].Primary);
    EXPECT_EQ(r.GPU.GPUs[1].Vendor, "Fabricante Exemplo");
    EXPECT_EQ(r.GPU.GPUs[1].PCIID, "");
    // The two dropped adapters also report a resolution, so they must be removed before the
    // screens are counted, or there would be three candidates and no primary.
    EXPECT_TRUE(r.GPU.GPUs[1].Primary) << "the one adapter driving a screen";
}

// An adapter is marked primary when it is the single one driving a screen. With two candidates or
// none, the choice would be a guess and neither is marked.
TEST(WindowsGPUCollector, NoSinglePrimaryAmongSeveralScreens) {
    for (bool bothDrive : {true, false}) {
        // A width of 0 is enough to count as driving no screen, even with the height still at
        // 1080.
        const char* resolution = bothDrive ? "1920" : "0";
        FakePlatform p;
        loadWmiText(p.wmi, std::string("query root\\cimv2 ") + kQuery + "\nrow\nName = \"A\"\n" +
                               "CurrentHorizontalResolution = " + resolution + "\nCurrentVerticalResolution = 1080\n" +
                               "row\nName = \"B\"\nCurrentHorizontalResolution = " + resolution +
                               "\nCurrentVerticalResolution = 1080\n");
        Report r = collectGPU(p);
        ASSERT_EQ(r.GPU.GPUs.size(), 2u);
        EXPECT_FALSE(r.GPU.GPUs[0].Primary) << bothDrive;
        EXPECT_FALSE(r.GPU.GPUs[1].Primary) << bothDrive;
    }
}

TEST(WindowsGPUCollector, NoAdapters) {
    FakePlatform p;
    // The query succeeds with no rows, which is a different case from a refused query.
    p.wmi.add(kWmiCimv2, kQuery, {});
    Report r = collectGPU(p);
    // Here the list stays null and Status carries the explanation, unlike the processor lists,
    // which are left empty but not null.
    EXPECT_TRUE(r.GPU.GPUs.isNull());
    EXPECT_EQ(r.GPU.Status, "nenhuma placa de vídeo encontrada");
}

}  // namespace
}  // namespace qv
