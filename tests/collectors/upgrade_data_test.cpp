/*
 * Checks what is collected for upgrade advice: expansion slots and SATA connectors from the SMBIOS
 * table, SATA ports from the SCSI map in the registry, and the chipset from names. Small builders
 * put together byte tables and registry maps, first for the single parsing functions and then for
 * the whole collector. The collector tests fill the firmware, WMI and registry fakes, set the
 * board's product name where it matters and run Collect once. They also settle how unreadable,
 * empty and absent sources differ in the report.
 */
#include "collectors/upgrade_data.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;
using Bytes = std::vector<std::uint8_t>;

// One SMBIOS structure: type, length, handle, the fields after the header,
// then its strings and the double zero.
Bytes structure(std::uint8_t type, const Bytes& fields, const std::vector<std::string>& strings = {}) {
    // The length byte covers the 4-byte header and the fields but not the strings: a slot with 13
    // field bytes has length 17. It is one byte, so at most 251 field bytes fit. The handle is the
    // same in every structure, so nothing here may depend on it.
    Bytes b{type, static_cast<std::uint8_t>(4 + fields.size()), 0x34, 0x12};
    b.insert(b.end(), fields.begin(), fields.end());
    for (const std::string& s : strings) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    // The strings end with an empty one. With strings, the last one's own zero and the one below
    // make the double zero; without any, both have to be added here.
    if (strings.empty()) b.push_back(0);
    b.push_back(0);
    return b;
}

// Type 9 as SMBIOS 2.6 lays it out (17 bytes): designation, type, width,
// usage, length, id, characteristics, segment, bus, device/function.
Bytes slot(const std::string& designation, std::uint8_t type, std::uint8_t width, std::uint8_t usage) {
    // The leading 1 refers to the first string. It stays 1 for an empty designation, where the
    // structure has no strings at all.
    return structure(9, {1, type, width, usage, 0x04, 0x01, 0x00, 0x0C, 0x01, 0x00, 0x00, 0x01, 0x00},
                     designation.empty() ? std::vector<std::string>{} : std::vector<std::string>{designation});
}

// Type 8: internal designator, internal type, external designator, external
// type, port type.
Bytes connector(const std::string& internal, std::uint8_t internalType, const std::string& external,
                std::uint8_t portType) {
    std::vector<std::string> strings;
    // Fields refer to strings by number, counted from 1; 0 means there is none.
    std::uint8_t internalRef = 0, externalRef = 0;
    if (!internal.empty()) {
        strings.push_back(internal);
        // The size after the push is the new string's number. So an external name alone gets 1,
        // and after an internal one it gets 2.
        internalRef = static_cast<std::uint8_t>(strings.size());
    }
    if (!external.empty()) {
        strings.push_back(external);
        externalRef = static_cast<std::uint8_t>(strings.size());
    }
    return structure(8, {internalRef, internalType, externalRef, 0x00, portType}, strings);
}

// Puts structures one after another as in a firmware table, with nothing between them: each one
// already ends in its double zero.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Type 127 marks the end of an SMBIOS table.
const Bytes kEnd = structure(127, {});

// A desktop board's table: BIOS and board structures, the rear and internal
// connectors, the slots, the end marker.
Bytes desktopTable() {
    // Ten connectors, of which three count, and seven slots, of which six can be read. Several
    // tests share this table and expect exact lists, so a new row here changes DesktopBoard,
    // InternalSATAPortsOnce and the collector's Desktop test.
    return join({
        structure(0, {1, 2, 0x00, 0xF0, 3, 0xFF}, {"American Megatrends Inc.", "3603", "03/05/2024"}),
        structure(2, {1, 2, 3, 4}, {"ASUSTeK COMPUTER INC.", "PRIME B450M-A", "Rev X.0x", "Default string"}),
        connector("SATA6G_1", 0x22, "", 0x20),
        connector("SATA6G_2", 0x22, "", 0x20),
        connector("SATA6G_1", 0x22, "", 0x20),      // listed twice
        connector("ESATA_1", 0x22, "", 0x20),       // for an outside cable
        connector("SATA_PWR1", 0x00, "", 0xFF),     // a power header
        connector("", 0x00, "SATA", 0x20),          // only an outside designator
        connector("J1", 0x00, "Rear SATA", 0x20),   // on the outside of the case
        connector("M2_1", 0x22, "", 0x20),          // an M.2 socket wired for SATA
        connector("USB3_12", 0x12, "", 0x10),       // not SATA
        connector("SATA3", 0x00, "", 0x00),         // SATA by its name alone
        slot("J6B2", 0xB6, 13, 4),
        slot("PCIEX1_1", 0xA5, 10, 3),
        slot("M2_2", 0xB3, 10, 3),
        slot("M.2 WIFI", 0xA6, 8, 4),
        slot("PCI1", 0x06, 8, 5),
        slot("RESERVED", 0x80, 0, 0),
        structure(9, {1, 0xB6, 13, 4, 0x04, 0x01, 0x00}, {"SHORT"}),  // 11 bytes: too short to read
        kEnd,
    });
}

// The kind shown to the user is put together from the slot's type, its width and its designation,
// so it can differ from the type beside it.
TEST(SmbiosSlots, DesktopBoard) {
    struct Want {
        const char *designation, *kind, *type, *width, *usage;
        bool available;
    };
    // PCIEX1_1 has a type without a lane count, so width code 10 makes it "PCIe x4" whatever its
    // name says. M2_2 is a PCIe 3.0 x2 type but M.2 by its designation, and its width is still x4.
    // Only usage 3, "livre", makes a slot available; 5 and 0 don't.
    const Want want[] = {
        {"J6B2", "PCIe x16", "PCI Express 3.0 x16", "x16", "ocupado", false},
        {"PCIEX1_1", "PCIe x4", "PCI Express", "x4", "livre", true},
        {"M2_2", "M.2 (SSD)", "PCI Express 3.0 x2", "x4", "livre", true},
        {"M.2 WIFI", "M.2 (Wi-Fi)", "PCI Express x1", "x1", "ocupado", false},
        {"PCI1", "PCI", "PCI", "x1", "indisponível", false},
        {"RESERVED", "outro", "tipo SMBIOS 0x80", "", "desconhecido", false},
    };
    const std::vector<SystemSlot> slots = smbiosSlots(desktopTable());
    // Has to stop the test on a mismatch, because the loop indexes want by the number of slots
    // found.
    ASSERT_EQ(slots.size(), std::size(want));
    for (size_t i = 0; i < slots.size(); ++i) {
        const SystemSlot& s = slots[i];
        EXPECT_EQ(s.Designation, want[i].designation);
        EXPECT_EQ(s.Kind, want[i].kind) << s.Designation;
        EXPECT_EQ(s.Type, want[i].type) << s.Designation;
        EXPECT_EQ(s.Width, want[i].width) << s.Designation;
        EXPECT_EQ(s.Usage, want[i].usage) << s.Designation;
        EXPECT_EQ(s.Available, want[i].available) << s.Designation;
    }
}

TEST(SmbiosSATAConnectors, InternalSATAPortsOnce) {
    // Names come in table order and a repeated one is listed once. SATA3 has no SATA port type and
    // gets in by its name.
    EXPECT_EQ(smbiosSATAConnectors(desktopTable()), (std::vector<std::string>{"SATA6G_1", "SATA6G_2", "SATA3"}));
}

// Length bytes that lie and strings without their end: a shorter list, never
// a read past the table.
TEST(SmbiosSlots, DamagedTables) {
    const Bytes good = slot("J6B1", 0xB6, 13, 3);
    Bytes lyingLength = good;
    // Claims 240 bytes, while this structure and the one after it have only 46 together.
    lyingLength[1] = 0xF0;
    Bytes unterminated = slot("PCIEX16", 0xB6, 13, 3);
    // Cuts off both closing zeros, so the data ends with the "6" of "PCIEX16".
    unterminated.resize(unterminated.size() - 2);  // no double zero after the last string
    Bytes refPastStrings = slot("X", 0xB6, 13, 3);
    // Byte 4 is the first field after the header, the designation's string number. It now asks for
    // string 9 where there is only one.
    refPastStrings[4] = 9;

    // Reading stops at the structure whose length can't be right. The good one behind it is not
    // looked for, since its start can't be known.
    EXPECT_EQ(smbiosSlots(join({good, lyingLength, good})).size(), 1u);
    const auto cut = smbiosSlots(join({good, unterminated}));
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].Designation, "PCIEX1") << "the last byte of the data is not read as text";
    // A string number that leads nowhere costs only the name; the slot stays in the list.
    const auto noName = smbiosSlots(refPastStrings);
    ASSERT_EQ(noName.size(), 1u);
    EXPECT_EQ(noName[0].Designation, "");
    EXPECT_TRUE(smbiosSlots({}).empty());
    // Three bytes are less than a header, so the length of 200 is never followed.
    EXPECT_TRUE(smbiosSATAConnectors({9, 200, 0}).empty());
}

// Gives the kind and the type text for a slot code alone, without the width and designation that
// smbiosSlots adds.
TEST(SlotType, Codes) {
    // The PCIe codes come in blocks: a first code without lanes, then x1, x2, x4, x8 and x16. The
    // 4.0 block starts at 0xB8, so 0xBB is x4 and 0xBD is x16. 0xB7 lies between two blocks and
    // gets no generation, and the 6.0 codes name no lanes. 0xC7 and 0x18 lie just past known
    // ranges and fall back to the code in hex.
    const std::tuple<std::uint8_t, const char*, const char*> cases[] = {
        {0x06, "PCI", "PCI"},
        {0x0F, "AGP", "AGP"},
        {0x12, "AGP", "AGP"},
        {0x13, "AGP", "AGP"},
        {0x14, "M.2 (Wi-Fi)", "M.2 Socket 1-DP (chave A)"},
        {0x15, "M.2 (Wi-Fi)", "M.2 Socket 1-SD (chave E)"},
        {0x16, "M.2 (SSD/WWAN)", "M.2 Socket 2 (chave B)"},
        {0x17, "M.2 (SSD)", "M.2 Socket 3 (chave M)"},
        {0x21, "Mini PCIe", "PCI Express Mini"},
        {0x23, "Mini PCIe", "PCI Express Mini"},
        {0x24, "U.2", "SFF-8639 (U.2)"},
        {0xA5, "PCIe", "PCI Express"},
        {0xA6, "PCIe x1", "PCI Express x1"},
        {0xA9, "PCIe x8", "PCI Express x8"},
        {0xAA, "PCIe x16", "PCI Express x16"},
        {0xAB, "PCIe", "PCI Express 2.0"},
        {0xB0, "PCIe x16", "PCI Express 2.0 x16"},
        {0xB1, "PCIe", "PCI Express 3.0"},
        {0xB6, "PCIe x16", "PCI Express 3.0 x16"},
        {0xB7, "PCIe", "PCI Express"},
        {0xB8, "PCIe", "PCI Express 4.0"},
        {0xBB, "PCIe x4", "PCI Express 4.0 x4"},
        {0xBD, "PCIe x16", "PCI Express 4.0 x16"},
        {0xBE, "PCIe", "PCI Express 5.0"},
        {0xC3, "PCIe x16", "PCI Express 5.0 x16"},
        {0xC4, "PCIe", "PCI Express 6.0"},
        {0xC6, "PCIe", "PCI Express 6.0"},
        {0xC7, "outro", "tipo SMBIOS 0xC7"},
        {0x80, "outro", "tipo SMBIOS 0x80"},
        {0x00, "outro", "tipo SMBIOS 0x00"},
        {0x11, "AGP", "AGP"},
        {0x18, "outro", "tipo SMBIOS 0x18"},
    };
    for (const auto& [code, kind, type] : cases) {
        // Printed as int, because a uint8_t would come out as a character.
        EXPECT_EQ(slotType(code), std::make_pair(std::string(kind), std::string(type))) << int(code);
    }
}

constexpr const char* kMap = "HARDWARE\\DEVICEMAP\\Scsi";

// Puts one device on a bus, as target 0 and unit 0. The bus argument is the path below the map,
// with the port key in front, such as "Scsi Port 0\Scsi Bus 1".
void addUnit(FakeRegistry& reg, const std::string& bus, const char* identifier, const char* type) {
    const std::string unit = std::string(kMap) + "\\" + bus + "\\Target Id 0\\Logical Unit Id 0";
    reg.set(RegRoot::LocalMachine, unit, "Identifier", RegValue::ofString(identifier));
    reg.set(RegRoot::LocalMachine, unit, "DeviceType", RegValue::ofString(type));
}

// The map of a desktop with six AHCI ports, a disk and a DVD writer, and an
// NVMe controller beside them.
void desktopMap(FakeRegistry& reg) {
    const std::string ahci = std::string(kMap) + "\\Scsi Port 0";
    // The driver name decides whether a port key is an AHCI controller; the one with stornvme
    // below adds no SATA ports.
    reg.set(RegRoot::LocalMachine, ahci, "Driver", RegValue::ofString("storahci"));
    for (const char* bus : {"Scsi Bus 0", "Scsi Bus 1", "Scsi Bus 2", "Scsi Bus 3", "Scsi Bus 4", "Scsi Bus 5"})
        reg.addKey(RegRoot::LocalMachine, ahci + "\\" + bus + "\\Initiator Id 255");
    // The spaces at the end, and the double space in the next name, are there on purpose: the
    // reader has to trim the one and close up the other.
    addUnit(reg, "Scsi Port 0\\Scsi Bus 1", "Samsung SSD 870 EVO 1TB    ", "DiskPeripheral");
    addUnit(reg, "Scsi Port 0\\Scsi Bus 3", "HL-DT-ST  DVDRAM GH24NSD1", "CdRomPeripheral");
    const std::string nvme = std::string(kMap) + "\\Scsi Port 1";
    reg.set(RegRoot::LocalMachine, nvme, "Driver", RegValue::ofString("stornvme"));
    addUnit(reg, "Scsi Port 1\\Scsi Bus 0", "NVMe WDC WDS500G2B0C", "DiskPeripheral");
}

// Six buses are six ports, whether or not something is plugged in. The initiator key under each
// bus is the controller itself and doesn't make a port used.
TEST(WindowsSATAPorts, DesktopMap) {
    FakeRegistry reg;
    desktopMap(reg);
    const std::vector<SATAPort> ports = windowsSATAPorts(reg);
    ASSERT_EQ(ports.size(), 6u);
    for (size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].Port, "Porta " + std::to_string(i + 1));
        // The shown number counts from 1 and the channel from 0. The port key is named because the
        // map has a second one, even though that belongs to the NVMe controller.
        EXPECT_EQ(ports[i].ID, "Scsi Port 0, canal " + std::to_string(i));
        EXPECT_EQ(ports[i].Used, i == 1 || i == 3) << i;
        // The map has no link speed, so the field stays empty.
        EXPECT_EQ(ports[i].Speed, "");
    }
    EXPECT_EQ(ports[1].Device, "Samsung SSD 870 EVO 1TB");
    // A CdRomPeripheral gets the note that it is an optical drive.
    EXPECT_EQ(ports[3].Device, "HL-DT-ST DVDRAM GH24NSD1 (leitor óptico)");
    EXPECT_EQ(ports[0].Device, "");
}

// The buses are added out of order and must come out by number: 0, 2, 10. Sorted as text, 10 would
// come before 2. The initiator key beside them is no bus and adds no port.
TEST(WindowsSATAPorts, KeyOrderOneControllerAndUnreadableKeys) {
    FakeRegistry reg;
    const std::string port = std::string(kMap) + "\\Scsi Port 3";
    reg.set(RegRoot::LocalMachine, port, "Driver", RegValue::ofString("AMD_SATA"));
    for (const char* bus : {"Scsi Bus 10", "Scsi Bus 2", "Initiator Id 255", "Scsi Bus 0"})
        reg.addKey(RegRoot::LocalMachine, port + "\\" + bus);
    // A device whose unit cannot be read, and one whose target cannot.
    reg.addKey(RegRoot::LocalMachine, port + "\\Scsi Bus 2\\Target Id 0\\Logical Unit Id 0");
    // Bus 2 has a target that opens and a unit that doesn't, which is enough to call the port
    // used. On bus 10 the target itself is refused, so nothing shows that a device is there.
    reg.deny(RegRoot::LocalMachine, port + "\\Scsi Bus 2\\Target Id 0\\Logical Unit Id 0", "Acesso negado.");
    reg.addKey(RegRoot::LocalMachine, port + "\\Scsi Bus 10\\Target Id 0");
    reg.deny(RegRoot::LocalMachine, port + "\\Scsi Bus 10\\Target Id 0", "Acesso negado.");

    const std::vector<SATAPort> ports = windowsSATAPorts(reg);
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].ID, "canal 0") << "one port driver: the channel alone";
    EXPECT_EQ(ports[1].ID, "canal 2");
    EXPECT_EQ(ports[2].ID, "canal 10");
    EXPECT_FALSE(ports[0].Used);
    EXPECT_TRUE(ports[1].Used) << "a target without a readable unit is a device without a name";
    EXPECT_EQ(ports[1].Device, "");
    EXPECT_FALSE(ports[2].Used) << "no target that opens";

    // A refused map and a missing one both give an empty list.
    FakeRegistry denied;
    denied.deny(RegRoot::LocalMachine, kMap, "Acesso negado.");
    EXPECT_TRUE(windowsSATAPorts(denied).empty());
    FakeRegistry none;
    EXPECT_TRUE(windowsSATAPorts(none).empty());
}

// A damaged map: 10,000 bus keys under one controller.
TEST(WindowsSATAPorts, HugeMapStaysBounded) {
    FakeRegistry reg;
    const std::string port = std::string(kMap) + "\\Scsi Port 0";
    reg.set(RegRoot::LocalMachine, port, "Driver", RegValue::ofString("storahci"));
    // The limit has to apply after sorting by number. In text order, "Scsi Bus 10", "Scsi Bus 100"
    // and "Scsi Bus 1000" would be among the first 32 and channel 31 would not be the last.
    for (int i = 9999; i >= 0; --i) reg.addKey(RegRoot::LocalMachine, port + "\\Scsi Bus " + std::to_string(i));
    const std::vector<SATAPort> ports = windowsSATAPorts(reg);
    ASSERT_EQ(ports.size(), 32u) << "an AHCI controller has at most 32 ports";
    EXPECT_EQ(ports.front().ID, "canal 0");
    EXPECT_EQ(ports.back().ID, "canal 31");
}

// Anything but plain digits in the last word gives 0, and so does a number too large for 64 bits.
// A result of 0 can therefore be a real index or no index.
TEST(KeyIndex, LastWordAsNumber) {
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"Scsi Port 2", 2}, {"Scsi Bus 10", 10}, {"Target Id 0", 0}, {"7", 7},
        {"Scsi Port", 0},   {"Scsi Port x1", 0}, {"Scsi Port -1", 0}, {"Scsi Port ", 0},
        {"", 0},            {"Scsi Port 99999999999999999999999", 0},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(keyIndex(name), want) << name;
}

// Looks for known chipset names, in any case, as part of a longer text. A following letter is
// allowed, a following digit or a letter in front is not.
TEST(DetectChipset, NamesInBoardAndDeviceTexts) {
    // "B450M" contains B450, but "B4500" and "AB450" don't. The "E" is kept only where it belongs
    // to a known name: X670E stays whole, B550E gives B550. In "B650E1" a digit follows the "E",
    // which leaves B650. Q9999 has the right shape but is not known, so the search goes on to
    // W480.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"PRIME B450M-A"}, "B450"},
        {{"TUF GAMING X670E-PLUS"}, "X670E"},
        {{"B550E"}, "B550"},
        {{"ROG STRIX z790-e GAMING WIFI"}, "Z790"},
        {{"MAG B650 TOMAHAWK"}, "B650"},
        {{"B650E1"}, "B650"},
        {{"H3100", "AB450", "B4500"}, ""},
        {{"Q9999 W480"}, "W480"},
        {{"", "Intel(R) 300 Series Chipset Family LPC Controller (B360) - A308"}, "B360"},
        {{"SMBus", "AMD X370 Chipset"}, "X370"},
        {{"OptiPlex 7010"}, ""},
        {{}, ""},
    };
    for (const auto& [texts, want] : cases) EXPECT_EQ(detectChipset(texts), want) << (texts.empty() ? "" : texts.back());

    // Very long names cost their length only, with no recursion.
    std::string longName(2'000'000, 'B');
    longName += " B760M";
    EXPECT_EQ(detectChipset({longName}), "B760");
    std::string digits(2'000'000, '4');
    EXPECT_EQ(detectChipset({"Z" + digits, std::string(1'000'000, ' ') + "h610"}), "H610");
}

// Only Name is set, since the controller and device queries select nothing else.
WmiRow named(const char* name) {
    WmiRow row;
    row.set("Name", WmiValue::ofText(name));
    return row;
}

// Must stay equal to the text the collector sends. NothingReadable gets its chipset through this
// query, and Desktop checks that it was not asked, which would hold for any text that differs.
constexpr const char* kPnPQuery =
    "SELECT Name FROM Win32_PnPEntity WHERE Name LIKE '%LPC%' OR Name LIKE '%eSPI%' OR Name LIKE '%Chipset%' OR "
    "Name LIKE '%SMBus%'";

TEST(WindowsUpgradeDataCollector, Desktop) {
    FakePlatform p;
    p.firmware.smbios = desktopTable();
    // Only the AHCI controller is listed as SATA; the plain PCI IDE one is left out.
    p.wmi.add(kWmiCimv2, "SELECT Name FROM Win32_IDEController",
              {named("Standard SATA AHCI Controller"), named("Standard Dual Channel PCI IDE Controller")});
    // The two NVMe rows have the same name and must count as two controllers. The RST one is a
    // SATA controller in RAID mode and gets a suffix that says so. Storage Spaces is software and
    // counts as neither.
    p.wmi.add(kWmiCimv2, "SELECT Name FROM Win32_SCSIController",
              {named("Standard NVM Express Controller"), named("Standard NVM Express Controller"),
               named("Intel(R) Chipset SATA/PCIe RST Premium Controller"), named("Microsoft Storage Spaces")});
    desktopMap(p.registry);
    Report r = freshReport();
    // The collector reads the board name from the report, so it has to be there before the call.
    // In the collector list "placa-mae" runs before "upgrade-dados" for the same reason.
    r.Board.Product = "PRIME B450M-A";
    ASSERT_FALSE(WindowsUpgradeDataCollector(p.wmi, p.registry, p.firmware).Collect(noDeadline(), r));

    const UpgradesSection& u = r.Upgrades;
    EXPECT_EQ(u.Slots.size(), 6u);
    EXPECT_EQ(u.SlotsStatus, "");
    EXPECT_EQ(u.SlotsSource, "SMBIOS tipo 9 (GetSystemFirmwareTable)");
    EXPECT_EQ(u.SATAConnectors.items(), (std::vector<std::string>{"SATA6G_1", "SATA6G_2", "SATA3"}));
    EXPECT_TRUE(u.SATAController);
    EXPECT_EQ(u.SATAControllers.items(),
              (std::vector<std::string>{"Standard SATA AHCI Controller",
                                        "Intel(R) Chipset SATA/PCIe RST Premium Controller (RAID/RST)"}));
    EXPECT_EQ(u.NVMeControllers, 2);
    EXPECT_TRUE(u.RAIDMode);
    EXPECT_EQ(u.SATAPortsTotal, 6);
    // The SSD on bus 1 and the DVD writer on bus 3.
    EXPECT_EQ(u.SATAPortsUsed, 2);
    EXPECT_EQ(u.SATAPorts.size(), 6u);
    EXPECT_EQ(u.SATAPortsSource, "registro HARDWARE\\DEVICEMAP\\Scsi (portas da controladora AHCI)");
    EXPECT_EQ(r.Board.Chipset, "B450");
    EXPECT_EQ(r.Board.ChipsetSource, "nome da placa-mãe");
    // The device query is only a fallback for a board name without a chipset in it.
    for (const auto& [ns, wql] : p.wmi.asked()) EXPECT_NE(wql, kPnPQuery) << "the board name was enough";
}

// The firmware table cannot be read, WMI refuses the controller classes and
// the SCSI map lists no AHCI port: defaults stay, the status says why.
TEST(WindowsUpgradeDataCollector, NothingReadable) {
    FakePlatform p;
    p.firmware.smbios = Error("GetSystemFirmwareTable: Acesso negado.");
    p.wmi.fail(kWmiCimv2, "SELECT Name FROM Win32_IDEController", "0x80041003");
    p.wmi.fail(kWmiCimv2, "SELECT Name FROM Win32_SCSIController", "0x80041003");
    // The first name has no chipset in it, so the search must go on to the second one.
    p.wmi.add(kWmiCimv2, kPnPQuery,
              {named("Intel(R) SMBus - A323"), named("Intel(R) B360 Chipset LPC/eSPI Controller - A308")});
    // An NVMe port alone: the map can be read but holds no AHCI controller.
    p.registry.set(RegRoot::LocalMachine, std::string(kMap) + "\\Scsi Port 0", "Driver",
                   RegValue::ofString("stornvme"));
    Report r = freshReport();
    // Has no chipset in its name, which sends the collector to the device query.
    r.Board.Product = "OptiPlex 3060";
    // Still no error: each source that fails leaves its own part at the defaults.
    ASSERT_FALSE(WindowsUpgradeDataCollector(p.wmi, p.registry, p.firmware).Collect(noDeadline(), r));

    const UpgradesSection& u = r.Upgrades;
    EXPECT_EQ(u.SlotsStatus, "tabela SMBIOS indisponível: GetSystemFirmwareTable: Acesso negado.");
    // Here the list is empty but not null. A table that was read and has no slots gives a null
    // list, as TableWithoutSlots shows.
    EXPECT_FALSE(u.Slots.isNull());
    EXPECT_TRUE(u.Slots.empty());
    EXPECT_FALSE(u.SATAConnectors.isNull());
    EXPECT_EQ(u.SlotsSource, "");
    EXPECT_FALSE(u.SATAController);
    EXPECT_EQ(u.NVMeControllers, 0);
    // -1 means unknown. A 0 would say that the machine has no SATA ports.
    EXPECT_EQ(u.SATAPortsTotal, -1);
    EXPECT_EQ(u.SATAPortsUsed, -1);
    EXPECT_EQ(u.SATAPortsSource, "");
    EXPECT_EQ(r.Board.Chipset, "B360");
    EXPECT_EQ(r.Board.ChipsetSource, "dispositivo do chipset (LPC/SMBus)");
}

// A table like the one Wine makes up: BIOS, system, chassis and board, no
// slots and no connectors.
TEST(WindowsUpgradeDataCollector, TableWithoutSlots) {
    FakePlatform p;
    // The BIOS structure refers to a second string that isn't there, and the system and board
    // structures have no strings at all. None of this may upset the reading.
    p.firmware.smbios = join({structure(0, {1, 2, 0, 0xF0}, {"The Wine Project"}), structure(1, {0, 0, 0, 0}),
                              structure(3, {0, 1, 0, 0, 0}), structure(2, {0, 0, 0, 0}), kEnd});
    // Answered with no rows, not refused: the count of NVMe controllers is 0 in both cases.
    p.wmi.add(kWmiCimv2, "SELECT Name FROM Win32_IDEController", {});
    p.wmi.add(kWmiCimv2, "SELECT Name FROM Win32_SCSIController", {});
    p.wmi.add(kWmiCimv2, kPnPQuery, {named("Wine PnP Device")});
    // The map exists but has no port below it, which leaves the totals unknown just as a missing
    // AHCI port does.
    p.registry.addKey(RegRoot::LocalMachine, kMap);
    Report r = freshReport();
    ASSERT_FALSE(WindowsUpgradeDataCollector(p.wmi, p.registry, p.firmware).Collect(noDeadline(), r));
    // The table was read to its end without finding a slot or connector, so the lists stay null
    // and the status explains why.
    EXPECT_TRUE(r.Upgrades.Slots.isNull());
    EXPECT_TRUE(r.Upgrades.SATAConnectors.isNull());
    EXPECT_EQ(r.Upgrades.SlotsStatus, "o firmware não lista os slots de expansão (comum em notebooks e mini PCs)");
    EXPECT_EQ(r.Upgrades.NVMeControllers, 0);
    EXPECT_EQ(r.Upgrades.SATAPortsTotal, -1);
    // No board name was set and the only device names no chipset, so the source stays empty along
    // with the name.
    EXPECT_EQ(r.Board.Chipset, "");
    EXPECT_EQ(r.Board.ChipsetSource, "");
}

}  // namespace
}  // namespace qv
