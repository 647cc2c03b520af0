/*
 * Checks how the monitor collector merges three sources into one list: identity rows from WMI, a
 * second WMI query for the kind of connection, and EDID blocks from the registry. A Screen is
 * turned into an identity row, connectionRow supplies the matching link by instance name, and
 * deviceParameters gives the registry key where the EDID is placed. WMI instance names may end in
 * an index that the registry key lacks, so the tests seed the two sides with different spellings.
 * The text decoder, the EDID lookup and the connection table are also tested directly.
 */
#include "collectors/monitors.h"

#include <gtest/gtest.h>

#include <fstream>

#include "collectors/edid_block.h"
#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;

constexpr const char* kIDQuery = "SELECT * FROM WmiMonitorID";
// Rows of this answer are joined to the identity rows by InstanceName. A refusal of this query is
// tolerated, unlike one of the identity query.
constexpr const char* kConnectionQuery =
    "SELECT InstanceName, VideoOutputTechnology FROM WmiMonitorConnectionParams";

// WMI sends these texts as arrays of character codes, zero-padded.
WmiValue codes(std::string_view text, size_t padTo = 0) {
    std::vector<WmiValue> list;
    // Going through unsigned char keeps bytes above 127 as codes from 128 to 255; a signed char
    // would turn them into negative values first.
    for (unsigned char c : text) list.push_back(WmiValue::ofUInt(c));
    while (list.size() < padTo) list.push_back(WmiValue::ofUInt(0));
    return WmiValue::ofList(std::move(list));
}

// The tests fill this by position in braces, so reordering the fields would silently swap maker,
// product, serial and name, which share one type. A year of 0 stands for not given.
struct Screen {
    std::string instance;
    bool active = true;
    std::string maker, product, serial, friendly;
    unsigned year = 0;
};

WmiRow monitorRow(const Screen& s) {
    WmiRow row;
    row.set("InstanceName", WmiValue::ofText(s.instance));
    row.set("Active", WmiValue::ofBool(s.active));
    // Empty texts become lists of zeros rather than empty lists, so the decoder has to stop at the
    // first zero to see them as empty.
    row.set("ManufacturerName", codes(s.maker, 16));
    row.set("ProductCodeID", codes(s.product, 16));
    row.set("SerialNumberID", codes(s.serial, 16));
    row.set("UserFriendlyName", codes(s.friendly, 14));
    row.set("YearOfManufacture", WmiValue::ofUInt(s.year));
    return row;
}

WmiRow connectionRow(const std::string& instance, std::uint64_t technology) {
    WmiRow row;
    row.set("InstanceName", WmiValue::ofText(instance));
    row.set("VideoOutputTechnology", WmiValue::ofUInt(technology));
    return row;
}

// Expects the device path without the trailing index of the WMI instance name, unless a test wants
// that very mismatch.
std::string deviceParameters(const std::string& device) {
    return "SYSTEM\\CurrentControlSet\\Enum\\" + device + "\\Device Parameters";
}

// Binary mode keeps Windows from translating line ends inside the block. A file that cannot be
// opened yields an empty vector, so the mistake shows up later as failed EDID checks, not here.
std::vector<std::uint8_t> sampleEDID(const char* file) {
    std::ifstream in(std::string(QUORVEX_TEST_DATA) + "/edid/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For runs in which Collect must return no error. A refused identity query belongs here too, since
// it is reported through MonitorsStatus and not as an error.
Report collectMonitors(FakePlatform& p) {
    Report r = freshReport();
    Error err = WindowsMonitorsCollector(p.wmi, p.registry).Collect(noDeadline(), r);
    EXPECT_FALSE(err) << err.message();
    return r;
}

// A desktop screen on HDMI with its EDID, a notebook panel known to WMI only,
// a screen whose EDID is damaged, and one that is switched off.
TEST(WindowsMonitorsCollector, EDIDCompletedByWMI) {
    FakePlatform p;
    // This path has no index, and "_0" is appended for the WMI rows alone. The other two constants
    // already contain their index.
    const std::string dell = "DISPLAY\\DELD046\\5&2d4b3e0c&0&UID4353";
    const std::string panel = "DISPLAY\\BOE06FE\\4&1a2b3c&0&UID265988_0";
    const std::string damaged = "DISPLAY\\GSM5B55\\7&7&0&UID1_1";
    p.wmi.add(kWmiRootWMI, kIDQuery,
              {monitorRow({dell + "_0", true, "DEL", "D046", "0", "DELL U2212HM", 2012}),
               monitorRow({panel, true, "BOE", "06FE", "", "", 2016}),
               monitorRow({damaged, true, "GSM", "5B55", "SN 77", "LG FULL HD", 0}),
               monitorRow({"DISPLAY\\OFF0000\\1_0", false, "ACR", "0001", "", "Desligado", 0})});
    // The third screen is left out of the connection answer on purpose, to show that its
    // Connection then stays empty.
    p.wmi.add(kWmiRootWMI, kConnectionQuery, {connectionRow(dell + "_0", 5), connectionRow(panel, 11)});
    p.registry.set(RegRoot::LocalMachine, deviceParameters(dell), "EDID",
                   RegValue::ofBinary(sampleEDID("Dell_DELD046_E3461EB81B8C.bin")));
    std::vector<std::uint8_t> cut = sampleEDID("Goldstar_GSM5B55_4617E965F565.bin");
    // The EDID base block is 128 bytes long, so 127 bytes is one short and the block has to be
    // rejected as a whole.
    cut.resize(127);
    p.registry.set(RegRoot::LocalMachine, deviceParameters("DISPLAY\\GSM5B55\\7&7&0&UID1"), "EDID",
                   RegValue::ofBinary(cut));

    Report r = collectMonitors(p);
    EXPECT_EQ(r.Peripherals.MonitorsStatus, "");
    // Four rows went in; the inactive one is dropped and the others keep their order, which the
    // index-based checks below rely on.
    ASSERT_EQ(r.Peripherals.Monitors.size(), 3u);

    const Monitor& d = r.Peripherals.Monitors[0];
    // Name joins maker and model even when the model text already starts with the maker.
    EXPECT_EQ(d.Name, "Dell DELL U2212HM");
    EXPECT_EQ(d.ProductCode, "DELD046");
    EXPECT_EQ(d.Serial, "Y9KCH2AN0BEL") << "a WMI serial of \"0\" leaves the EDID one";
    EXPECT_EQ(d.Resolution, "1920x1080");
    EXPECT_DOUBLE_EQ(d.RefreshHz, 60.0);
    EXPECT_EQ(d.SizeCm, "48 x 27 cm");
    EXPECT_EQ(d.Year, 2012);
    EXPECT_EQ(d.Connection, "HDMI");
    EXPECT_FALSE(d.Internal);
    EXPECT_FALSE(d.Primary);
    EXPECT_EQ(d.Source, "WMI WmiMonitorID + EDID do registro");

    const Monitor& n = r.Peripherals.Monitors[1];
    EXPECT_EQ(n.Manufacturer, "BOE");
    EXPECT_EQ(n.ProductCode, "BOE06FE") << "from the WMI texts joined";
    // With an empty friendly name and no EDID, the product code doubles as the model, and so it
    // ends up in Name as well.
    EXPECT_EQ(n.Model, "BOE06FE");
    EXPECT_EQ(n.Name, "BOE BOE06FE");
    EXPECT_EQ(n.Year, 2016);
    EXPECT_EQ(n.Resolution, "");
    EXPECT_EQ(n.Connection, "eDP (tela interna)");
    EXPECT_TRUE(n.Internal);

    const Monitor& g = r.Peripherals.Monitors[2];
    EXPECT_EQ(g.Name, "LG LG FULL HD") << "a damaged EDID: WMI texts only";
    EXPECT_EQ(g.Serial, "SN 77");
    EXPECT_EQ(g.SizeCm, "");
    EXPECT_EQ(g.Connection, "") << "missing from the connection map";
    EXPECT_FALSE(g.Internal);
}

TEST(WindowsMonitorsCollector, FriendlyNameOverEDIDName) {
    FakePlatform p;
    const std::string instance = "DISPLAY\\AOC2460\\5&1&0&UID1_0";
    // The WMI row has a friendly name but an empty serial and year 0. The model must therefore
    // come from WMI, while the serial and the year 2016 are filled from the EDID.
    p.wmi.add(kWmiRootWMI, kIDQuery, {monitorRow({instance, true, "AOC", "2460", "", "AOC G2460", 0})});
    p.wmi.add(kWmiRootWMI, kConnectionQuery, {connectionRow(instance, 10)});
    p.registry.set(RegRoot::LocalMachine, deviceParameters("DISPLAY\\AOC2460\\5&1&0&UID1"), "EDID",
                   RegValue::ofBinary(sampleEDID("AOC_AOC2460_D9F87517C8B1.bin")));
    Report r = collectMonitors(p);
    ASSERT_EQ(r.Peripherals.Monitors.size(), 1u);
    const Monitor& m = r.Peripherals.Monitors[0];
    EXPECT_EQ(m.Model, "AOC G2460");
    EXPECT_EQ(m.Name, "AOC AOC G2460");
    EXPECT_EQ(m.Serial, "#ASOMlBwf4b3d");
    EXPECT_EQ(m.Year, 2016);
    EXPECT_EQ(m.Connection, "DisplayPort");
}

TEST(WindowsMonitorsCollector, NoActiveScreen) {
    // The first pass gives an answer without rows, the second a single inactive screen. Both must
    // end with the same status text and a null list, even though the connection query is refused.
    for (bool listed : {false, true}) {
        FakePlatform p;
        std::vector<WmiRow> rows;
        if (listed) rows.push_back(monitorRow({"DISPLAY\\X\\1_0", false, "DEL", "0001", "", "", 0}));
        p.wmi.add(kWmiRootWMI, kIDQuery, rows);
        p.wmi.fail(kWmiRootWMI, kConnectionQuery, "0x80041010");
        Report r = collectMonitors(p);
        EXPECT_TRUE(r.Peripherals.Monitors.isNull());
        EXPECT_EQ(r.Peripherals.MonitorsStatus, "nenhum monitor ativo detectado (acesso remoto ou VM)");
    }
}

TEST(WindowsMonitorsCollector, RefusedAndUndecodableAnswers) {
    FakePlatform p;
    p.wmi.fail(kWmiRootWMI, kIDQuery, "0x8004100E");
    Report r = collectMonitors(p);
    EXPECT_EQ(r.Peripherals.MonitorsStatus, "não disponível: WmiMonitorID não respondeu (0x8004100E)");
    EXPECT_TRUE(r.Peripherals.Monitors.isNull());
    // Once the identity query is refused, the connection query is not sent, since there would be
    // no screens to attach its rows to.
    EXPECT_EQ(p.wmi.asked().size(), 1u);

    FakePlatform q;
    WmiRow bad;
    // Text that is no boolean makes the row undecodable. That comes back as an error, whereas the
    // refusal above just sets a status.
    bad.set("Active", WmiValue::ofText("talvez"));
    q.wmi.add(kWmiRootWMI, kIDQuery, {bad});
    Report r2 = freshReport();
    Error err = WindowsMonitorsCollector(q.wmi, q.registry).Collect(noDeadline(), r2);
    // rfind with position 0 tests for a prefix, so the decoder's own wording after the colon may
    // change freely.
    EXPECT_EQ(err.message().rfind("WmiMonitorID: falha ao decodificar resposta do WMI: ", 0), 0u) << err.message();
}

TEST(Utf16Field, CodesUpToZeroInvalidOnesReplaced) {
    // Reading stops at the first zero and outer blanks are trimmed. The pair 0xD83D, 0xDE00
    // combines to U+1F600, which takes four UTF-8 bytes. A lone surrogate, a negative code or one
    // above 0x10FFFF becomes one U+FFFD each. Some expected strings are split because a hex escape
    // would otherwise swallow a following letter such as c or B as another digit.
    const std::pair<std::vector<std::int32_t>, const char*> cases[] = {
        {{'D', 'E', 'L', 0, 'X'}, "DEL"},
        {{' ', 'L', 'G', ' ', ' '}, "LG"},
        {{0xE9, 'c', 'r', 'a', 'n'}, "\xC3\xA9" "cran"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{'A', 0xD800, 'B'}, "A\xEF\xBF\xBD" "B"},
        {{0xDC00, 'B'}, "\xEF\xBF\xBD" "B"},
        {{-1, 0x110000, 'C'}, "\xEF\xBF\xBD\xEF\xBF\xBD" "C"},
        {{}, ""},
        {{0, 'A'}, ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(utf16Field(in), want);
}

TEST(MonitorEDID, InstanceIndexCutBeforeTheRegistryLookup) {
    FakePlatform p;
    const std::vector<std::uint8_t> edid = EdidBlock().bytes;
    // "1_x" and "_7" are stored with their underscore: the first ending is not numeric, and
    // cutting the second would leave nothing, so both must be looked up unchanged.
    for (const char* device : {"DISPLAY\\A\\1", "DISPLAY\\B\\1_x", "_7"})
        p.registry.set(RegRoot::LocalMachine, deviceParameters(device), "EDID", RegValue::ofBinary(edid));
    // A value of the right name but of string type must count as no EDID.
    p.registry.set(RegRoot::LocalMachine, deviceParameters("DISPLAY\\C\\1"), "EDID", RegValue::ofString("texto"));

    // Digits after the last underscore are cut, so "1_12" finds the entry stored as "1", and a
    // bare trailing underscore is cut too. "1_0a" is not purely numeric, stays as it is and finds
    // nothing.
    const std::pair<const char*, bool> cases[] = {
        {"DISPLAY\\A\\1_0", true},   {"DISPLAY\\A\\1_12", true}, {"DISPLAY\\A\\1_", true},
        {"DISPLAY\\A\\1", true},     {"DISPLAY\\B\\1_x", true},  {"_7", true},
        {"DISPLAY\\A\\1_0a", false}, {"DISPLAY\\C\\1_0", false}, {"DISPLAY\\Z\\9_0", false},
    };
    for (const auto& [instance, found] : cases) {
        auto got = monitorEDID(p.registry, instance);
        EXPECT_EQ(got.has_value(), found) << instance;
        if (got) {
            EXPECT_EQ(*got, edid) << instance;
        }
    }
}

TEST(VideoConnection, Table) {
    // The flag marks built-in screens and goes with the text. Codes without an entry, such as 1
    // and 0xFFFFFFFF, give an empty text and count as external.
    const std::tuple<std::uint32_t, const char*, bool> cases[] = {
        {0, "VGA", false}, {4, "DVI", false}, {5, "HDMI", false}, {6, "LVDS (tela interna)", true},
        {10, "DisplayPort", false}, {11, "eDP (tela interna)", true}, {13, "UDI (tela interna)", true},
        {15, "Miracast (sem fio)", false}, {16, "indireto (dock/USB)", false}, {0x80000000, "tela interna", true},
        {1, "", false}, {0xFFFFFFFF, "", false},
    };
    for (const auto& [code, text, internal] : cases) {
        EXPECT_EQ(videoConnection(code), std::make_pair(std::string(text), internal)) << code;
    }
}

}  // namespace
}  // namespace qv
