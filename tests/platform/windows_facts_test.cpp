/*
 * Tests the Windows facts that are worked out from plain data, so no real Windows calls are
 * involved. Names and the machine GUID are read from a FakeRegistry filled by each test. The
 * topology tests build processor records byte by byte, join them into one buffer and pass it to
 * walkProcessorTopology, including records whose sizes or counts lie. The remaining tests give
 * numbers or bytes straight to the formatting functions and compare the text.
 */
#include "platform/windows_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/fake_registry.h"

namespace {

using qv::RegRoot;
using qv::RegValue;

// A null build leaves CurrentBuildNumber out of the registry altogether, which is different from
// an empty value.
qv::FakeRegistry currentVersion(const char* product, const char* build) {
    qv::FakeRegistry reg;
    reg.set(RegRoot::LocalMachine, qv::kWindowsCurrentVersionKey, "ProductName", RegValue::ofString(product));
    if (build) reg.set(RegRoot::LocalMachine, qv::kWindowsCurrentVersionKey, "CurrentBuildNumber", RegValue::ofString(build));
    return reg;
}

TEST(WindowsFacts, PlatformName) {
    struct Case {
        const char* product;
        const char* build;
        const char* want;
    };
    // Build 22631 turns the registry's "Windows 10" into 11, while 21999 and a missing build leave
    // it alone. A server name keeps its year, and a name that already starts with "Microsoft" does
    // not get the word twice.
    const Case cases[] = {
        {"Windows 10 Pro", "22631", "Microsoft Windows 11 Pro"},
        {"Windows 10 Pro", "21999", "Microsoft Windows 10 Pro"},
        {"Windows 10 Home", nullptr, "Microsoft Windows 10 Home"},
        {"Microsoft Windows XP", "2600", "Microsoft Windows XP"},
        {"Windows 7 Professional", "7601", "Microsoft Windows 7 Professional"},
        {"Windows Server 2022 Standard", "20348", "Microsoft Windows Server 2022 Standard"},
    };
    for (const Case& c : cases) {
        qv::FakeRegistry reg = currentVersion(c.product, c.build);
        EXPECT_EQ(qv::windowsPlatformName(reg), c.want) << c.product << " " << (c.build ? c.build : "-");
    }
    qv::FakeRegistry sp = currentVersion("Windows 7 Professional", "7601");
    sp.set(RegRoot::LocalMachine, qv::kWindowsCurrentVersionKey, "CSDVersion", RegValue::ofString("Service Pack 1"));
    EXPECT_EQ(qv::windowsPlatformName(sp), "Microsoft Windows 7 Professional Service Pack 1");
    // An empty service pack must not leave a trailing space behind the name.
    sp.set(RegRoot::LocalMachine, qv::kWindowsCurrentVersionKey, "CSDVersion", RegValue::ofString(""));
    EXPECT_EQ(qv::windowsPlatformName(sp), "Microsoft Windows 7 Professional");
}

TEST(WindowsFacts, FamilyVersionArchitecture) {
    EXPECT_EQ(qv::windowsPlatformFamily(1), "Standalone Workstation");
    EXPECT_EQ(qv::windowsPlatformFamily(2), "Server (Domain Controller)");
    EXPECT_EQ(qv::windowsPlatformFamily(3), "Server");
    // An unknown product type gives an empty text, not an error.
    EXPECT_EQ(qv::windowsPlatformFamily(0), "");
    // Build and revision appear twice, so 10, 0, 19045 and 4651 give "10.0.19045.4651 Build
    // 19045.4651".
    EXPECT_EQ(qv::windowsKernelVersion(10, 0, 19045, 4651), "10.0.19045.4651 Build 19045.4651");
    EXPECT_EQ(qv::windowsKernelVersion(6, 1, 7601, 0), "6.1.7601.0 Build 7601.0");
    // The level matters only for architecture 0, 32-bit x86, and is held to the range 3 to 6:
    // level 2 gives i386 and 15 gives i686. An unknown architecture gives an empty text.
    const std::tuple<unsigned, unsigned, const char*> arches[] = {
        {9, 6, "x86_64"}, {12, 0, "aarch64"}, {5, 0, "arm"}, {6, 0, "ia64"}, {0, 2, "i386"},
        {0, 3, "i386"}, {0, 5, "i586"}, {0, 6, "i686"}, {0, 15, "i686"}, {99, 0, ""},
    };
    for (const auto& [arch, level, want] : arches) EXPECT_EQ(qv::windowsKernelArch(arch, level), want) << arch << "/" << level;
}

TEST(WindowsFacts, MachineGuid) {
    qv::FakeRegistry reg;
    EXPECT_FALSE(qv::windowsMachineGuid(reg).ok());
    reg.set(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid",
            RegValue::ofString("6A4B5C2D-1111-2222-3333-444455556666"));
    auto guid = qv::windowsMachineGuid(reg);
    ASSERT_TRUE(guid.ok());
    // The registry holds capitals here; the result must be in lower case.
    EXPECT_EQ(*guid, "6a4b5c2d-1111-2222-3333-444455556666");
    // A value that is present but not shaped like a GUID is an error, just like a missing one.
    reg.set(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid", RegValue::ofString("{abc}"));
    EXPECT_FALSE(qv::windowsMachineGuid(reg).ok());
}

namespace topology {

// Records of GetLogicalProcessorInformationEx, laid out as Windows writes them.
using Bytes = std::vector<std::uint8_t>;

// Writes v lowest byte first, so 48 in four bytes becomes 30 00 00 00 in hexadecimal. Nothing
// checks the range: at + width must not pass the end of b.
void put(Bytes& b, size_t at, std::uint64_t v, size_t width) {
    for (size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// At least the header, whatever size it claims.
Bytes record(std::uint32_t relationship, size_t size) {
    // The buffer is never shorter than the 8-byte header, yet the size field keeps what was asked:
    // record(1, 4) makes 8 bytes that claim to be 4.
    Bytes r(std::max<size_t>(size, 8));
    put(r, qv::slpi::kRelationship, relationship, 4);
    put(r, qv::slpi::kSize, size, 4);
    return r;
}

// A core with one mask per group; size 0 means the size Windows gives it.
Bytes core(std::vector<std::uint64_t> masks, size_t size = 0, int groupCount = -1) {
    Bytes r = record(qv::slpi::kCore, size ? size : qv::slpi::kGroupMasks + 16 * std::max<size_t>(1, masks.size()));
    // The two guards skip fields that do not fit, so a deliberately short record can be built
    // without writing past its buffer. A negative groupCount means the true number of masks;
    // another value lets the record lie.
    if (r.size() >= qv::slpi::kGroupCount + 2)
        put(r, qv::slpi::kGroupCount, groupCount >= 0 ? groupCount : masks.size(), 2);
    for (size_t g = 0; g < masks.size() && qv::slpi::kGroupMasks + 16 * g + 8 <= r.size(); ++g)
        put(r, qv::slpi::kGroupMasks + 16 * g, masks[g], 8);
    return r;
}

Bytes cache(int level, std::uint32_t bytes, size_t size = 48) {
    Bytes r = record(qv::slpi::kCache, size);
    // One byte is written here and four on the next line, hence the different bounds.
    if (r.size() > qv::slpi::kCacheLevel) r[qv::slpi::kCacheLevel] = static_cast<std::uint8_t>(level);
    if (r.size() >= qv::slpi::kCacheSize + 4) put(r, qv::slpi::kCacheSize, bytes, 4);
    return r;
}

Bytes package() { return record(qv::slpi::kPackage, 48); }

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    // Records lie back to back without padding, so each one's size field is the step to the next.
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ProcessorTopology, CountsWhatFitsAndStopsAtTheFirstDamagedRecord) {
    struct Case {
        const char* what;
        Bytes bytes;
        int packages, cores, logical;
        std::uint64_t cacheBytes;
    };
    Bytes truncated = join({package(), core({0b11})});
    // The core still claims its full size but is one byte short, so it must not be counted; the
    // package before it still is.
    truncated.resize(truncated.size() - 1);
    Bytes hugeSize = core({0b1});
    // Adding a size this close to 2^32 to a 32-bit position would wrap round and seem to fit, so
    // it must be judged against the bytes that remain.
    put(hugeSize, qv::slpi::kSize, 0xFFFFFFF0u, 4);
    // In the first case the masks 0b11 and 0b1100 have two bits set each, giving 4 logical
    // processors, and the cache figure is the largest one, 12 << 20, not the sum. Where a damaged
    // record is followed by good ones, those are not counted: the record claiming 9 groups leaves
    // 1 core although a valid core comes after it. Unknown relationships are not damage and are
    // stepped over by their size.
    const Case cases[] = {
        {"two cores with two threads, L2 and L3", join({package(), core({0b11}), core({0b1100}), cache(2, 1 << 20),
                                                        cache(3, 12 << 20), cache(1, 32 << 10)}),
         1, 2, 4, 12 << 20},
        {"a core in two groups", join({package(), core({0b1, 0b1})}), 1, 1, 2, 0},
        {"empty", {}, 0, 0, 0, 0},
        {"a header cut short", Bytes(6), 0, 0, 0, 0},
        {"the last record reaches past the end", truncated, 1, 0, 0, 0},
        {"a size past the end", join({package(), hugeSize, core({0b1})}), 1, 0, 0, 0},
        {"a size of zero", join({package(), record(qv::slpi::kCore, 0), core({0b1})}), 1, 0, 0, 0},
        {"a size below the header", join({package(), record(1, 4), core({0b1})}), 1, 0, 0, 0},
        {"more groups than the record holds", join({core({0b1}), core({0b1}, 48, 9), core({0b1})}), 0, 1, 1, 0},
        {"a core too short for its mask", join({core({0b1}), core({}, 24, 0)}), 0, 1, 1, 0},
        {"a cache too short for its size", join({cache(2, 4096), cache(3, 0, 12), cache(3, 8192)}), 0, 0, 0, 4096},
        {"unknown relationships are stepped over", join({record(4, 80), core({0b1}), record(7, 8)}), 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        qv::ProcessorTopology t = qv::walkProcessorTopology(c.bytes);
        EXPECT_EQ(t.packages, c.packages) << c.what;
        EXPECT_EQ(t.cores, c.cores) << c.what;
        EXPECT_EQ(t.logical, c.logical) << c.what;
        EXPECT_EQ(t.largestCacheBytes, c.cacheBytes) << c.what;
    }
}

}  // namespace topology

TEST(HardwareAddress, NeverReadsPastTheBytesItHas) {
    const std::uint8_t mac[8] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70};
    EXPECT_EQ(qv::hardwareAddressText(mac, 6), "00:1a:2b:3c:4d:5e");
    // A length of zero gives an empty text, with no stray colon.
    EXPECT_EQ(qv::hardwareAddressText(mac, 0), "");
    EXPECT_EQ(qv::hardwareAddressText(mac, 8), "00:1a:2b:3c:4d:5e:6f:70");
    // The shorter of the stated length and the span decides: 255 stops at the 8 bytes there are.
    EXPECT_EQ(qv::hardwareAddressText(mac, 255), "00:1a:2b:3c:4d:5e:6f:70") << "a length beyond the array";
    // Here the span is the shorter one, so three bytes come out although six were announced.
    EXPECT_EQ(qv::hardwareAddressText(std::span<const std::uint8_t>(mac, 3), 6), "00:1a:2b");
}

}  // namespace
