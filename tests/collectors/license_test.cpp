/*
 * Runs the Windows license collector against a fake registry and fake WMI and checks the License
 * section it leaves in a fresh report. The helpers version, product and firmwareKey seed the
 * inputs, and collect then runs the collector once and returns the section. Edition and version
 * come from registry values, activation state and channel from the product rows, and the firmware
 * key from a separate service query. Seeding has to happen before collect, and the tests build a
 * new fake platform per scenario so that a value left out is really absent. One test calls the
 * channel table directly, with no platform at all.
 */
#include "collectors/license.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "model/json.h"
#include "platform/windows_facts.h"
#include "support/fake_platform.h"
#include "support/level_print.h"

namespace qv {
namespace {

using namespace qv::testing;

// The fake files its canned rows under namespace and query text, so this string has to stay in
// step with the query the collector sends. If the two drift apart, the seeded rows no longer reach
// it.
constexpr const char* kProducts =
    "SELECT Name, Description, LicenseStatus, PartialProductKey, ProductKeyChannel, LicenseFamily FROM "
    "SoftwareLicensingProduct WHERE ApplicationID = '55c92734-d682-4d71-983e-d6ec3f16059f' AND PartialProductKey IS "
    "NOT NULL";
// Several tests leave this query unanswered while collect still expects no error, so a silent
// service query must not make the collector fail.
constexpr const char* kService =
    "SELECT OA3xOriginalProductKey, OA3xOriginalProductKeyDescription FROM SoftwareLicensingService";

// The default description names no channel, so the channel a test expects comes from the channel
// argument alone.
WmiRow product(std::uint32_t status, const char* channel, const char* description = "Windows(R) Operating System") {
    WmiRow row;
    row.set("Name", WmiValue::ofText("Windows(R), Professional edition"));
    row.set("Description", WmiValue::ofText(description));
    row.set("LicenseStatus", WmiValue::ofInt(status));
    row.set("PartialProductKey", WmiValue::ofText("3V66T"));
    row.set("ProductKeyChannel", WmiValue::ofText(channel));
    row.set("LicenseFamily", WmiValue::ofText("Professional"));
    return row;
}

WmiRow firmwareKey(const char* key) {
    WmiRow row;
    row.set("OA3xOriginalProductKey", WmiValue::ofText(key));
    row.set("OA3xOriginalProductKeyDescription", WmiValue::ofText("[4.0] Professional OEM:DM"));
    return row;
}

// A null string or a negative ubr leaves that registry value unset, which lets a case tell an
// absent value from an empty one.
void version(FakePlatform& p, const char* product, const char* display, const char* release, const char* build,
             std::int64_t ubr) {
    auto set = [&](const char* name, const char* v) {
        if (v) p.registry.set(RegRoot::LocalMachine, kWindowsCurrentVersionKey, name, RegValue::ofString(v));
    };
    set("ProductName", product);
    set("DisplayVersion", display);
    set("ReleaseId", release);
    set("CurrentBuild", build);
    if (ubr >= 0) p.registry.set(RegRoot::LocalMachine, kWindowsCurrentVersionKey, "UBR", RegValue::ofDword(ubr));
}

// Without errOut a collector error fails the calling test. With it the error is handed over
// unchecked, and the License section is returned either way, so a test can look at what was filled
// in before a failure.
LicenseInfo collect(FakePlatform& p, Error* errOut = nullptr) {
    Report r = freshReport();
    Error err = WindowsLicenseCollector(p.wmi, p.registry).Collect(noDeadline(), r);
    if (errOut) *errOut = err;
    else EXPECT_FALSE(err) << err.message();
    return r.License;
}

TEST(LicenseChannel, ByTheFirstMatchingRow) {
    struct Case { const char* text; const char* channel; };
    // The match may sit anywhere in the text: VOLUME_KMSCLIENT is found near the end of its sample
    // and gives the same channel as a leading Volume:GVLK. Text that matches no row yields an
    // empty channel.
    const Case cases[] = {
        {"OEM:DM Windows(R) Operating System", "OEM, gravada na placa pelo fabricante"},
        {"OEM:NONSLP x", "OEM, veio com o computador"},
        {"Volume:GVLK x", "Volume (KMS), de empresas"},
        {"x Windows(R) Operating System, VOLUME_KMSCLIENT channel", "Volume (KMS), de empresas"},
        {"Volume:MAK x", "Volume (MAK), de empresas"},
        {"Retail x", "Varejo (comprada à parte ou licença digital)"},
        {"Desconhecido x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        auto [channel, detail] = licenseChannel(c.text);
        EXPECT_EQ(channel, c.channel) << c.text;
        // Channel and detail come as a pair: both filled for a known channel, both empty for an
        // unknown one.
        EXPECT_EQ(detail.empty(), channel.empty()) << c.text;
    }
    // Lower case here against "Retail" in the table above shows that matching ignores letter case.
    EXPECT_EQ(licenseChannel("retail").second, "Pode ser transferida para outro computador, desde que saia deste.");
}

TEST(WindowsLicenseCollector, EditionAndVersionFromTheRegistry) {
    struct Case {
        const char* product; const char* display; const char* release; const char* build; std::int64_t ubr;
        const char* edition; const char* version;
    };
    // The build number overrides the product name: "Windows 10 Pro" with build 22631 becomes
    // Windows 11 Pro, while 19045 keeps its name. ReleaseId stands in when DisplayVersion is
    // absent, and with neither the version is just the build in brackets, without a leading space.
    // Text is trimmed, an absent UBR counts as 0 (19045.0), and without a build the version stays
    // empty.
    const Case cases[] = {
        {"Windows 10 Pro", "23H2", nullptr, "22631", 4317, "Windows 11 Pro", "23H2 (build 22631.4317)"},
        {"Windows 10 Pro", nullptr, "2009", "19045", 3803, "Windows 10 Pro", "2009 (build 19045.3803)"},
        {"Windows 10 Pro", nullptr, nullptr, "22631", 4317, "Windows 11 Pro", "(build 22631.4317)"},
        {"Windows 10 Home", " 22H2 ", nullptr, "19045", -1, "Windows 10 Home", "22H2 (build 19045.0)"},
        {"Windows 7 Professional", nullptr, nullptr, nullptr, -1, "Windows 7 Professional", ""},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        version(p, c.product, c.display, c.release, c.build, c.ubr);
        p.wmi.add(kWmiCimv2, kProducts, {product(1, "Retail")});
        LicenseInfo l = collect(p);
        EXPECT_EQ(l.Edition, c.edition) << c.product;
        EXPECT_EQ(l.Version, c.version) << c.product;
    }
}

TEST(WindowsLicenseCollector, ActivationStates) {
    struct Case { std::uint32_t status; const char* state; Level level; };
    // Codes 2, 3 and 6 share one grace-period text and the Warn level. Code 7 has no entry of its
    // own and must end as unknown rather than as not activated.
    const Case cases[] = {
        {0, "não ativado", Level::No}, {1, "ativado", Level::Ok},
        {2, "em período de tolerância (ainda não ativado)", Level::Warn},
        {3, "em período de tolerância (ainda não ativado)", Level::Warn},
        {6, "em período de tolerância (ainda não ativado)", Level::Warn},
        {4, "não original (aviso do Windows)", Level::No}, {5, "não ativado (o Windows mostra avisos)", Level::No},
        {7, "desconhecido", Level::Unknown},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        p.wmi.add(kWmiCimv2, kProducts, {product(c.status, "Retail")});
        LicenseInfo l = collect(p);
        EXPECT_EQ(l.State, c.state) << c.status;
        EXPECT_EQ(l.Level, c.level) << c.status;
        EXPECT_EQ(l.Edition, "") << "no registry key";
    }
}

TEST(WindowsLicenseCollector, ActivatedProductChosenAndFirmwareKeyOnlyAsYesNo) {
    FakePlatform p;
    version(p, "Windows 10 Pro", "22H2", nullptr, "19045", 3803);
    // The activated row comes second on purpose: with status 5 first, a collector that simply took
    // the first row would report the wrong state and the Retail channel.
    p.wmi.add(kWmiCimv2, kProducts, {product(5, "Retail"), product(1, "OEM:DM")});
    p.wmi.add(kWmiCimv2, kService, {firmwareKey("  VK7JG-NPHTM-C97JM-9MPGT-3V66T ")});
    LicenseInfo l = collect(p);
    EXPECT_EQ(l.Status, "");
    EXPECT_EQ(l.State, "ativado");
    EXPECT_EQ(l.Level, Level::Ok);
    EXPECT_EQ(l.Channel, "OEM, gravada na placa pelo fabricante");
    EXPECT_EQ(l.Detail, "Veio com o computador e vale só para ele. Reinstalar o Windows reativa sozinho.");
    EXPECT_EQ(l.PartialKey, "3V66T");
    EXPECT_TRUE(l.FirmwareKey);
    EXPECT_EQ(l.Source, "registro + WMI (SoftwareLicensingProduct)");
    Report r = freshReport();
    r.License = l;
    // The search uses the first group of the firmware key because its last group equals the
    // partial key, which the report holds legitimately. Finding the first group would mean that
    // the full key had leaked into the output.
    EXPECT_EQ(toJSON(r, false).value().find("VK7JG"), std::string::npos) << "the firmware key is stored nowhere";

    // A firmware key of blanks counts as no key. An unrecognised channel empties Channel and
    // Detail but must not disturb the activation state.
    FakePlatform blankKey;
    blankKey.wmi.add(kWmiCimv2, kProducts, {product(1, "Unknown channel")});
    blankKey.wmi.add(kWmiCimv2, kService, {firmwareKey("  ")});
    LicenseInfo b = collect(blankKey);
    EXPECT_FALSE(b.FirmwareKey);
    EXPECT_EQ(b.State, "ativado");
    EXPECT_EQ(b.Channel, "");
    EXPECT_EQ(b.Detail, "");
}

TEST(WindowsLicenseCollector, NoProductAndFailedQuery) {
    FakePlatform none;
    // An answered query with zero rows is a definite result, namely not activated. The refused
    // query further down gives an unknown state instead, and the two must not be merged.
    none.wmi.add(kWmiCimv2, kProducts, {});
    LicenseInfo l = collect(none);
    EXPECT_EQ(l.State, "não ativado");
    EXPECT_EQ(l.Level, Level::No);
    EXPECT_EQ(l.Detail, "nenhuma chave de produto instalada");
    EXPECT_FALSE(l.FirmwareKey) << "service query not answered";

    // The registry is seeded as well, to show that a failed product query costs the activation
    // state but not the edition. The returned error carries the WMI class as a prefix, while
    // Detail wraps the bare message in its own sentence.
    FakePlatform refused;
    version(refused, "Windows 10 Pro", "22H2", nullptr, "19045", 1);
    refused.wmi.fail(kWmiCimv2, kProducts, "Consulta inválida");
    Error err;
    LicenseInfo f = collect(refused, &err);
    EXPECT_EQ(err.message(), "SoftwareLicensingProduct: Consulta inválida");
    EXPECT_EQ(f.State, "não identificado");
    EXPECT_EQ(f.Level, Level::Unknown);
    EXPECT_EQ(f.Detail, "falha ao consultar a licença: Consulta inválida");
    EXPECT_EQ(f.Edition, "Windows 10 Pro") << "what was read stays";
    EXPECT_EQ(f.Status, "");
}

}  // namespace
}  // namespace qv
