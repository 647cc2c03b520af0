/*
 * Checks parseEDID, which turns the bytes of a screen's EDID into maker, model, serial, year, size
 * and resolution, in two ways. Sample files from real screens are compared with a table of
 * expected readings, and blocks built with EdidBlock isolate one rule at a time. The result holds
 * either a screen or an error, so tests assert ok() before they read fields through it. The two
 * text helpers behind the parser, edidText and pnpVendorName, are tested directly at the end.
 */
#include "collectors/edid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "collectors/edid_block.h"

namespace qv {
namespace {

using testing::EdidBlock;

// QUORVEX_TEST_DATA is a macro the build has to define as a path string. The closing slash lets
// callers append a bare file name.
std::string edidDir() { return std::string(QUORVEX_TEST_DATA) + "/edid/"; }

// Binary mode keeps line-end translation from altering the bytes. A file that cannot be opened
// yields an empty vector, which parseEDID refuses, so a missing sample shows up as a failed
// assertion.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits a table row into at least 9 fields, so that f[0] to f[8] can be read without a bounds
// check. Empty fields in the middle keep their place.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    // getline gives no field after a final tab, so a row ending in blank columns comes out short
    // and needs the padding that follows.
    for (std::string field; std::getline(s, field, '\t');) out.push_back(field);
    while (out.size() < 9) out.emplace_back();
    return out;
}

// Writes a number the way the table does: 23.98 becomes 24.0, and 0, which means unknown, becomes
// a blank column.
std::string oneDecimal(double v) {
    if (v == 0) return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Real screens against what Debian's edid-decode reads in the same files
// (expected.tsv, written by make-expected.py beside them).
TEST(ParseEDID, RealScreensMatchAnIndependentReading) {
    std::ifstream table(edidDir() + "expected.tsv");
    ASSERT_TRUE(table) << "expected.tsv missing";
    size_t rows = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto f = splitTabs(line);
        SCOPED_TRACE(f[0]);
        auto m = parseEDID(readBytes(edidDir() + f[0]));
        // An assertion inside the loop ends the whole test, so rows after the first unreadable
        // sample are not checked.
        ASSERT_TRUE(m.ok()) << m.error().message();
        EXPECT_EQ(m->ProductCode, f[1]);
        EXPECT_EQ(m->Model, f[2]);
        EXPECT_EQ(m->Serial, f[3]);
        EXPECT_EQ(m->Year == 0 ? "" : std::to_string(m->Year), f[4]);
        EXPECT_EQ(m->SizeCm, f[5]);
        EXPECT_EQ(oneDecimal(m->SizeInches), f[6]);
        EXPECT_EQ(m->Resolution, f[7]);
        EXPECT_EQ(oneDecimal(m->RefreshHz), f[8]);
        // Name has no column of its own, so it is checked against its parts. Trimming covers the
        // case where one of them is empty.
        EXPECT_EQ(m->Name, trimSpace(m->Manufacturer + " " + m->Model));
        ++rows;
    }
    // Counts the .bin files so that a sample added without a table row fails the test.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(edidDir())) files += e.path().extension() == ".bin";
    EXPECT_EQ(rows, files) << "every sample has its expected reading";
    // Without a lower bound, an empty table beside an empty directory would pass as 0 == 0.
    EXPECT_GE(rows, 60u);
}

// The maker comes from the id inside the block, not from the file name: the file that starts with
// Sony is a Microsoft screen. The maker is put before the model even when the model repeats it, as
// in Dell DELL U2212HM.
TEST(ParseEDID, MakersOfRealScreens) {
    const std::pair<const char*, const char*> cases[] = {
        {"Dell_DELD046_E3461EB81B8C.bin", "Dell DELL U2212HM"},
        {"Goldstar_GSM59F1_F1D0E1E9FA68.bin", "LG LG ULTRAWIDE"},
        {"Sony_MS_9001_C3DE60C294B7.bin", "Microsoft BW8"},
        {"DENON_DON0055_1C4B1665F80C.bin", "DON DENON-AVR"},  // outside the table: the id itself
        {"LG-Display_LGD056E_A3B50EF9A16F.bin", "LG Display LGD056E"},
    };
    for (const auto& [file, name] : cases) {
        auto m = parseEDID(readBytes(edidDir() + file));
        ASSERT_TRUE(m.ok()) << file;
        EXPECT_EQ(m->Name, name) << file;
    }
}

TEST(ParseEDID, RefusesWhatIsNoEDID) {
    EdidBlock good;
    std::vector<std::uint8_t> shortBlock = good.bytes;
    shortBlock.pop_back();
    std::vector<std::uint8_t> badHeader = good.bytes;
    // The last of the eight header bytes must be 0, so this block differs from a good one in a
    // single byte.
    badHeader[7] = 0x01;
    std::vector<std::uint8_t> garbage(256);
    // Fixed pattern, so a failure can be repeated. It starts with 11 where the header needs 0.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);

    for (const auto& bytes : {shortBlock, badHeader, garbage, std::vector<std::uint8_t>{}}) {
        auto m = parseEDID(bytes);
        EXPECT_FALSE(m.ok()) << bytes.size();
        EXPECT_FALSE(m.error().message().empty()) << bytes.size();
    }
    EXPECT_EQ(parseEDID(shortBlock).error().message(), "EDID com 127 bytes: o bloco básico tem 128");
    // The builder leaves the checksum byte at 0 and the bytes do not add up to a multiple of 256,
    // so acceptance here does not depend on the checksum.
    EXPECT_TRUE(parseEDID(good.bytes).ok());
}

// The maker id packs three letters of five bits each, with A as 1: 0x10AC holds 4, 5, 12, which is
// DEL, and 0x0443 holds 1, 2, 3, which is ABC. The product code follows as four hex digits. The
// year byte counts from 1990, so 34 means 2024. A serial text beats the serial number, and a later
// empty serial text does not erase it.
TEST(ParseEDID, IdentityFields) {
    struct Case {
        const char* what;
        EdidBlock block;
        const char* manufacturer;
        const char* productCode;
        const char* serial;
        int year;
    };
    const Case cases[] = {
        {"Dell id, serial number, year", EdidBlock().vendor(0x10, 0xAC).product(0x40F4).serial(12345).year(34),
         "Dell", "DEL40F4", "12345", 2024},
        {"id outside the table", EdidBlock().vendor(0x04, 0x43).product(0x0001), "ABC", "ABC0001", "", 0},
        {"serial 01 01 01 01 is filler", EdidBlock().serial(0x01010101), "Dell", "DEL0000", "", 0},
        {"serial FF FF FF FF is filler", EdidBlock().serial(0xFFFFFFFF), "Dell", "DEL0000", "", 0},
        {"year byte FF is filler, not 2245", EdidBlock().year(0xFF), "Dell", "DEL0000", "", 0},
        {"a serial text wins over the number",
         EdidBlock().serial(777).text(1, 0xFF, "CN-0ABC123").text(2, 0xFF, ""), "Dell", "DEL0000", "CN-0ABC123", 0},
    };
    for (const Case& c : cases) {
        auto m = parseEDID(c.block.bytes);
        ASSERT_TRUE(m.ok()) << c.what;
        EXPECT_EQ(m->Manufacturer, c.manufacturer) << c.what;
        EXPECT_EQ(m->ProductCode, c.productCode) << c.what;
        EXPECT_EQ(m->Serial, c.serial) << c.what;
        EXPECT_EQ(m->Year, c.year) << c.what;
    }
}

// Refresh is the pixel clock over the total pixels: 148.5 MHz / (2200 x 1125) = 60. An interlaced
// timing gives the lines of one field, so 540 becomes 1080, and a field lasts 562.5 lines:
// counting 562 would give 60.05, which rounds to 60.1. The diagonal of 53 x 30 cm is 60.9 cm, or
// 24.0 inches. If either size byte is 0, both size fields stay unset.
TEST(ParseEDID, SizeAndFirstTiming) {
    struct Case {
        const char* what;
        EdidBlock block;
        const char* resolution;
        double refresh;
        const char* sizeCm;
        double inches;
    };
    const Case cases[] = {
        {"1080p60 on a 24-inch screen",
         EdidBlock().size(53, 30).timing(0, 14850, 1920, 280, 1080, 45).timing(1, 7425, 1280, 370, 720, 30),
         "1920x1080", 60.0, "53 x 30 cm", 24.0},
        {"interlaced: a field of 540 lines at 60 fields per second",
         EdidBlock().size(34, 19).timing(0, 7425, 1920, 280, 540, 22, true), "1920x1080", 60.0, "34 x 19 cm",
         15.3},
        {"timing after a text descriptor, one size byte 0",
         EdidBlock().size(79, 0).text(0, 0xFC, "X").timing(1, 10800, 1280, 408, 1024, 42), "1280x1024", 60.0, "", 0},
        {"no active pixels", EdidBlock().timing(0, 100, 0, 10, 768, 10), "", 0, "", 0},
        {"no detailed timing at all", EdidBlock(), "", 0, "", 0},
    };
    for (const Case& c : cases) {
        auto m = parseEDID(c.block.bytes);
        ASSERT_TRUE(m.ok()) << c.what;
        EXPECT_EQ(m->Resolution, c.resolution) << c.what;
        EXPECT_DOUBLE_EQ(m->RefreshHz, c.refresh) << c.what;
        EXPECT_EQ(m->SizeCm, c.sizeCm) << c.what;
        EXPECT_DOUBLE_EQ(m->SizeInches, c.inches) << c.what;
    }
}

TEST(ParseEDID, ModelFromTheDescriptors) {
    // Before its first line feed this holds one printable character, the exclamation mark. If
    // unprintable bytes were merely dropped here, the name under test would gain that mark at its
    // end.
    const char noText[13] = {0x05, '!', '\xE0', '\n', '<', '\xC8', 0x04, '\n', 0x1F, '\xE1', 0, 0, 0};
    struct Case {
        const char* what;
        EdidBlock block;
        const char* model;
    };
    // A name runs on into the next name descriptor when it fills all 13 bytes, as Cinema Displa
    // does. The binary texts are passed with a length of 13 because they contain zero bytes, which
    // would otherwise end them early. The literal after \x80 is split so that the 2 is not read as
    // part of the hex escape.
    const Case cases[] = {
        {"name padded with a line feed and blanks", EdidBlock().text(1, 0xFC, "  DELL P2419H"), "DELL P2419H"},
        {"no name, no text: the product code", EdidBlock().product(0x1234), "DEL1234"},
        {"first non-empty unspecified text as fallback",
         EdidBlock().text(0, 0xFE, "").text(1, 0xFE, "AUO").text(2, 0xFE, "B156XTN"), "AUO"},
        {"a name beats unspecified text", EdidBlock().text(0, 0xFE, "AUO").text(3, 0xFC, "Painel"), "Painel"},
        {"a name filling its descriptor goes on in the next",
         EdidBlock().text(1, 0xFC, "Cinema Displa").text(2, 0xFC, "y"), "Cinema Display"},
        {"the blank where the parts meet stays",
         EdidBlock().text(0, 0xFC, "HP Compaq Pro").text(1, 0xFC, " 4300 AiO").text(2, 0xFC, ""),
         "HP Compaq Pro 4300 AiO"},
        {"a later empty name descriptor erases nothing", EdidBlock().text(1, 0xFC, "SG43").text(2, 0xFC, ""),
         "SG43"},
        {"bytes that are no text do not continue a name",
         EdidBlock().text(1, 0xFC, "TL140VDXP04-0").raw(2, 0xFC, std::string_view(noText, 13)), "TL140VDXP04-0"},
        {"unprintable bytes inside a text are dropped",
         EdidBlock().raw(1, 0xFC, std::string_view("L22\x80" "2W\0\n     ", 13)), "L222W"},
    };
    for (const Case& c : cases) {
        auto m = parseEDID(c.block.bytes);
        ASSERT_TRUE(m.ok()) << c.what;
        EXPECT_EQ(m->Model, c.model) << c.what;
        // None of these blocks changes the maker id set by the builder, so every name starts with
        // Dell.
        EXPECT_EQ(m->Name, "Dell " + std::string(c.model)) << c.what;
    }
}

// Descriptors full of 0x01 or 0xFF, as blank chips and some makers leave
// them, are no timing; a real timing after them still counts as the first.
TEST(ParseEDID, FilledDescriptorsAreNoTiming) {
    for (std::uint8_t fill : {0x00, 0x01, 0xFF}) {
        EdidBlock block;
        // Filling starts after the 8 header bytes, or the block would be refused. It overwrites
        // the maker id too, which is why the next check looks at the length of the product code,
        // three characters plus four digits, and not at its text.
        std::fill(block.bytes.begin() + 8, block.bytes.end(), fill);
        auto m = parseEDID(block.bytes);
        ASSERT_TRUE(m.ok()) << int(fill);
        EXPECT_EQ(m->ProductCode.size(), 7u) << int(fill);
        EXPECT_EQ(m->Model, m->ProductCode) << int(fill);
        // Read as a timing, a descriptor full of 0x01 would describe a screen of 1x1.
        EXPECT_EQ(m->Resolution, "") << int(fill);
        EXPECT_DOUBLE_EQ(m->RefreshHz, 0) << int(fill);

        // Slot 3 is the last one, so the parser has to get past three filled descriptors to find
        // it.
        block.timing(3, 14850, 1920, 280, 1080, 45);
        EXPECT_EQ(parseEDID(block.bytes)->Resolution, "1920x1080") << int(fill);
    }
}

// The text is cut at the first line feed, then unprintable bytes are dropped without leaving a
// blank, then the ends are trimmed. So a tab between LG and TV joins them into LGTV.
TEST(EdidText, CutsAtLineFeedKeepsPrintableTrims) {
    auto text = [](std::string_view s) {
        return edidText(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    };
    EXPECT_EQ(text("DELL U2412M\n "), "DELL U2412M");
    EXPECT_EQ(text("  LG\tTV\x01\x7F "), "LGTV");
    EXPECT_EQ(text("A\nB"), "A");
    EXPECT_EQ(text("\n123456789012"), "");
    EXPECT_EQ(text(""), "");
}

// Lookup is case-sensitive, and an id outside the table comes back unchanged, so del stays del.
TEST(PnpVendorName, KnownIdsAndOthers) {
    EXPECT_EQ(pnpVendorName("DEL"), "Dell");
    EXPECT_EQ(pnpVendorName("GSM"), "LG");
    EXPECT_EQ(pnpVendorName("MS_"), "Microsoft");
    EXPECT_EQ(pnpVendorName("PGS"), "Princeton");
    EXPECT_EQ(pnpVendorName("ABC"), "ABC");
    EXPECT_EQ(pnpVendorName("del"), "del");
    EXPECT_EQ(pnpVendorName(""), "");
}

}  // namespace
}  // namespace qv
