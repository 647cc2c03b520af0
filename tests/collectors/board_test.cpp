/*
 * Covers the chassis and firmware-mode lookups, the board collector and the TPM collector, all fed
 * by a FakePlatform that supplies WMI answers, registry values and firmware replies. Each test
 * sets up the platform first, runs the code once per report and then compares the fields under
 * r.Board, where the TPM data has its own nested record and source. Much of the checking is about
 * partial data: which missing answers are tolerated, which leave a field blank and which turn into
 * an error or a status text.
 */
#include "collectors/board.h"
#include "collectors/tpm.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;

constexpr const char* kControl = "SYSTEM\\CurrentControlSet\\Control";
constexpr const char* kSecureBoot = "SYSTEM\\CurrentControlSet\\Control\\SecureBoot\\State";
// Used both to register a refusal and to build inline recordings, so the TPM tests share one copy
// of the query.
constexpr const char* kTpmQuery =
    "SELECT ManufacturerIdTxt, ManufacturerVersion, SpecVersion, IsEnabled_InitialValue, IsActivated_InitialValue "
    "FROM Win32_Tpm";

TEST(ChassisTypeName, NamesTheSmbiosCodes) {
    struct Case { std::int64_t code; const char* want; };
    // Codes with no name, including 0, a negative one and 37 just past the last named code, give
    // an empty string instead of an error.
    const Case cases[] = {{1, "Outro"},    {3, "Desktop"}, {10, "Notebook"},       {13, "All-in-One"},
                          {17, "Servidor"}, {31, "Conversível (2 em 1)"},          {35, "Mini PC"},
                          {36, "Stick PC"}, {0, ""},       {37, ""},               {99, ""}, {-1, ""}};
    for (const Case& c : cases) EXPECT_EQ(chassisTypeName(c.code), c.want) << c.code;
}

TEST(FirmwareMode, DecidesFromTheFunctionOrTheRegistry) {
    // An empty optional means the value is absent from the registry, which is a different case
    // from a stored 0. A functionType of 0 means the firmware function gave no answer.
    struct Case {
        const char* name;
        u32 functionType;
        std::optional<u32> peType;        // PEFirmwareType in the registry
        bool stateKey;                    // SecureBoot\State exists
        std::optional<u32> secureBoot;    // UEFISecureBootEnabled
        const char* uefi;
        const char* secure;
    };
    // The function's answer comes first: in the legacy case it says 1 and wins over the registry's
    // 2. Only when it gives 0 does PEFirmwareType decide, with the same meaning for 1 and 2.
    // Secure Boot is looked at only under UEFI, and just the value 1 counts as on, so 7 reads as
    // off. An unknown mode makes Secure Boot unknown even when its value is 1.
    const Case cases[] = {
        {"UEFI, Secure Boot on", 2, {}, true, 1, "UEFI", "ativado"},
        {"UEFI, Secure Boot off", 2, {}, true, 0, "UEFI", "desativado"},
        {"UEFI, odd value", 2, {}, true, 7, "UEFI", "desativado"},
        {"UEFI, no state key", 2, {}, false, {}, "UEFI", "desativado ou não suportado pelo firmware"},
        {"UEFI, state key without value", 2, {}, true, {}, "UEFI", "desconhecido"},
        {"legacy BIOS", 1, 2, true, 1, "BIOS legado (CSM)", "não se aplica (BIOS legado)"},
        {"function missing, registry says UEFI", 0, 2, true, 1, "UEFI", "ativado"},
        {"function missing, registry says BIOS", 0, 1, false, {}, "BIOS legado (CSM)", "não se aplica (BIOS legado)"},
        {"nothing known", 0, {}, false, {}, "", "desconhecido"},
        {"type 3", 3, {}, true, 1, "", "desconhecido"},
    };
    for (const Case& c : cases) {
        // A new platform for each case keeps registry values from leaking into the next one.
        FakePlatform p;
        p.firmware.type = c.functionType;
        if (c.peType) p.registry.set(RegRoot::LocalMachine, kControl, "PEFirmwareType", RegValue::ofDword(*c.peType));
        // Creating the key without a value separates two answers: a missing key reads as off or
        // unsupported, an existing key without the value as unknown.
        if (c.stateKey) p.registry.addKey(RegRoot::LocalMachine, kSecureBoot);
        if (c.secureBoot)
            p.registry.set(RegRoot::LocalMachine, kSecureBoot, "UEFISecureBootEnabled", RegValue::ofDword(*c.secureBoot));
        auto [uefi, secure] = firmwareMode(p.firmware, p.registry);
        EXPECT_EQ(uefi, c.uefi) << c.name;
        EXPECT_EQ(secure, c.secure) << c.name;
    }
}

TEST(WindowsBoardCollector, Desktop) {
    FakePlatform p;
    loadWmi(p.wmi, "desktop.wmi");
    p.firmware.type = 2;
    p.registry.set(RegRoot::LocalMachine, kSecureBoot, "UEFISecureBootEnabled", RegValue::ofDword(1));
    Report r = freshReport();

    EXPECT_FALSE(WindowsBoardCollector(p.wmi, p.registry, p.firmware).Collect(noDeadline(), r));

    const BoardInfo& b = r.Board;
    EXPECT_EQ(b.Manufacturer, "Placas Exemplo Ltda.");
    EXPECT_EQ(b.Product, "X450 PRO");
    EXPECT_EQ(b.Version, "1.0");
    EXPECT_EQ(b.Serial, "");
    EXPECT_EQ(b.SystemVendor, "Placas Exemplo Ltda.");
    EXPECT_EQ(b.SystemProduct, "Torre X450");
    EXPECT_EQ(b.SystemSerial, "");
    EXPECT_EQ(b.SystemUUID, "03D502E0-045E-0577-E806-160700080009");
    EXPECT_EQ(b.BIOSVendor, "Firmware Exemplo Inc.");
    EXPECT_EQ(b.BIOSVersion, "3.J0");
    EXPECT_EQ(b.BIOSDate, "23/11/2021");
    EXPECT_EQ(b.ChassisType, "Desktop");
    EXPECT_EQ(b.UEFI, "UEFI");
    EXPECT_EQ(b.SecureBoot, "ativado");
    EXPECT_EQ(b.Status, "");
    EXPECT_EQ(b.Source, "WMI (Win32_BaseBoard, Win32_ComputerSystemProduct, Win32_BIOS) + registro");
}

TEST(WindowsBoardCollector, NotebookWithPlaceholderBoard) {
    FakePlatform p;
    loadWmi(p.wmi, "notebook.wmi");
    // The firmware function is not set up here, so this registry value alone makes the mode UEFI.
    // The SecureBoot key is absent, which explains the wording expected below.
    p.registry.set(RegRoot::LocalMachine, kControl, "PEFirmwareType", RegValue::ofDword(2));
    Report r = freshReport();

    EXPECT_FALSE(WindowsBoardCollector(p.wmi, p.registry, p.firmware).Collect(noDeadline(), r));

    const BoardInfo& b = r.Board;
    EXPECT_EQ(b.Manufacturer, "");
    EXPECT_EQ(b.Product, "");
    EXPECT_EQ(b.SystemProduct, "Ultrafino 14");
    EXPECT_EQ(b.SystemVersion, "");
    EXPECT_EQ(b.SystemSerial, "");
    EXPECT_EQ(b.BIOSDate, "15/05/2023");
    EXPECT_EQ(b.ChassisType, "Notebook") << "only the first chassis code counts";
    EXPECT_EQ(b.UEFI, "UEFI");
    EXPECT_EQ(b.SecureBoot, "desativado ou não suportado pelo firmware");
    // Blank board names are no failure: the system and BIOS data are enough to keep the status
    // empty.
    EXPECT_EQ(b.Status, "");
    EXPECT_EQ(b.Source, "WMI (Win32_BaseBoard, Win32_ComputerSystemProduct, Win32_BIOS) + registro");
}

TEST(WindowsBoardCollector, VirtualMachineShortDateAndNoChassisCodes) {
    FakePlatform p;
    loadWmi(p.wmi, "vm.wmi");
    Report r = freshReport();
    // A preset value shows that the collector leaves the field untouched, which a fresh report
    // could not tell apart from clearing it.
    r.Board.ChassisType = "antes";

    EXPECT_FALSE(WindowsBoardCollector(p.wmi, p.registry, p.firmware).Collect(noDeadline(), r));

    EXPECT_EQ(r.Board.BIOSVersion, "6.00");
    // WMI dates begin with yyyymmdd, eight digits that end up as dd/mm/yyyy, so seven characters
    // give a blank date instead of a broken one.
    EXPECT_EQ(r.Board.BIOSDate, "") << "a release date of 7 characters";
    EXPECT_EQ(r.Board.ChassisType, "antes") << "an empty chassis list changes nothing";
    EXPECT_EQ(r.Board.Version, "");
    // Neither the firmware function nor the registry was set up, so the mode stays blank and
    // Secure Boot unknown.
    EXPECT_EQ(r.Board.UEFI, "");
    EXPECT_EQ(r.Board.SecureBoot, "desconhecido");
}

TEST(WindowsBoardCollector, StatusWhenNothingIsKnown) {
    const char* queries[] = {
        "SELECT Vendor, Name, Version, IdentifyingNumber, UUID FROM Win32_ComputerSystemProduct",
        "SELECT Manufacturer, SMBIOSBIOSVersion, ReleaseDate FROM Win32_BIOS",
        "SELECT ChassisTypes FROM Win32_SystemEnclosure",
    };
    // Kept apart from the other three queries because its answer changes between the runs below,
    // while theirs start out failing.
    const char* board = "SELECT Manufacturer, Product, Version, SerialNumber FROM Win32_BaseBoard";
    FakePlatform p;
    for (const char* q : queries) p.wmi.fail(kWmiCimv2, q, "0x80041010");
    p.wmi.fail(kWmiCimv2, board, "0x80041010");
    Report r = freshReport();
    // All four queries fail, but only the board's failure is returned. The status is written as
    // well, so the report explains itself even when the error is ignored.
    EXPECT_EQ(WindowsBoardCollector(p.wmi, p.registry, p.firmware).Collect(noDeadline(), r).message(),
              "Win32_BaseBoard: 0x80041010");
    EXPECT_EQ(r.Board.Status, "não disponível: WMI não retornou dados de placa-mãe/BIOS");
    EXPECT_EQ(r.Board.Source, "");

    // The board query answering with nothing is no error.
    p.wmi.add(kWmiCimv2, board, {});
    // Every run gets its own report, otherwise a status left by the previous one could pass for a
    // new result.
    Report empty = freshReport();
    EXPECT_FALSE(WindowsBoardCollector(p.wmi, p.registry, p.firmware).Collect(noDeadline(), empty));
    EXPECT_EQ(empty.Board.Status, "não disponível: WMI não retornou dados de placa-mãe/BIOS");

    // A refused board query is forgiven once the BIOS answered.
    p.wmi.fail(kWmiCimv2, board, "0x80041010");
    // Replaces the BIOS failure registered in the loop. A single BIOS field is enough to drop both
    // the error and the status, although the system and chassis queries are still failing.
    loadWmiText(p.wmi, "query root\\cimv2 SELECT Manufacturer, SMBIOSBIOSVersion, ReleaseDate FROM Win32_BIOS\n"
                       "row\nSMBIOSBIOSVersion = \"F.21\"\n");
    Report partial = freshReport();
    EXPECT_FALSE(WindowsBoardCollector(p.wmi, p.registry, p.firmware).Collect(noDeadline(), partial));
    EXPECT_EQ(partial.Board.Status, "");
    EXPECT_EQ(partial.Board.BIOSVersion, "F.21");
}

// The version only matters when the result is 0, so failing answers can leave it out.
TpmAnswer tpmAnswer(bool available, u32 result, u32 version = 0) {
    TpmAnswer a;
    a.available = available;
    a.result = result;
    a.info.TPMVersion = version;
    return a;
}

TEST(WindowsTPMCollector, DecidesOrExplains) {
    struct Case {
        const char* name;
        TpmAnswer answer;
        bool checked;
        const char* version;
        const char* detail;
        const char* source;
        bool asksWmi;
    };
    // Checked means the question was settled, not that a TPM exists: "no TPM" and the unrecognised
    // version 3 are both checked with a blank version. When it is not settled, the detail says
    // why. The source names the TBS call whenever it could be made, even if it answered with an
    // error.
    const Case cases[] = {
        {"no tbs.dll", tpmAnswer(false, 0), false, "", "serviço TBS indisponível", "", false},
        {"no TPM", tpmAnswer(true, kTbsTpmNotFound), true, "", "", "Tbsi_GetDeviceInfo (tbs.dll)", false},
        {"TBS error", tpmAnswer(true, 0x80284001), false, "", "o serviço TBS respondeu com erro",
         "Tbsi_GetDeviceInfo (tbs.dll)", false},
        {"unknown version", tpmAnswer(true, 0, 3), true, "", "", "Tbsi_GetDeviceInfo (tbs.dll)", false},
        {"TPM 1.2, WMI refused", tpmAnswer(true, 0, 1), true, "1.2", "", "Tbsi_GetDeviceInfo (tbs.dll)", true},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        p.firmware.tpm = c.answer;
        // The refusal is registered in every case but matters only to the last, where it costs the
        // maker's name and the WMI source without becoming an error.
        p.wmi.fail(kWmiTpm, kTpmQuery, "0x8004100E");
        Report r = freshReport();
        EXPECT_FALSE(WindowsTPMCollector(p.wmi, p.firmware).Collect(noDeadline(), r)) << c.name;
        const TPMInfo& t = r.Board.TPM;
        EXPECT_EQ(t.Checked, c.checked) << c.name;
        EXPECT_EQ(t.Version, c.version) << c.name;
        EXPECT_EQ(t.Detail, c.detail) << c.name;
        EXPECT_EQ(t.Source, c.source) << c.name;
        EXPECT_EQ(t.Manufacturer, "") << c.name;
        // WMI is asked only once a known version is established, so the other cases must not send
        // a query.
        EXPECT_EQ(p.wmi.asked().size(), c.asksWmi ? 1u : 0u) << c.name;
    }
}

TEST(WindowsTPMCollector, NamesTheMakerFromWmi) {
    FakePlatform p;
    p.firmware.tpm = tpmAnswer(true, 0, 2);
    loadWmiText(p.wmi, std::string("query root\\CIMV2\\Security\\MicrosoftTpm ") + kTpmQuery +
                           "\nrow\nManufacturerIdTxt = \"INTC\"\nManufacturerVersion = \"403.1.0.0\"\n");
    Report r = freshReport();
    EXPECT_FALSE(WindowsTPMCollector(p.wmi, p.firmware).Collect(noDeadline(), r));
    EXPECT_EQ(r.Board.TPM.Version, "2.0");
    EXPECT_TRUE(r.Board.TPM.Checked);
    // The maker text is the id and the firmware version joined by a space.
    EXPECT_EQ(r.Board.TPM.Manufacturer, "INTC 403.1.0.0");
    EXPECT_EQ(r.Board.TPM.Source, "Tbsi_GetDeviceInfo (tbs.dll) + WMI (Win32_Tpm)");

    FakePlatform desktop;
    desktop.firmware.tpm = tpmAnswer(true, 0, 2);
    loadWmi(desktop.wmi, "desktop.wmi");
    Report d = freshReport();
    WindowsTPMCollector(desktop.wmi, desktop.firmware).Collect(noDeadline(), d);
    EXPECT_EQ(d.Board.TPM.Manufacturer, "AMD 3.87.0.5") << "both parts trimmed";

    // A row without a maker still names WMI as a source.
    FakePlatform blank;
    blank.firmware.tpm = tpmAnswer(true, 0, 2);
    loadWmiText(blank.wmi, std::string("query root\\CIMV2\\Security\\MicrosoftTpm ") + kTpmQuery +
                               "\nrow\nManufacturerIdTxt = \"  \"\nManufacturerVersion = \"1.0\"\n");
    Report b = freshReport();
    WindowsTPMCollector(blank.wmi, blank.firmware).Collect(noDeadline(), b);
    // Without an id the version is not shown on its own, so "1.0" is dropped. The source depends
    // on a row having arrived, not on what it held.
    EXPECT_EQ(b.Board.TPM.Manufacturer, "");
    EXPECT_EQ(b.Board.TPM.Source, "Tbsi_GetDeviceInfo (tbs.dll) + WMI (Win32_Tpm)");
}

}  // namespace
}  // namespace qv
