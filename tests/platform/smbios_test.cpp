/*
 * Tests the reading of SMBIOS tables, from the raw firmware data to single facts. Small helpers
 * put structures together byte by byte: header() makes the formatted area, text() the strings, and
 * operator+ joins them with explicit zeros. smbiosTableData strips the leading header, parseSMBIOS
 * splits the table into structures, and hardwareSecurity and chassisAssetTag pick their fields
 * from that list. Many cases are damaged on purpose, to fix where the walk stops and what it
 * keeps.
 */
#include "platform/smbios.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "platform/firmware.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The terminating zero is left out. Each case adds its zeros itself, because one zero ends a
// string and two end the whole set.
Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// A formatted area of the given type and length: type, length, handle, then
// filler bytes.
Bytes header(std::uint8_t type, std::uint8_t length, std::uint8_t fill = 0x01) {
    // The length byte is written as given, even when it is below 4, while at least 4 bytes are
    // produced. The two handle bytes are zero, so a search for the closing double zero has to
    // start after the formatted area or it would stop here.
    Bytes b{type, length, 0x00, 0x00};
    b.resize(length < 4 ? 4 : length, fill);
    return b;
}

TEST(ParseSMBIOS, Structures) {
    struct Case {
        const char* what;
        Bytes data;
        std::vector<std::uint8_t> types;
        std::vector<std::vector<std::string>> strings;
    };
    const Bytes slot = header(9, 12);
    // A structure without strings still ends in two zeros. A length below 4 or past the end of the
    // data stops the walk without adding that structure, while type 127 is added and then ends it.
    // When the double zero is missing, the set ends one byte before the end of the data: "ABC"
    // gives "AB".
    const Case cases[] = {
        {"slot with one string", slot + text("J6B1") + Bytes{0, 0}, {9}, {{"J6B1"}}},
        {"two without strings", header(0, 4) + Bytes{0, 0} + header(1, 8) + Bytes{0, 0}, {0, 1}, {{}, {}}},
        {"several strings", header(1, 8) + text("Acme") + Bytes{0} + text("X1 ") + Bytes{0, 0}, {1},
         {{"Acme", "X1 "}}},
        {"length 3 stops the walk", header(2, 4) + Bytes{0, 0} + Bytes{3, 3, 0, 0, 0, 0}, {2}, {{}}},
        {"length past the end", header(2, 4) + Bytes{0, 0} + Bytes{8, 30, 0, 0, 1, 1}, {2}, {{}}},
        {"end of table ends the walk", header(127, 4) + Bytes{0, 0} + header(9, 12) + Bytes{0, 0}, {127}, {{}}},
        {"strings cut short", slot + text("ABC"), {9}, {{"AB"}}},
        {"string set cut after a string", slot + text("A") + Bytes{0} + text("BC"), {9}, {{"A", "B"}}},
        {"formatted area ends the data", slot, {9}, {{}}},
        {"fewer than 4 bytes", Bytes{9, 12, 0}, {}, {}},
        {"empty", Bytes{}, {}, {}},
    };
    for (const Case& c : cases) {
        auto got = qv::parseSMBIOS(c.data);
        // ASSERT, because the loop below indexes the expected lists by position.
        ASSERT_EQ(got.size(), c.types.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Type, c.types[i]) << c.what;
            // Formatted includes the four header bytes, so its size equals the length byte and
            // offsets count from the start of the structure.
            EXPECT_EQ(got[i].Formatted.size(), got[i].Formatted.empty() ? 0u : got[i].Formatted[1]) << c.what;
            EXPECT_EQ(got[i].Strings, c.strings[i]) << c.what;
        }
    }
}

TEST(ParseSMBIOS, StringReferencesAndFields) {
    Bytes data = header(9, 12) + text("J6B1") + Bytes{0, 0};
    data[4] = 1;   // designation: string 1
    data[5] = 0xB6;
    auto got = qv::parseSMBIOS(data);
    ASSERT_EQ(got.size(), 1u);
    // Strings are numbered from 1, and the byte at offset 4 holds such a number. Both 0 and a
    // number beyond the set give an empty text.
    EXPECT_EQ(got[0].string(got[0].byteAt(4)), "J6B1");
    EXPECT_EQ(got[0].string(2), "");
    EXPECT_EQ(got[0].string(0), "");
    EXPECT_EQ(got[0].byteAt(5), 0xB6);
    // The area has 12 bytes, so 11 is the last valid offset. Reading further gives 0 and not the
    // "J" of the string that follows.
    EXPECT_EQ(got[0].byteAt(12), 0);  // past the formatted area

    auto padded = qv::parseSMBIOS(header(1, 4) + text("  Acme  ") + Bytes{0, 0});
    // Spaces are trimmed by string() only. The list in Strings keeps them, as "X1 " in the test
    // above shows.
    EXPECT_EQ(padded[0].string(1), "Acme");

    // The string set may run to the end of a 64 KiB table.
    auto longOne = qv::parseSMBIOS(header(1, 4) + text(std::string(60000, 'M').c_str()) + Bytes{0, 0});
    EXPECT_EQ(longOne[0].string(1), std::string(qv::kMaxOutsideText - 1, 'M') + "\u2026");
}

TEST(SMBIOSTableData, HeaderLength) {
    const Bytes tableBytes{1, 2, 3, 4, 5, 6};
    // Builds the eight bytes in front of the table, the last four being its length with the lowest
    // byte first.
    auto raw = [&](std::uint32_t length) {
        return Bytes{0, 3, 4, 0, std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16),
                     std::uint8_t(length >> 24)} +
               tableBytes;
    };
    // A smaller length cuts the table: 4 of the 6 bytes remain. A length of 0 or one beyond the
    // data can't be right, so all the bytes present are used.
    EXPECT_EQ(qv::smbiosTableData(raw(4)), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(qv::smbiosTableData(raw(6)), tableBytes);
    EXPECT_EQ(qv::smbiosTableData(raw(0)), tableBytes);
    EXPECT_EQ(qv::smbiosTableData(raw(7)), tableBytes);
    EXPECT_EQ(qv::smbiosTableData(raw(0xFFFFFFFF)), tableBytes);
    // Seven bytes are fewer than the header needs, which gives an empty table.
    EXPECT_TRUE(qv::smbiosTableData(Bytes{0, 3, 4, 0, 1, 0, 0}).empty());
}

}  // namespace

namespace {

using S = qv::SecurityStatus;
using qv::HardwareSecurity;

TEST(HardwareSecurity, SettingsByteFieldByField) {
    struct Case {
        const char* what;
        Bytes data;
        std::optional<HardwareSecurity> want;
    };
    // A structure of length 4 ends before the settings byte. The check keeps the write inside the
    // buffer, and the settings argument has no effect in that case.
    auto security = [](std::uint8_t settings, std::uint8_t length = 5) {
        Bytes b = header(24, length);
        if (length > 4) b[4] = settings;
        return b + Bytes{0, 0};
    };
    // The byte holds four fields of two bits, read from the top: 00 is Disabled, 01 Enabled, 10
    // NotImplemented and 11 Unknown. So 0x40 enables only the power-on password and 0x04 only the
    // administrator's. The first structure long enough to hold the byte is used, and later ones
    // are not looked at.
    const Case cases[] = {
        // power-on 01, keyboard 10, administrator 01, front panel 11
        {"one of each", security(0b01'10'01'11), HardwareSecurity{S::Enabled, S::NotImplemented, S::Enabled, S::Unknown}},
        {"all disabled", security(0x00), HardwareSecurity{S::Disabled, S::Disabled, S::Disabled, S::Disabled}},
        {"all unknown", security(0xFF), HardwareSecurity{S::Unknown, S::Unknown, S::Unknown, S::Unknown}},
        {"administrator only", security(0b00'00'01'00), HardwareSecurity{S::Disabled, S::Disabled, S::Enabled, S::Disabled}},
        {"power-on only", security(0b01'00'00'10), HardwareSecurity{S::Enabled, S::Disabled, S::Disabled, S::NotImplemented}},
        {"longer structure keeps its byte 4", security(0x40, 7), HardwareSecurity{S::Enabled, S::Disabled, S::Disabled, S::Disabled}},
        {"too short for the settings byte", security(0x44, 4), std::nullopt},
        {"a short one is skipped for the next", security(0x44, 4) + security(0x04), HardwareSecurity{S::Disabled, S::Disabled, S::Enabled, S::Disabled}},
        {"first of two", security(0x40) + security(0x04), HardwareSecurity{S::Enabled, S::Disabled, S::Disabled, S::Disabled}},
        {"after other structures", header(3, 9) + Bytes{0, 0} + security(0x04), HardwareSecurity{S::Disabled, S::Disabled, S::Enabled, S::Disabled}},
        {"none in the table", header(3, 9) + Bytes{0, 0} + header(127, 4) + Bytes{0, 0}, std::nullopt},
        {"past the end of table", header(127, 4) + Bytes{0, 0} + security(0x44), std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = qv::hardwareSecurity(qv::parseSMBIOS(c.data));
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        // Both sides are empty at this point, so there is nothing to compare or dereference.
        if (!got) continue;
        EXPECT_EQ(got->PowerOnPassword, c.want->PowerOnPassword) << c.what;
        EXPECT_EQ(got->KeyboardPassword, c.want->KeyboardPassword) << c.what;
        EXPECT_EQ(got->AdminPassword, c.want->AdminPassword) << c.what;
        EXPECT_EQ(got->FrontPanelReset, c.want->FrontPanelReset) << c.what;
    }
}

TEST(ChassisAssetTag, StringAtOffsetEight) {
    struct Case {
        const char* what;
        Bytes data;
        std::optional<std::string> want;
    };
    // A System Enclosure whose asset tag field names string ref.
    auto enclosure = [](std::uint8_t ref, Bytes strings, std::uint8_t length = 0x15) {
        // Filled with zeros, so no byte other than the one at offset 8 can pass for a string
        // number.
        Bytes b = header(3, length, 0);
        if (length > 8) b[8] = ref;
        // The strings passed in already end in their own zero, so one more closes the set. Without
        // strings both zeros are needed.
        return b + (strings.empty() ? Bytes{0, 0} : strings + Bytes{0});
    };
    // An empty text and no value mean different things: the first is an enclosure that names no
    // usable string, the second means there is no enclosure or it is too short for the field.
    // Length 9 is the smallest that holds offset 8. The tag is trimmed, so " PAT-0042 " loses its
    // spaces, but a placeholder text is passed on for the caller to judge.
    const Case cases[] = {
        {"third string", enclosure(3, text("Acme") + Bytes{0} + text("SN1") + Bytes{0} + text(" PAT-0042 ") + Bytes{0}), "PAT-0042"},
        {"no reference", enclosure(0, text("Acme") + Bytes{0}), ""},
        {"reference past the strings", enclosure(4, text("Acme") + Bytes{0}), ""},
        {"placeholder kept as written", enclosure(1, text("No Asset Tag") + Bytes{0}), "No Asset Tag"},
        {"SMBIOS 2.0 length 9 holds it", enclosure(1, text("TAG") + Bytes{0}, 9), "TAG"},
        {"too short for the field", enclosure(1, text("TAG") + Bytes{0}, 8), std::nullopt},
        {"no enclosure", header(1, 8) + Bytes{0, 0}, std::nullopt},
        {"first enclosure wins", enclosure(1, text("A") + Bytes{0}) + enclosure(1, text("B") + Bytes{0}), "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv::chassisAssetTag(qv::parseSMBIOS(c.data)), c.want) << c.what;
    }
}

}  // namespace
