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

Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// A formatted area of the given type and length: type, length, handle, then
// filler bytes.
Bytes header(std::uint8_t type, std::uint8_t length, std::uint8_t fill = 0x01) {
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
        ASSERT_EQ(got.size(), c.types.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Type, c.types[i]) << c.what;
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
    EXPECT_EQ(got[0].string(got[0].byteAt(4)), "J6B1");
    EXPECT_EQ(got[0].string(2), "");
    EXPECT_EQ(got[0].string(0), "");
    EXPECT_EQ(got[0].byteAt(5), 0xB6);
    EXPECT_EQ(got[0].byteAt(12), 0);  // past the formatted area

    auto padded = qv::parseSMBIOS(header(1, 4) + text("  Acme  ") + Bytes{0, 0});
    EXPECT_EQ(padded[0].string(1), "Acme");

    // The string set may run to the end of a 64 KiB table.
    auto longOne = qv::parseSMBIOS(header(1, 4) + text(std::string(60000, 'M').c_str()) + Bytes{0, 0});
    EXPECT_EQ(longOne[0].string(1), std::string(qv::kMaxOutsideText - 1, 'M') + "\u2026");
}

TEST(SMBIOSTableData, HeaderLength) {
    const Bytes tableBytes{1, 2, 3, 4, 5, 6};
    auto raw = [&](std::uint32_t length) {
        return Bytes{0, 3, 4, 0, std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16),
                     std::uint8_t(length >> 24)} +
               tableBytes;
    };
    EXPECT_EQ(qv::smbiosTableData(raw(4)), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(qv::smbiosTableData(raw(6)), tableBytes);
    EXPECT_EQ(qv::smbiosTableData(raw(0)), tableBytes);
    EXPECT_EQ(qv::smbiosTableData(raw(7)), tableBytes);
    EXPECT_EQ(qv::smbiosTableData(raw(0xFFFFFFFF)), tableBytes);
    EXPECT_TRUE(qv::smbiosTableData(Bytes{0, 3, 4, 0, 1, 0, 0}).empty());
}

}  // namespace
