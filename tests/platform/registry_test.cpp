/*
 * Checks the registry layer in two halves that never touch a real registry. The first test fills a
 * FakeRegistry and reads it back through the typed helpers such as regString and regInteger,
 * covering case, type mismatches, listings and denied keys. The others give raw type codes and
 * bytes to decodeRegistryValue and compare the RegValue that comes back, above all where texts end
 * and what happens to short, odd or overlong data.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/fake_registry.h"

namespace {

using qv::RegRoot;
using qv::RegValue;

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

TEST(FakeRegistry, TypedReadsKeysAndListings) {
    qv::FakeRegistry reg;
    reg.set(RegRoot::LocalMachine, kCurrentVersion, "ProductName", RegValue::ofString("Windows 10 Pro"));
    reg.set(RegRoot::LocalMachine, kCurrentVersion, "UBR", RegValue::ofDword(3803));
    reg.set(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 0", "Driver", RegValue::ofString("storahci"));
    reg.set(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "Ids", RegValue::ofStrings({"a", "b"}));
    reg.set(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "EDID", RegValue::ofBinary({0, 255}));
    reg.set(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "Size", RegValue::ofQword(1ULL << 33));

    // Written in lower case while the key and value were stored in mixed case, because lookups
    // must ignore case as Windows does.
    auto name = qv::regString(reg, RegRoot::LocalMachine, "software\\microsoft\\windows nt\\currentversion", "productname");
    ASSERT_TRUE(name.ok()) << name.error().message();
    EXPECT_EQ(*name, "Windows 10 Pro");
    EXPECT_EQ(*qv::regInteger(reg, RegRoot::LocalMachine, kCurrentVersion, "UBR"), 3803u);
    // The same helper reads 32-bit and 64-bit numbers. 1 << 33 doesn't fit in 32 bits, so a
    // narrowing on the way would show.
    EXPECT_EQ(*qv::regInteger(reg, RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "Size"), 1ULL << 33);
    EXPECT_EQ(*qv::regStrings(reg, RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "Ids"),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*qv::regBinary(reg, RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1", "EDID"),
              (std::vector<std::uint8_t>{0, 255}));

    // Wrong type, missing value, missing key, other root.
    EXPECT_FALSE(qv::regString(reg, RegRoot::LocalMachine, kCurrentVersion, "UBR").ok());
    EXPECT_FALSE(qv::regInteger(reg, RegRoot::LocalMachine, kCurrentVersion, "ProductName").ok());
    EXPECT_FALSE(qv::regString(reg, RegRoot::LocalMachine, kCurrentVersion, "CSDVersion").ok());
    // openKey returns an error object that is true on failure, so EXPECT_TRUE means the key can't
    // be opened and EXPECT_FALSE means it can.
    EXPECT_TRUE(reg.openKey(RegRoot::LocalMachine, "SOFTWARE\\Nope"));
    EXPECT_TRUE(reg.openKey(RegRoot::CurrentUser, kCurrentVersion));
    EXPECT_FALSE(reg.openKey(RegRoot::LocalMachine, "SOFTWARE\\Microsoft"));  // parents exist

    auto ports = reg.subkeys(RegRoot::LocalMachine, "SYSTEM\\Scsi");
    ASSERT_TRUE(ports.ok());
    // Only the names of direct children are listed, without the path in front of them.
    EXPECT_EQ(*ports, (std::vector<std::string>{"Scsi Port 0", "Scsi Port 1"}));
    // Value names come back in the order in which they were set, not sorted.
    EXPECT_EQ(*reg.valueNames(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 1"),
              (std::vector<std::string>{"Ids", "EDID", "Size"}));

    // The value is still stored, but from here on reading the key fails with this text, which
    // regString has to pass on unchanged.
    reg.deny(RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 0", "Acesso negado.");
    auto denied = qv::regString(reg, RegRoot::LocalMachine, "SYSTEM\\Scsi\\Scsi Port 0", "Driver");
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.error().message(), "Acesso negado.");
}

// Bytes as RegQueryValueExW hands them over, UTF-16 little-endian.
std::vector<std::uint8_t> wide(std::u16string_view s) {
    // Splitting each unit by hand puts the low byte first whatever the machine's byte order. Zeros
    // inside the view are kept, and no terminator is added, so the cases must write their own.
    std::vector<std::uint8_t> out;
    for (char16_t c : s) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

using namespace std::string_literals;

TEST(DecodeRegistryValue, TextsEndAtTheirFirstZero) {
    using qv::RegType;
    struct Case {
        const char* what;
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
        RegType wantType;
        std::string wantText;
    };
    // The s suffix keeps the zero in the literal; through a plain pointer the text would stop
    // before it. Six units make 12 bytes, and the extra one brings the count to 13.
    auto odd = wide(u"Intel\0"s);
    odd.push_back(0x41);
    // Whatever follows the first zero is leftover data and must not reach the text. With no zero
    // the text runs to the last whole unit: 41 00 42 gives "A", and the half unit is dropped.
    const Case cases[] = {
        {"terminated", 1, wide(u"Intel(R) Core\u2122\0"s), RegType::String, "Intel(R) Core™"},
        {"unterminated", 1, wide(u"Intel"), RegType::String, "Intel"},
        {"bytes after the zero", 1, wide(u"PC\0segredo antigo\0"s), RegType::String, "PC"},
        {"expand string after the zero", 2, wide(u"%SystemRoot%\0lixo"s), RegType::ExpandString,
         "%SystemRoot%"},
        {"odd byte count", 1, odd, RegType::String, "Intel"},
        {"odd byte, no zero", 1, {0x41, 0x00, 0x42}, RegType::String, "A"},
        {"empty", 1, {}, RegType::String, ""},
        {"only a zero", 1, {0, 0}, RegType::String, ""},
        {"longer than the program keeps", 1, wide(std::u16string(50000, u'\u00e9')), RegType::String,
         [] {
             std::string s;
             // Runs kMaxOutsideText - 1 times, leaving room for the ellipsis. The letter takes two
             // bytes in UTF-8, so the case shows that the limit counts characters and not bytes.
             for (size_t i = 0; i + 1 < qv::kMaxOutsideText; ++i) s += "\u00e9";
             return s + "\u2026";
         }()},
    };
    for (const Case& c : cases) {
        RegValue v = qv::decodeRegistryValue(c.type, c.bytes);
        EXPECT_EQ(v.type, c.wantType) << c.what;
        EXPECT_EQ(v.text, c.wantText) << c.what;
    }
}

RegValue decode(std::uint32_t type, std::vector<std::uint8_t> bytes) { return qv::decodeRegistryValue(type, bytes); }

TEST(DecodeRegistryValue, NumbersListsAndBytes) {
    using qv::RegType;
    // The lowest byte comes first: 0x0E * 256 + 0xDB = 3584 + 219 = 3803. Bytes after the fourth
    // are ignored, and missing ones count as zero.
    EXPECT_EQ(decode(4, {0xDB, 0x0E, 0, 0}).number, 3803u);
    EXPECT_EQ(decode(4, {0xDB, 0x0E, 0, 0, 0xFF}).number, 3803u) << "extra bytes";
    EXPECT_EQ(decode(4, {0xDB}).number, 0xDBu) << "short";
    // The 2 stands in byte 4 and so counts 2 * 2^32, which is 2^33.
    EXPECT_EQ(decode(11, {0, 0, 0, 0, 2, 0, 0, 0}).number, 1ULL << 33);
    RegValue multi = decode(7, wide(u"a\0bc\0\0"s));
    EXPECT_EQ(multi.type, RegType::MultiString);
    // The empty text at the end closes the list and is not an element. A list that breaks off
    // without any zero still yields its last text.
    EXPECT_EQ(multi.texts, (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(decode(7, wide(u"sem fim")).texts, std::vector<std::string>{"sem fim"});
    RegValue longOne = decode(7, wide(u"a\0"s + std::u16string(5000, u'b')));
    ASSERT_EQ(longOne.texts.size(), 2u);
    // The length limit applies to each text by itself, so the short first one stays as it is.
    EXPECT_EQ(qv::utf8Length(longOne.texts[1]), qv::kMaxOutsideText);
    RegValue bin = decode(3, {1, 0, 2});
    EXPECT_EQ(bin.type, RegType::Binary);
    EXPECT_EQ(bin.bytes, (std::vector<std::uint8_t>{1, 0, 2}));
    // An unknown type code is no error; the value is marked Other.
    EXPECT_EQ(decode(0x1234, {9}).type, RegType::Other);
}

}  // namespace
