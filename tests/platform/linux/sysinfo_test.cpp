/*
 * Checks the Linux probes in two ways. The parser tests hand fixed text, inline or from data
 * files, to free functions and compare exact values, so the host's state doesn't matter to them.
 * The live tests ask the running kernel through LinuxSysInfo, so they compare with sysconf, with
 * the ip tool, or with relations that hold on any host. A BoundedCalls object is built first and
 * passed to LinuxSysInfo, whose methods take a Context and return results that are asserted before
 * they are dereferenced.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "platform/linux/sysinfo.h"

namespace {

namespace ls = qv::linux_sys;

// A missing data file is recorded as a failure and becomes an empty string, so the calling test
// goes on to its own checks. EXPECT is needed here because gtest's ASSERT macros return void and
// can't be used in a function that returns a value.
std::string fixture(const char* name) {
    auto text = ls::readFile(std::string(QUORVEX_TEST_DATA "/platform/") + name);
    EXPECT_TRUE(text.ok()) << text.error().message();
    return text.ok() ? *text : "";
}

TEST(LinuxParsers, CpuinfoGivesOneEntryPerPackage) {
    std::string text = fixture("cpuinfo_2pkg.txt");
    auto entries = ls::parseCpuinfo(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ModelName, "Intel(R) Xeon(R) Silver 4110 CPU @ 2.10GHz");
    EXPECT_EQ(entries[0].VendorID, "GenuineIntel");
    EXPECT_EQ(entries[0].Family, "6");
    EXPECT_EQ(entries[0].Model, "85");
    EXPECT_EQ(entries[0].Stepping, 4);
    EXPECT_DOUBLE_EQ(entries[0].Mhz, 800.123);
    EXPECT_EQ(entries[0].Microcode, "0x2006b06");
    EXPECT_EQ(entries[0].Flags, (std::vector<std::string>{"fpu", "vme", "sse2", "ht", "avx2"}));
    EXPECT_EQ(entries[0].CacheSizeKB, 11264);
    EXPECT_EQ(entries[1].PhysicalID, "1");
    EXPECT_EQ(ls::countLogicalProcessors(text), 4);
    EXPECT_EQ(ls::countPhysicalCores(text), 2);  // core 0 of each package, with a sibling thread each
}

TEST(LinuxParsers, ProcStatBusyShares) {
    // The columns of cpu0 add up to 1000 here and to 1150 afterwards. User and system time grow by
    // 50 + 25 = 75 of those 150 ticks, which gives 50 percent. The "cpu" line without a number is
    // the total and yields no share, hence two results and not three.
    const char* before =
        "cpu  10 0 10 80 0 0 0 0 0 0\n"
        "cpu0 100 0 50 800 50 0 0 0 0 0\n"
        "cpu1 0 0 0 1000 0 0 0 0 0 0\n"
        "intr 1 2 3\nbtime 1714550100\n";
    const char* after =
        "cpu  10 0 10 80 0 0 0 0 0 0\n"
        "cpu0 150 0 75 850 75 0 0 0 0 0\n"  // busy 75 of 150 (iowait is idle)
        "cpu1 0 0 0 1000 0 0 0 0 0 0\n";    // no time passed: 0, not NaN
    auto shares = ls::busyShares(ls::parseProcStat(before), ls::parseProcStat(after));
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_DOUBLE_EQ(shares[0], 50.0);
    EXPECT_EQ(shares[1], 0.0);
    EXPECT_EQ(ls::bootTimeFromStat(before), 1714550100u);
    // The second text has no btime line, and that reads as 0.
    EXPECT_EQ(ls::bootTimeFromStat(after), 0u);
}

TEST(LinuxParsers, MeminfoAndSwap) {
    const char* text =
        "MemTotal:       16000000 kB\nMemFree:         2000000 kB\nMemAvailable:    6000000 kB\n"
        "Buffers:          100000 kB\nCached:          3000000 kB\nSwapTotal:       4000000 kB\n"
        "SwapFree:        3000000 kB\n";
    // Used is Total minus Available, not Total minus Free: 16000000 - 6000000 = 10000000 kB, or
    // 62.5 percent. Free memory alone would give 14000000 kB. The kB figures come out as bytes,
    // times 1024.
    qv::MemoryFacts m = ls::parseMeminfo(text);
    EXPECT_EQ(m.Total, 16000000ULL * 1024);
    EXPECT_EQ(m.Available, 6000000ULL * 1024);
    EXPECT_EQ(m.Free, 2000000ULL * 1024);
    EXPECT_EQ(m.Used, 10000000ULL * 1024);
    EXPECT_DOUBLE_EQ(m.UsedPercent, 62.5);
    qv::SwapFacts s = ls::parseSwap(text);
    EXPECT_EQ(s.Total, 4000000ULL * 1024);
    EXPECT_EQ(s.Used, 1000000ULL * 1024);
    EXPECT_DOUBLE_EQ(s.UsedPercent, 25.0);

    // Without a MemAvailable line, Available is estimated as MemFree + Buffers + Cached, here 10 +
    // 5 + 20 = 35 kB.
    qv::MemoryFacts old = ls::parseMeminfo("MemTotal: 100 kB\nMemFree: 10 kB\nBuffers: 5 kB\nCached: 20 kB\n");
    EXPECT_EQ(old.Available, 35u * 1024);
    // A machine without swap must report 0 percent and not the result of dividing zero by zero.
    EXPECT_EQ(ls::parseSwap("SwapTotal: 0 kB\n").UsedPercent, 0.0);
}

TEST(LinuxParsers, MountsKeepDeviceFileSystems) {
    std::string mounts = fixture("mounts.txt"), fs = fixture("filesystems.txt");
    // The last argument asks for all mounts: false keeps three entries of the file, true gives
    // six. The mount table writes a space inside a path as \040, so the expected "My Disk" also
    // shows that escapes are decoded.
    auto physical = ls::parseMounts(mounts, fs, false);
    ASSERT_EQ(physical.size(), 3u);
    EXPECT_EQ(physical[0].Device, "/dev/nvme0n1p2");
    EXPECT_EQ(physical[0].Mountpoint, "/");
    EXPECT_EQ(physical[0].Fstype, "ext4");
    EXPECT_EQ(physical[0].Opts, (std::vector<std::string>{"rw", "relatime", "errors=remount-ro"}));
    EXPECT_EQ(physical[2].Mountpoint, "/media/ana/My Disk");
    EXPECT_EQ(ls::parseMounts(mounts, fs, true).size(), 6u);
}

TEST(LinuxParsers, OsRelease) {
    auto debian = ls::parseOsRelease("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n");
    EXPECT_EQ(debian.platform, "debian");
    EXPECT_EQ(debian.family, "debian");
    EXPECT_EQ(debian.version, "12");
    // Single quotes are stripped like the double ones above, and an unquoted value is taken as it
    // is. The platform stays the ID itself, while the family comes from ID_LIKE, where debian is
    // chosen although ubuntu stands first.
    auto derived = ls::parseOsRelease("ID=zorin\nID_LIKE='ubuntu debian'\nVERSION_ID=17\n");
    EXPECT_EQ(derived.platform, "zorin");
    EXPECT_EQ(derived.family, "debian");
}

// This machine, as the kernel tells it.
TEST(LinuxSysInfo, AnswersForThisMachine) {
    qv::BoundedCalls calls;
    ls::LinuxSysInfo sys(calls);
    qv::Context ctx = qv::Context::background();
    // True counts logical processors and false counts physical cores. Only the logical count has
    // an exact outside value to compare with; the physical one is held between 1 and that count.
    auto logical = sys.coreCount(ctx, true);
    ASSERT_TRUE(logical.ok());
    EXPECT_EQ(*logical, sysconf(_SC_NPROCESSORS_ONLN));
    auto physical = sys.coreCount(ctx, false);
    ASSERT_TRUE(physical.ok());
    EXPECT_GE(*physical, 1);
    EXPECT_LE(*physical, *logical);

    // The shares are measured over 100 ms, one for each logical processor, so the length of the
    // list must match the count read above.
    auto busy = sys.busyPercent(ctx, std::chrono::milliseconds(100));
    ASSERT_TRUE(busy.ok());
    ASSERT_EQ(static_cast<long>(busy->size()), *logical);
    for (double b : *busy) EXPECT_TRUE(b >= 0 && b <= 100) << b;

    auto mem = sys.memory(ctx);
    ASSERT_TRUE(mem.ok());
    EXPECT_GT(mem->Total, 0u);
    // The sum holds exactly, however busy the machine is, as long as Used is derived from Total
    // and Available of the same reading.
    EXPECT_EQ(mem->Used + mem->Available, mem->Total);

    auto ifs = sys.netInterfaces(ctx);
    ASSERT_TRUE(ifs.ok()) << ifs.error().message();
    // Without this flag, a list that lacks "lo" would skip both checks in the loop and the test
    // would pass.
    bool loopback = false;
    for (const auto& i : *ifs) {
        if (i.Name != "lo") continue;
        loopback = true;
        EXPECT_NE(std::find(i.Flags.begin(), i.Flags.end(), "loopback"), i.Flags.end());
        EXPECT_NE(std::find(i.Addrs.begin(), i.Addrs.end(), "127.0.0.1/8"), i.Addrs.end());
    }
    EXPECT_TRUE(loopback);

    auto root = sys.usage(ctx, "/");
    ASSERT_TRUE(root.ok()) << root.error().message();
    EXPECT_GT(root->Total, 0u);
    EXPECT_FALSE(root->Fstype.empty());
    // A path that doesn't exist must come back as an error and not as a usage of zero.
    EXPECT_FALSE(sys.usage(ctx, "/no/such/mount").ok());
}

// What /sys/class/net tells of a link, in the report's terms.
TEST(LinuxParsers, SysNetLink) {
    using K = qv::NetLinkKind;
    using S = qv::NetLinkState;
    struct Case {
        const char* what;
        ls::SysNetLink link;
        bool up;
        K kind;
        S state;
        std::uint64_t speed;
    };
    // Fills a SysNetLink the way the sysfs files would, with speed and operstate still as text, so
    // that the cases also cover how the text is converted.
    auto link = [](int type, const char* oper, const char* speed, const char* devtype, bool wireless, bool tun,
                   bool device) {
        ls::SysNetLink l;
        l.type = type;
        l.operstate = oper;
        l.speed = speed;
        l.devtype = devtype;
        l.wireless = wireless;
        l.tun = tun;
        l.device = device;
        return l;
    };
    // Speed is text in Mbit/s: "1000" becomes 1'000'000'000 bit/s, while "-1", an empty text,
    // trailing garbage and an overflowing number all become 0. An interface that is not up is
    // Disabled even when operstate is the same "down" that means NoCarrier for one that is up. The
    // same type 1 is Ethernet with a device behind it and Virtual without one, unless the
    // wireless, tun or devtype marks say otherwise.
    const Case cases[] = {
        {"wired card, connected", link(1, "up", "1000", "", false, false, true), true, K::Ethernet, S::Connected,
         1'000'000'000},
        {"virtio card, speed unknown", link(1, "up", "-1", "", false, false, true), true, K::Ethernet, S::Connected,
         0},
        {"cable out", link(1, "down", "", "", false, false, true), true, K::Ethernet, S::NoCarrier, 0},
        {"switched off", link(1, "down", "", "", false, false, true), false, K::Ethernet, S::Disabled, 0},
        {"Wi-Fi associating", link(1, "dormant", "", "wlan", true, false, true), true, K::WiFi, S::Connecting, 0},
        {"tap device", link(1, "unknown", "10", "", false, true, false), true, K::Tunnel, S::Unknown, 10'000'000},
        {"WireGuard", link(65534, "unknown", "", "wireguard", false, false, false), true, K::Tunnel, S::Unknown, 0},
        {"PPP", link(512, "unknown", "", "", false, false, false), true, K::Tunnel, S::Unknown, 0},
        {"Bluetooth PAN", link(1, "up", "", "bluetooth", false, false, true), true, K::Bluetooth, S::Connected, 0},
        {"bridge", link(1, "lowerlayerdown", "", "bridge", false, false, false), true, K::Virtual, S::NoCarrier,
         0},
        {"speed in garbage", link(1, "up", "12x", "", false, false, false), true, K::Virtual, S::Connected, 0},
        {"speed too large", link(1, "up", "99999999999999999999", "", false, false, true), true, K::Ethernet,
         S::Connected, 0},
        {"loopback stays as it is", link(772, "unknown", "", "", false, false, false), true, K::Unknown, S::Unknown,
         0},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh object, because the loopback case expects Kind to keep its
        // initial value and would otherwise see the kind of the case before.
        qv::NetInterfaceFacts f;
        ls::applySysNetLink(c.link, c.up, f);
        EXPECT_EQ(f.Kind, c.kind) << c.what;
        EXPECT_EQ(f.State, c.state) << c.what;
        EXPECT_EQ(f.SpeedBps, c.speed) << c.what;
    }
}

// The interface names are those the system's own tool lists, in its order.
TEST(LinuxSysInfo, InterfaceNamesEqualIpLink) {
    FILE* p = popen("ip -o link 2>/dev/null", "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // popen succeeds even when ip is not installed, since it only starts a shell. The missing tool
    // shows up as a nonzero exit status or as empty output, and the test is then skipped.
    if (pclose(p) != 0 || out.empty()) GTEST_SKIP() << "ip is not available";
    std::vector<std::string> want;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // "2: eth0@if5: <BROADCAST,...>": the name ends at ":" or at "@peer".
        const size_t start = line.find(": ") + 2;
        // The search begins at the name, past the colon of the index. In "2: eth0@if5:" start is 3
        // and end is 7, which leaves "eth0".
        const size_t end = line.find_first_of("@:", start);
        want.push_back(line.substr(start, end - start));
    }
    qv::BoundedCalls calls;
    ls::LinuxSysInfo sys(calls);
    auto ifs = sys.netInterfaces(qv::Context::background());
    ASSERT_TRUE(ifs.ok()) << ifs.error().message();
    std::vector<std::string> got;
    for (const auto& i : *ifs) got.push_back(i.Name);
    EXPECT_EQ(got, want);
}

}  // namespace
