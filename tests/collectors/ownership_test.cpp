/*
 * Tests how the ownership collector turns registry, SMBIOS, WMI, join and volume sources into
 * facts that are Present, Absent or Unknown, each with a text naming its source. The byte builders
 * assemble a small SMBIOS table, and cleanMachine loads a FakePlatform with answers that show no
 * tie to an owner. A test then overrides some of those answers, runs collect, and checks the
 * returned section. The overrides must come after cleanMachine, which would otherwise overwrite
 * several of them. Two further tests call the helper functions bitLockerProtection and cleanMark
 * directly, and the last one makes the sources fail together.
 */
#include "collectors/ownership.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "platform/platform.h"
#include "platform/windows_facts.h"
#include "support/fake_platform.h"
#include "support/level_print.h"

namespace qv {
namespace {

using namespace qv::testing;
using Bytes = std::vector<std::uint8_t>;

constexpr RegRoot HKLM = RegRoot::LocalMachine;
constexpr const char* kAutopilot = "SOFTWARE\\Microsoft\\Provisioning\\Diagnostics\\AutoPilot";
constexpr const char* kEnrollments = "SOFTWARE\\Microsoft\\Enrollments";
constexpr const char* kPasswords = "SELECT AdminPasswordStatus, PowerOnPasswordStatus FROM Win32_ComputerSystem";
constexpr const char* kAssetTag = "SELECT SMBIOSAssetTag FROM Win32_SystemEnclosure";
constexpr const char* kEncryptionNs = "root\\CIMV2\\Security\\MicrosoftVolumeEncryption";
constexpr const char* kEncryption = "SELECT DriveLetter, ProtectionStatus FROM Win32_EncryptableVolume";
// This text is passed to deny and expected back word for word at the end of the source texts,
// after a colon, so the tests prove that the system's own message reaches the report.
const char* const kDenied = "Acesso negado.";

// Lays out one SMBIOS structure: type, length, a two-byte handle, the fields, then the strings.
// The length byte covers the four header bytes and the fields but not the strings, so one field
// byte gives 5. The sum is cut to a byte, so fields must stay at 251 bytes or fewer.
Bytes structure(std::uint8_t type, const Bytes& fields, const std::vector<std::string>& strings = {}) {
    Bytes b{type, static_cast<std::uint8_t>(4 + fields.size()), 0x00, 0x10};
    b.insert(b.end(), fields.begin(), fields.end());
    for (const std::string& s : strings) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    // A structure ends with two zero bytes. With strings, the last string's terminator is the
    // first of them; without strings it has to be added here, or a parser would run on into the
    // next structure.
    if (strings.empty()) b.push_back(0);
    b.push_back(0);
    return b;
}

// Hardware Security with its settings byte: power-on, keyboard, administrator, front panel.
Bytes security(std::uint8_t powerOn, std::uint8_t admin) {
    // Each setting takes two bits, with power-on in the top pair and administrator in bits 2 and
    // 3. The keyboard and front panel pairs are fixed at 2. For security(0, 1) the byte is 0x20 |
    // 0x04 | 0x02 = 0x26. Arguments must lie between 0 and 3, or they spill into a neighbouring
    // pair.
    return structure(24, {static_cast<std::uint8_t>(powerOn << 6 | 2 << 4 | admin << 2 | 2)});
}

// A System Enclosure (SMBIOS 2.3 layout) whose asset tag is its only string.
Bytes enclosure(const std::string& tag) {
    // The fifth field byte, at offset 8 of the structure, is the asset tag's string number: 1
    // points to the first string and 0 means there is none. It has to agree with the string list,
    // so both depend on whether the tag is empty.
    return structure(3, {0, 0x0A, 0, 0, static_cast<std::uint8_t>(tag.empty() ? 0 : 1), 3, 3, 3, 2, 0, 0, 0, 0}, tag.empty() ? std::vector<std::string>{} : std::vector<std::string>{tag});
}

// Joins the structures in the given order and closes with type 127, the SMBIOS end-of-table
// marker. An empty list therefore gives a valid table that holds only the marker, which the
// password cases use to mean that the firmware answers but has no type 24.
Bytes table(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    Bytes end = structure(127, {});
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

// Takes power-on first and administrator second, the same order as security, although the query
// names the columns the other way round. Both parameters have the same type, so the compiler won't
// notice swapped arguments.
WmiRow passwords(WmiValue powerOn, WmiValue admin) {
    WmiRow row;
    row.set("AdminPasswordStatus", std::move(admin));
    row.set("PowerOnPasswordStatus", std::move(powerOn));
    return row;
}

// Path is the device name plus a backslash, so "C:" becomes "C:\\". The BitLocker answers in the
// fake are keyed by that root form, while the WMI row in a later test uses the bare drive letter.
// The defaults describe a fixed disk that is not on USB.
VolumeFacts volume(const char* device, bool fixed = true, bool usb = false) {
    VolumeFacts v;
    v.Device = device;
    v.Path = std::string(device) + "\\";
    v.Fixed = fixed;
    v.USB = usb;
    return v;
}

void setString(FakePlatform& p, const std::string& key, const char* name, const char* value) {
    p.registry.set(HKLM, key, name, RegValue::ofString(value));
}

// A machine with nothing to tell: every source answers, and no tie is there.
void cleanMachine(FakePlatform& p) {
    // The key exists without a RegisteredOrganization value, so the organisation can be read as
    // Absent. The tests expect Unknown when a source refuses to answer, which is a different
    // result.
    p.registry.addKey(HKLM, kWindowsCurrentVersionKey);
    p.registry.addKey(HKLM, "SYSTEM\\CurrentControlSet\\Services\\Tcpip");
    // What every Windows 10 keeps under Enrollments, enrolled or not.
    p.registry.set(HKLM, std::string(kEnrollments) + "\\FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "EnrollmentState",
                   RegValue::ofDword(1));
    // Context and Status sit beside the GUID-named keys. The clean test expects an empty
    // enrollment list, so neither of them, nor the GUID key above with its EnrollmentState of 1
    // but no ProviderID, may be counted as an enrollment.
    p.registry.addKey(HKLM, std::string(kEnrollments) + "\\Context");
    p.registry.set(HKLM, std::string(kEnrollments) + "\\Status", "Count", RegValue::ofDword(0));
    // "Default string" is one of the placeholders that cleanMark turns into an empty text, so the
    // asset tag reads Absent even though the enclosure does carry a string.
    p.firmware.smbios = table({enclosure("Default string"), security(0, 0)});
    p.wmi.add(kWmiCimv2, kPasswords, {passwords(WmiValue::ofUInt(0), WmiValue::ofUInt(0))});
    p.volumes.list = {volume("C:")};
    // The key must equal the Path that volume("C:") builds. Code 2 is the one that reads as
    // "desativado". Tests that need another answer for this drive replace it with insert_or_assign
    // or clear the whole map.
    p.ownership.bitLocker.insert_or_assign("C:\\", std::optional<std::int32_t>(2));
}

// Runs the collector once on a fresh report and returns a copy of its ownership section. The error
// must be empty even when sources fail, because those failures belong in the facts and their
// source texts. The check is an EXPECT because the ASSERT macros can't be used in a function that
// returns a value.
OwnershipInfo collect(FakePlatform& p) {
    Report r = freshReport();
    Error err = OwnershipCollector(p.registry, p.wmi, p.firmware, p.ownership, p.volumes).Collect(noDeadline(), r);
    EXPECT_FALSE(err) << err.message();
    return r.Ownership;
}

TEST(OwnershipCollector, ACleanMachineReadsAbsentEverywhere) {
    FakePlatform p;
    cleanMachine(p);
    OwnershipInfo o = collect(p);
    EXPECT_EQ(o.Status, "");
    EXPECT_EQ(o.Autopilot.State, Presence::Absent);
    EXPECT_EQ(o.Autopilot.Source, "registro HKLM\\SOFTWARE\\Microsoft\\Provisioning\\Diagnostics\\AutoPilot");
    EXPECT_EQ(o.MDM.State, Presence::Absent);
    EXPECT_TRUE(o.MDM.Enrollments.empty());
    // Empty and null are separate states of the list. Enrollments were looked for and none were
    // found, so the list must be empty without being null.
    EXPECT_FALSE(o.MDM.Enrollments.isNull());
    EXPECT_EQ(o.Domain.State, Presence::Absent);
    // cleanMachine sets no join result, so the domain and Entra expectations here rest on the
    // answers a FakePlatform starts with. Changing those defaults would break this test.
    EXPECT_EQ(o.Domain.Workgroup, "WORKGROUP");
    EXPECT_EQ(o.Entra.DeviceJoin, Presence::Absent);
    EXPECT_EQ(o.Entra.WorkAccount, Presence::Absent);
    EXPECT_EQ(o.FirmwarePasswords.PowerOn, Presence::Absent);
    EXPECT_EQ(o.FirmwarePasswords.Admin, Presence::Absent);
    EXPECT_EQ(o.FirmwarePasswords.Source, "SMBIOS tipo 24 (GetSystemFirmwareTable) + WMI Win32_ComputerSystem");
    EXPECT_EQ(o.AntiTheft.State, Presence::Absent);
    EXPECT_EQ(o.AntiTheft.Source, "registro HKLM\\SYSTEM\\CurrentControlSet\\Services (rpcnet, rpcnetp)");
    EXPECT_EQ(o.BitLocker.State, Presence::Absent);
    ASSERT_EQ(o.BitLocker.Volumes.size(), 1u);
    EXPECT_EQ(o.BitLocker.Volumes[0].Protection, "desativado");
    EXPECT_EQ(o.AssetTag.State, Presence::Absent);
    EXPECT_EQ(o.AssetTag.Source, "SMBIOS tipo 3 (GetSystemFirmwareTable)");
    EXPECT_EQ(o.Organization.State, Presence::Absent);

    // A Windows that never met Autopilot or device management lacks the keys.
    FakePlatform bare;
    bare.registry.addKey(HKLM, kWindowsCurrentVersionKey);
    OwnershipInfo b = collect(bare);
    EXPECT_EQ(b.Autopilot.State, Presence::Absent);
    EXPECT_EQ(b.MDM.State, Presence::Absent);
    EXPECT_EQ(b.MDM.Source, "registro HKLM\\SOFTWARE\\Microsoft\\Enrollments");
}

// Overlays a clean machine with a tie in every section at once and checks that each fact picks up
// its own. It also covers the entries that must be told apart: a live and a stale enrollment, a
// device join and a work account, and internal and other drives.
TEST(OwnershipCollector, AnExCorporateNotebook) {
    FakePlatform p;
    cleanMachine(p);
    setString(p, kAutopilot, "CloudAssignedTenantDomain", "contoso.onmicrosoft.com");
    setString(p, kAutopilot, "CloudAssignedTenantId", "8a3b1c2d-0000-4000-8000-123456789abc");
    p.registry.set(HKLM, kAutopilot, "IsAutoPilotDisabled", RegValue::ofDword(0));
    const std::string live = std::string(kEnrollments) + "\\2E7C6B74-2D0A-4A4D-8C7E-7C1F7E2B9A10";
    setString(p, live, "ProviderID", "MS DM Server");
    setString(p, live, "UPN", "ana.souza@contoso.com");
    p.registry.set(HKLM, live, "EnrollmentState", RegValue::ofDword(1));
    p.registry.set(HKLM, live, "EnrollmentType", RegValue::ofDword(6));
    const std::string stale = std::string(kEnrollments) + "\\11111111-2222-3333-4444-555555555555";
    setString(p, stale, "ProviderID", "WMI_Bridge_SCCM_Server");
    // State 3 marks an enrollment that is no longer in force. It is still listed, which is why two
    // enrollments are expected below, but it is not the one flagged Live.
    p.registry.set(HKLM, stale, "EnrollmentState", RegValue::ofDword(3));
    // The service key is created without any values. Its existence alone has to make the
    // anti-theft fact Present and put the service name in the list.
    p.registry.addKey(HKLM, "SYSTEM\\CurrentControlSet\\Services\\rpcnet");
    setString(p, kWindowsCurrentVersionKey, "RegisteredOrganization", "Contoso Ltda");
    // Only the firmware reports an administrator password here; the WMI row from cleanMachine
    // still holds 0 for both. The Present expected below shows that one source saying yes is
    // enough.
    p.firmware.smbios = table({enclosure("PAT-0042"), security(0, 1)});
    p.ownership.join = NetJoin{NetJoin::Status::Domain, "CONTOSO"};
    p.ownership.aad = AadJoin{AadJoin::Type::Device, "Contoso", "8a3b1c2d-0000-4000-8000-123456789abc",
                              "ana.souza@contoso.com", "ana.souza@contoso.com"};
    p.volumes.list = {volume("C:"), volume("E:", true, true), volume("F:", false)};
    p.ownership.bitLocker.insert_or_assign("C:\\", std::optional<std::int32_t>(1));

    OwnershipInfo o = collect(p);
    EXPECT_EQ(o.Autopilot.State, Presence::Present);
    EXPECT_EQ(o.Autopilot.TenantDomain, "contoso.onmicrosoft.com");
    EXPECT_EQ(o.Autopilot.Disabled, 0);
    EXPECT_EQ(o.MDM.State, Presence::Present);
    ASSERT_EQ(o.MDM.Enrollments.size(), 2u);
    // Picks the live entry whichever position it has, so the test does not depend on the order in
    // which the registry subkeys are listed.
    const MDMEnrollment& e = o.MDM.Enrollments[0].Live ? o.MDM.Enrollments[0] : o.MDM.Enrollments[1];
    EXPECT_EQ(e.Provider, "MS DM Server");
    EXPECT_EQ(e.UPN, "ana.souza@contoso.com");
    EXPECT_EQ(e.EnrollmentType, 6);
    EXPECT_EQ(o.Domain.State, Presence::Present);
    EXPECT_EQ(o.Domain.Name, "CONTOSO");
    EXPECT_EQ(o.Entra.DeviceJoin, Presence::Present);
    EXPECT_EQ(o.Entra.WorkAccount, Presence::Absent);
    EXPECT_EQ(o.Entra.TenantName, "Contoso");
    EXPECT_EQ(o.Entra.JoinUserEmail, "ana.souza@contoso.com");
    EXPECT_EQ(o.FirmwarePasswords.PowerOn, Presence::Absent);
    EXPECT_EQ(o.FirmwarePasswords.Admin, Presence::Present);
    EXPECT_EQ(o.AntiTheft.State, Presence::Present);
    EXPECT_EQ(o.AntiTheft.Services, (List<Text>{"rpcnet"}));
    // Only the fixed internal disk: not the USB one, not the optical drive.
    EXPECT_EQ(p.ownership.askedRoots, (std::vector<std::string>{"C:\\"}));
    EXPECT_EQ(o.BitLocker.State, Presence::Present);
    EXPECT_EQ(o.AssetTag.State, Presence::Present);
    EXPECT_EQ(o.AssetTag.Value, "PAT-0042");
    EXPECT_EQ(o.Organization.Value, "Contoso Ltda");
}

// Each degradation leaves its fact unknown and names why in its source,
// while the other facts are still read.
TEST(OwnershipCollector, EachFailureLeavesItsFactUnknown) {
    // One row is one degraded machine. setup changes a clean platform, while fact and source pick
    // out the state and the source text to compare, so a single loop can check sections of
    // different types. sourceWant is compared whole, which also catches an error suffix that
    // should not be there.
    struct Case {
        const char* what;
        std::function<void(FakePlatform&)> setup;
        std::function<Presence(const OwnershipInfo&)> fact;
        std::function<std::string(const OwnershipInfo&)> source;
        Presence want;
        const char* sourceWant;
    };
    auto autopilot = [](const OwnershipInfo& o) { return o.Autopilot.State; };
    auto autopilotSource = [](const OwnershipInfo& o) { return o.Autopilot.Source; };
    auto mdm = [](const OwnershipInfo& o) { return o.MDM.State; };
    auto mdmSource = [](const OwnershipInfo& o) { return o.MDM.Source; };
    const std::string anEnrollment = std::string(kEnrollments) + "\\2E7C6B74-2D0A-4A4D-8C7E-7C1F7E2B9A10";
    // Some setups capture anEnrollment by reference. That holds because the string and the table
    // live in the same scope and the loop below runs before either is destroyed.
    const Case cases[] = {
        {"Autopilot key denied", [](FakePlatform& p) { p.registry.deny(HKLM, kAutopilot, kDenied); }, autopilot,
         autopilotSource, Presence::Unknown,
         "registro HKLM\\SOFTWARE\\Microsoft\\Provisioning\\Diagnostics\\AutoPilot: Acesso negado."},
        {"Autopilot key there, tenant blank", [](FakePlatform& p) {
             // The key can be opened and has values, yet the expected fact is Absent without an
             // error in the source. The presence of the key alone must therefore not count as a
             // tie; the tenant values have to hold something usable.
             setString(p, kAutopilot, "CloudAssignedTenantId", "00000000-0000-0000-0000-000000000000");
             setString(p, kAutopilot, "CloudAssignedTenantDomain", " ");
             p.registry.set(HKLM, kAutopilot, "IsAutoPilotDisabled", RegValue::ofDword(1));
         }, autopilot, autopilotSource, Presence::Absent,
         "registro HKLM\\SOFTWARE\\Microsoft\\Provisioning\\Diagnostics\\AutoPilot"},
        {"Autopilot tenant ID only", [](FakePlatform& p) {
             // A usable tenant ID is enough by itself; the domain is not required for Present.
             setString(p, kAutopilot, "CloudAssignedTenantId", "8a3b1c2d-0000-4000-8000-123456789abc");
         }, autopilot, autopilotSource, Presence::Present,
         "registro HKLM\\SOFTWARE\\Microsoft\\Provisioning\\Diagnostics\\AutoPilot"},
        {"Enrollments denied", [](FakePlatform& p) { p.registry.deny(HKLM, kEnrollments, kDenied); }, mdm, mdmSource,
         Presence::Unknown, "registro HKLM\\SOFTWARE\\Microsoft\\Enrollments: Acesso negado."},
        {"an enrollment that cannot be opened", [&](FakePlatform& p) { p.registry.deny(HKLM, anEnrollment, kDenied); },
         mdm, mdmSource, Presence::Unknown, "registro HKLM\\SOFTWARE\\Microsoft\\Enrollments: Acesso negado."},
        {"an enrollment not in force", [&](FakePlatform& p) {
             setString(p, anEnrollment, "ProviderID", "MS DM Server");
             p.registry.set(HKLM, anEnrollment, "EnrollmentState", RegValue::ofDword(3));
         }, mdm, mdmSource, Presence::Absent, "registro HKLM\\SOFTWARE\\Microsoft\\Enrollments"},
        {"a live enrollment outweighs a denied one", [&](FakePlatform& p) {
             setString(p, anEnrollment, "ProviderID", "AirWatchMDM");
             p.registry.set(HKLM, anEnrollment, "EnrollmentState", RegValue::ofDword(1));
             // The order of strength is Present, then Unknown, then Absent. One live enrollment
             // settles the question, so the refused key beside it neither lowers the state nor
             // adds its error to the source. In the earlier case with only a refused key, the
             // result is Unknown because that key might be live.
             p.registry.deny(HKLM, std::string(kEnrollments) + "\\33333333-2222-3333-4444-555555555555", kDenied);
         }, mdm, mdmSource, Presence::Present, "registro HKLM\\SOFTWARE\\Microsoft\\Enrollments"},
        {"join function fails", [](FakePlatform& p) { p.ownership.join = Error("Acesso negado."); },
         [](const OwnershipInfo& o) { return o.Domain.State; }, [](const OwnershipInfo& o) { return o.Domain.Source; },
         Presence::Unknown, "NetGetJoinInformation: Acesso negado."},
        {"Entra function missing", [](FakePlatform& p) {
             p.ownership.aad = Error("função ausente neste sistema (existe a partir do Windows 10)");
         }, [](const OwnershipInfo& o) { return o.Entra.DeviceJoin; }, [](const OwnershipInfo& o) { return o.Entra.Source; },
         Presence::Unknown, "NetGetAadJoinInformation: função ausente neste sistema (existe a partir do Windows 10)"},
        {"work account only", [](FakePlatform& p) { p.ownership.aad = AadJoin{AadJoin::Type::Workplace, "Escola X", "", "", "aluno@escola.edu"}; },
         [](const OwnershipInfo& o) { return o.Entra.WorkAccount; }, [](const OwnershipInfo& o) { return o.Entra.Source; },
         Presence::Present, "NetGetAadJoinInformation"},
        {"service key denied", [](FakePlatform& p) {
             // Only the second of the two service keys is refused, and the first is simply
             // missing. Absent would claim that neither service exists, which can't be known here,
             // so the fact becomes Unknown.
             p.registry.deny(HKLM, "SYSTEM\\CurrentControlSet\\Services\\rpcnetp", kDenied);
         }, [](const OwnershipInfo& o) { return o.AntiTheft.State; }, [](const OwnershipInfo& o) { return o.AntiTheft.Source; },
         Presence::Unknown, "registro HKLM\\SYSTEM\\CurrentControlSet\\Services (rpcnet, rpcnetp): Acesso negado."},
        {"no firmware table: asset tag from WMI", [](FakePlatform& p) {
             // With the firmware table unreadable, the tag is taken from WMI. The source then
             // names WMI alone, without the firmware's error, since it tells where the value came
             // from. When WMI is refused too, in the next case, the error shown is WMI's.
             p.firmware.smbios = Error("GetSystemFirmwareTable: falhou");
             WmiRow row;
             row.set("SMBIOSAssetTag", WmiValue::ofText("TI-000123"));
             p.wmi.add(kWmiCimv2, kAssetTag, {row});
         }, [](const OwnershipInfo& o) { return o.AssetTag.State; }, [](const OwnershipInfo& o) { return o.AssetTag.Source; },
         Presence::Present, "WMI Win32_SystemEnclosure"},
        {"no firmware table, WMI refused", [](FakePlatform& p) {
             p.firmware.smbios = Error("GetSystemFirmwareTable: falhou");
             p.wmi.fail(kWmiCimv2, kAssetTag, "0x80041003");
         }, [](const OwnershipInfo& o) { return o.AssetTag.State; }, [](const OwnershipInfo& o) { return o.AssetTag.Source; },
         Presence::Unknown, "WMI Win32_SystemEnclosure: 0x80041003"},
        {"organisation placeholder", [](FakePlatform& p) {
             setString(p, kWindowsCurrentVersionKey, "RegisteredOrganization", "  ");
         }, [](const OwnershipInfo& o) { return o.Organization.State; }, [](const OwnershipInfo& o) { return o.Organization.Source; },
         Presence::Absent, "registro HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion (RegisteredOrganization)"},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        // Each case gets a new platform, and its setup runs after the clean one so that its
        // answers win. Reusing one platform would carry denied keys over into later cases.
        cleanMachine(p);
        c.setup(p);
        OwnershipInfo o = collect(p);
        EXPECT_EQ(c.fact(o), c.want) << c.what;
        EXPECT_EQ(c.source(o), c.sourceWant) << c.what;
        // One failed source must not mark the whole section. Status stays empty as long as other
        // facts could be read.
        EXPECT_EQ(o.Status, "") << c.what;
    }
}

TEST(OwnershipCollector, FirmwarePasswordsFromBothSources) {
    // Covers how the two password sources are merged. A password is Present if either source says
    // so; it is Absent when no source says enabled and the answers given are disabled or not
    // implemented; it is Unknown when there are only unknown or missing answers. Detail keeps what
    // each source said, and Source tells why one gave nothing.
    struct Case {
        const char* what;
        std::optional<Bytes> smbios;  // nullopt: the table cannot be read
        std::optional<WmiRow> wmi;    // nullopt: the query is refused
        Presence powerOn, admin;
        const char* detail;
        const char* source;
    };
    // The expected texts show the codes: 0 is disabled, 1 enabled, 2 not implemented and 3
    // unknown. The firmware byte uses the same codes, so security(3, 2) with WMI values 1 and 2
    // gives power-on Present from WMI and administrator Absent from both.
    const WmiValue u0 = WmiValue::ofUInt(0), u1 = WmiValue::ofUInt(1), u2 = WmiValue::ofUInt(2), u3 = WmiValue::ofUInt(3);
    const char* both = "SMBIOS tipo 24 (GetSystemFirmwareTable) + WMI Win32_ComputerSystem";
    const Case cases[] = {
        {"both agree on none", table({security(0, 0)}), passwords(u0, u0), Presence::Absent, Presence::Absent,
         "SMBIOS: inicialização desativada, administrador desativada · WMI: inicialização desativada, administrador desativada",
         both},
        {"firmware sees an administrator password that WMI misses", table({security(0, 1)}), passwords(u0, u3),
         Presence::Absent, Presence::Present,
         "SMBIOS: inicialização desativada, administrador ativada · WMI: inicialização desativada, administrador desconhecida",
         both},
        {"only WMI sees a power-on password", table({security(3, 2)}), passwords(u1, u2), Presence::Present,
         Presence::Absent,
         "SMBIOS: inicialização desconhecida, administrador não implementada · WMI: inicialização ativada, administrador não implementada",
         both},
        {"both unknown", table({security(3, 3)}), passwords(u3, u3), Presence::Unknown, Presence::Unknown,
         "SMBIOS: inicialização desconhecida, administrador desconhecida · WMI: inicialização desconhecida, administrador desconhecida",
         both},
        {"no type 24, WMI answers", table({}), passwords(u1, u0), Presence::Present, Presence::Absent,
         "WMI: inicialização ativada, administrador desativada",
         "SMBIOS tipo 24 (GetSystemFirmwareTable): o firmware não tem essa estrutura + WMI Win32_ComputerSystem"},
        {"WMI without the fields (Wine)", table({security(1, 0)}), WmiRow{}, Presence::Present, Presence::Absent,
         "SMBIOS: inicialização ativada, administrador desativada",
         "SMBIOS tipo 24 (GetSystemFirmwareTable) + WMI Win32_ComputerSystem: sem os campos de senha"},
        {"nulls read as no answer", table({}), passwords(WmiValue::null(), u1), Presence::Unknown, Presence::Present,
         "WMI: inicialização sem resposta, administrador ativada",
         "SMBIOS tipo 24 (GetSystemFirmwareTable): o firmware não tem essa estrutura + WMI Win32_ComputerSystem"},
        {"neither source", std::nullopt, std::nullopt, Presence::Unknown, Presence::Unknown, "",
         "SMBIOS tipo 24 (GetSystemFirmwareTable): sem tabela + WMI Win32_ComputerSystem: 0x80041003"},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        cleanMachine(p);
        // Drops the WMI answers recorded by cleanMachine, so that its password row can't stand
        // beside the one this case supplies.
        p.wmi = FakeWmi();
        if (c.smbios) p.firmware.smbios = *c.smbios;
        else p.firmware.smbios = Error("sem tabela");
        // An empty row and a refused query are different inputs. The row without columns gives
        // "sem os campos de senha" in the source, while the refusal gives the error code.
        if (c.wmi) p.wmi.add(kWmiCimv2, kPasswords, {*c.wmi});
        else p.wmi.fail(kWmiCimv2, kPasswords, "0x80041003");
        // Replacing the fake WMI also removed any asset tag answer, and the collector turns to
        // this query when the firmware has no table. An empty result keeps that side path quiet.
        p.wmi.add(kWmiCimv2, kAssetTag, {});
        OwnershipInfo o = collect(p);
        EXPECT_EQ(o.FirmwarePasswords.PowerOn, c.powerOn) << c.what;
        EXPECT_EQ(o.FirmwarePasswords.Admin, c.admin) << c.what;
        EXPECT_EQ(o.FirmwarePasswords.Detail, c.detail) << c.what;
        EXPECT_EQ(o.FirmwarePasswords.Source, c.source) << c.what;
    }
}

TEST(OwnershipCollector, BitLockerVolumeByVolume) {
    FakePlatform p;
    cleanMachine(p);
    p.volumes.list = {volume("C:"), volume("D:"), volume("G:")};
    // Code 5 means that protection is suspended on a disk that is still encrypted, so it counts as
    // Present. With D: Absent and G: Unknown, this one volume makes the overall state Present.
    p.ownership.bitLocker.insert_or_assign("C:\\", std::optional<std::int32_t>(5));
    p.ownership.bitLocker.insert_or_assign("D:\\", std::optional<std::int32_t>(2));
    p.ownership.bitLocker.insert_or_assign("G:\\", Error("não respondeu em 5 s"));
    p.wmi.fail(kEncryptionNs, kEncryption, "0x80041003");
    OwnershipInfo o = collect(p);
    EXPECT_EQ(o.BitLocker.State, Presence::Present);
    ASSERT_EQ(o.BitLocker.Volumes.size(), 3u);
    EXPECT_EQ(o.BitLocker.Volumes[0].Protection, "suspenso (disco criptografado, proteção pausada)");
    EXPECT_EQ(o.BitLocker.Volumes[0].Code, 5);
    EXPECT_EQ(o.BitLocker.Volumes[1].State, Presence::Absent);
    EXPECT_EQ(o.BitLocker.Volumes[2].State, Presence::Unknown);
    // A volume without an answer carries -1 as its code, which keeps it apart from 0, a code the
    // shell might actually return.
    EXPECT_EQ(o.BitLocker.Volumes[2].Code, -1);
    // The administrator's route was tried for G: and refused, as it is to a standard user.
    EXPECT_EQ(o.BitLocker.Source, "shell (System.Volume.BitLockerProtection): não respondeu em 5 s");

    // A volume the shell says nothing about stays unknown unless the
    // BitLocker provider answers, which it does only for an administrator.
    FakePlatform admin;
    cleanMachine(admin);
    // Removes the code 2 that cleanMachine recorded for C:, so the shell has no answer for the
    // volume and the collector has to ask the provider.
    admin.ownership.bitLocker.clear();
    WmiRow row;
    // The row names the drive without the trailing backslash that the shell's root has, so the
    // collector has to match the two forms. ProtectionStatus 1 then gives Present, and the source
    // names both routes.
    row.set("DriveLetter", WmiValue::ofText("C:"));
    row.set("ProtectionStatus", WmiValue::ofUInt(1));
    admin.wmi.add(kEncryptionNs, kEncryption, {row});
    o = collect(admin);
    EXPECT_EQ(o.BitLocker.State, Presence::Present);
    EXPECT_EQ(o.BitLocker.Source, "shell (System.Volume.BitLockerProtection) + WMI Win32_EncryptableVolume");

    FakePlatform none;
    cleanMachine(none);
    // Neither route answers, and the missing shell answer must not be read as "desativado". The
    // source reports that the shell said nothing instead of repeating the provider's refusal.
    none.ownership.bitLocker.clear();
    none.wmi.fail(kEncryptionNs, kEncryption, "0x80041003");
    o = collect(none);
    EXPECT_EQ(o.BitLocker.State, Presence::Unknown);
    EXPECT_EQ(o.BitLocker.Source, "shell (System.Volume.BitLockerProtection): o shell não informou a proteção");
}

// Fixes the state and the text for each shell code. Disks being encrypted or decrypted count as
// Present, like suspended and locked ones. Code 8 is Absent because the key is not protected yet.
// Codes without a meaning here, such as 0 and 7, give Unknown and show the number in the text.
TEST(OwnershipCollector, ProtectionCodes) {
    struct Case { std::int32_t code; Presence state; const char* text; };
    const Case cases[] = {
        {1, Presence::Present, "ativado"},
        {2, Presence::Absent, "desativado"},
        {3, Presence::Present, "criptografando"},
        {4, Presence::Present, "descriptografando"},
        {5, Presence::Present, "suspenso (disco criptografado, proteção pausada)"},
        {6, Presence::Present, "ativado e bloqueado"},
        {8, Presence::Absent, "aguardando ativação (chave ainda sem proteção)"},
        {0, Presence::Unknown, "código 0, desconhecido"},
        {7, Presence::Unknown, "código 7, desconhecido"},
    };
    for (const Case& c : cases) {
        auto [state, text] = bitLockerProtection(c.code);
        EXPECT_EQ(state, c.state) << c.code;
        EXPECT_EQ(text, c.text) << c.code;
    }
}

TEST(OwnershipCollector, MarksWithoutPlaceholders) {
    struct Case { const char* text; const char* want; };
    const Case cases[] = {
        {" PAT-0042 ", "PAT-0042"}, {"No Asset Tag", ""}, {"no asset information", ""}, {"Asset-1234567890", ""},
        {"Default string", ""}, {"To Be Filled By O.E.M.", ""}, {"0000000000", ""}, {"          ", ""},
        {"FFFFFFFF", ""}, {"ATN12345678901234567", ""}, {"-", ""}, {"0", ""}, {"A", "A"}, {"Contoso Ltda", "Contoso Ltda"},
    };
    // cleanMark trims the text and returns an empty one for firmware placeholders and fillers such
    // as repeated zeros. Length is not the test, since "A" is kept while "-" and "0" are dropped.
    // Real marks keep their inner spaces and their case.
    for (const Case& c : cases) EXPECT_EQ(cleanMark(c.text), c.want) << c.text;
}

// Where nothing can be read (a build for another system, or a Windows whose
// every source refuses), the section says so once.
TEST(OwnershipCollector, NothingReadableGivesAStatus) {
    FakePlatform p;
    // The same error goes to each source below, and cleanMachine is not called, so no earlier
    // answer can count as something read. Leaving one source readable would keep Status empty.
    const Error gone("não disponível neste sistema");
    p.registry.deny(HKLM, kAutopilot, gone.message());
    p.registry.deny(HKLM, kEnrollments, gone.message());
    p.registry.deny(HKLM, kWindowsCurrentVersionKey, gone.message());
    p.registry.deny(HKLM, "SYSTEM\\CurrentControlSet\\Services\\rpcnet", gone.message());
    p.registry.deny(HKLM, "SYSTEM\\CurrentControlSet\\Services\\rpcnetp", gone.message());
    p.firmware.smbios = gone;
    p.wmi.fail(kWmiCimv2, kPasswords, gone.message());
    p.wmi.fail(kWmiCimv2, kAssetTag, gone.message());
    p.wmi.fail(kEncryptionNs, kEncryption, gone.message());
    p.ownership.join = gone;
    p.ownership.aad = gone;
    // The volume list itself can be read, but the only volume in it has no protection answer.
    // Listing drives alone must not count as having read an ownership fact.
    p.volumes.list = {volume("C:")};
    p.ownership.bitLocker.insert_or_assign("C:\\", gone);
    OwnershipInfo o = collect(p);
    EXPECT_EQ(o.Status, "nada pôde ser lido: não disponível neste sistema");
    EXPECT_EQ(o.Autopilot.State, Presence::Unknown);
    EXPECT_EQ(o.BitLocker.State, Presence::Unknown);

    // The build for another system runs the same collector on its own sources.
    if (buildOS() != "windows") {
        Platform& real = realPlatform();
        Report r = freshReport();
        Error err = OwnershipCollector(real.registry, real.wmi, real.firmware, real.ownership, real.volumes)
                        .Collect(noDeadline(), r);
        EXPECT_FALSE(err);
        EXPECT_EQ(r.Ownership.Status, "nada pôde ser lido: não disponível neste sistema");
    }
}

}  // namespace
}  // namespace qv
