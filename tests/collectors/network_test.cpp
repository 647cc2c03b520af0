/*
 * Checks the network section in two stages: a general collector builds the interface list from
 * system facts, then a Windows collector refines that list with adapter rows from WMI. The second
 * stage works on the entries of the first, so collectNetwork has to run before it. Status, link
 * state, kind and speed are derived from flags unless the source or WMI gives something more
 * exact. Failures are covered for both stages, and the function that guesses an adapter's kind
 * from its name is tested directly.
 */
#include "collectors/network.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;

// Key of the canned adapter rows in the fake, so it must match the text the Windows collector
// sends.
constexpr const char* kAdapterQuery =
    "SELECT NetConnectionID, Name, NetConnectionStatus, Speed, PhysicalAdapter FROM Win32_NetworkAdapter WHERE "
    "NetConnectionID IS NOT NULL";

// Kind, State and SpeedBps keep their defaults, so an interface built here is judged by its flags
// alone unless a test sets more.
NetInterfaceFacts iface(std::string name, std::vector<std::string> flags, std::vector<std::string> addrs = {},
                        std::string mac = "") {
    NetInterfaceFacts f;
    f.Name = std::move(name);
    f.Flags = std::move(flags);
    f.Addrs = std::move(addrs);
    f.HardwareAddr = std::move(mac);
    f.MTU = 1500;
    return f;
}

// Fails the test on any error, so the case with a failing source calls the collector itself.
Report collectNetwork(FakePlatform& p) {
    Report r = freshReport();
    Error err = NetworkCollector(p.sysinfo).Collect(noDeadline(), r);
    EXPECT_FALSE(err) << err.message();
    return r;
}

std::vector<std::string> names(const Report& r) {
    std::vector<std::string> out;
    for (const auto& n : r.Network.Interfaces) out.push_back(n.Name);
    return out;
}

TEST(NetworkCollector, FlagsAddressesAndOrder) {
    FakePlatform p;
    p.sysinfo.interfaces = std::vector<NetInterfaceFacts>{
        iface("lo", {"up", "loopback", "running"}, {"127.0.0.1/8", "::1/128"}),
        iface("Wi-Fi", {"UP", "broadcast"}, {}, "aa:bb:cc:00:11:22"),
        iface("Ethernet 2", {"broadcast"}),
        iface("Ethernet", {"up", "broadcast", "multicast", "running"}, {"fe80::1/64", "192.168.0.5/24"},
              "00:1a:2b:3c:4d:5e"),
        iface("vEthernet", {"up", "running"}, {"fe80::2/64"}),
    };
    Report r = collectNetwork(p);
    // The interface with a non-loopback IPv4 address moves to the front and loopback to the end,
    // whatever their place in the input. The three between them keep the order of the source, even
    // though one is disabled and another connected.
    EXPECT_EQ(names(r), (std::vector<std::string>{"Ethernet", "Wi-Fi", "Ethernet 2", "vEthernet", "lo"}));

    const NetworkInterface& e = r.Network.Interfaces[0];
    EXPECT_EQ(e.Status, "conectada");
    EXPECT_TRUE(e.Up);
    EXPECT_TRUE(e.LinkUp);
    EXPECT_EQ(e.MAC, "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(e.MTU, 1500);
    // The single address list of the source is split by family, with the prefix length kept. The
    // IPv6 address comes first in the input, so position alone could not sort them.
    EXPECT_EQ(e.IPv4.items(), std::vector<std::string>{"192.168.0.5/24"});
    EXPECT_EQ(e.IPv6.items(), std::vector<std::string>{"fe80::1/64"});
    EXPECT_EQ(e.Kind, "");
    EXPECT_EQ(e.SpeedMbps, 0);

    // "Up" without "running" means enabled but without a carrier; an interface lacking "up" counts
    // as disabled, as the next check shows.
    EXPECT_EQ(r.Network.Interfaces[1].Status, "sem cabo/sinal") << "flags compare without letter case";
    EXPECT_EQ(r.Network.Interfaces[2].Status, "desativada");
    EXPECT_EQ(r.Network.Interfaces[3].Status, "conectada");
    const NetworkInterface& lo = r.Network.Interfaces[4];
    EXPECT_EQ(lo.Status, "loopback");
    EXPECT_EQ(lo.Kind, "loopback");
    EXPECT_TRUE(lo.Loopback);
    // Lists are never null, even when empty.
    EXPECT_FALSE(r.Network.Interfaces[2].IPv4.isNull());
    EXPECT_FALSE(r.Network.Interfaces[2].IPv6.isNull());
    EXPECT_FALSE(r.Network.Interfaces[2].Flags.isNull());
}

TEST(NetworkCollector, LinkFactsOfTheSourceRefineStateKindAndSpeed) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        NetLinkKind kind;
        NetLinkState state;
        std::uint64_t speed;
        const char* wantKind;
        const char* wantStatus;
        bool wantLinkUp;
        i64 wantMbps;
    };
    // Speeds arrive in bits per second and are reported in Mbps: 1'000'000'000 becomes 1000. They
    // are shown only with a live link, so the unplugged cable gives 0 despite its nominal speed,
    // and a tunnel gives 0 even when connected. A known state sets the status directly; an unknown
    // one leaves it to the flags.
    const Case cases[] = {
        {"wired, connected", {"up", "running"}, NetLinkKind::Ethernet, NetLinkState::Connected, 1'000'000'000,
         "Ethernet", "conectada", true, 1000},
        {"Wi-Fi still associating", {"up"}, NetLinkKind::WiFi, NetLinkState::Connecting, 0, "Wi-Fi", "conectando",
         false, 0},
        {"cable out", {"up"}, NetLinkKind::Ethernet, NetLinkState::NoCarrier, 1'000'000'000, "Ethernet",
         "sem cabo/sinal", false, 0},
        {"tunnel: never a speed", {"up", "running"}, NetLinkKind::Tunnel, NetLinkState::Connected, 10'000'000'000,
         "túnel/VPN", "conectada", true, 0},
        {"switched off", {"broadcast"}, NetLinkKind::Virtual, NetLinkState::Disabled, 0, "virtual", "desativada",
         false, 0},
        {"state unknown: the flags tell", {"up", "running"}, NetLinkKind::Unknown, NetLinkState::Unknown,
         100'000'000, "", "conectada", true, 100},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        NetInterfaceFacts f = iface("eth0", c.flags);
        f.Kind = c.kind;
        f.State = c.state;
        f.SpeedBps = c.speed;
        p.sysinfo.interfaces = std::vector<NetInterfaceFacts>{f};
        Report r = collectNetwork(p);
        ASSERT_EQ(r.Network.Interfaces.size(), 1u);
        const NetworkInterface& n = r.Network.Interfaces[0];
        EXPECT_EQ(n.Kind, c.wantKind) << c.what;
        EXPECT_EQ(n.Status, c.wantStatus) << c.what;
        EXPECT_EQ(n.LinkUp, c.wantLinkUp) << c.what;
        EXPECT_EQ(n.SpeedMbps, c.wantMbps) << c.what;
    }
}

TEST(NetworkCollector, SourceFailure) {
    FakePlatform p;
    // The source's message is passed on behind a prefix, and the report still gets an empty,
    // non-null list.
    p.sysinfo.interfaces = Error("getifaddrs: sem memória");
    Report r = freshReport();
    Error err = NetworkCollector(p.sysinfo).Collect(noDeadline(), r);
    EXPECT_EQ(err.message(), "interfaces de rede: getifaddrs: sem memória");
    EXPECT_FALSE(r.Network.Interfaces.isNull());
    EXPECT_TRUE(r.Network.Interfaces.empty());
}

WmiRow adapter(const char* connection, const char* name, std::uint64_t status, std::string speed, bool physical) {
    WmiRow row;
    row.set("NetConnectionID", WmiValue::ofText(connection));
    row.set("Name", WmiValue::ofText(name));
    row.set("NetConnectionStatus", WmiValue::ofUInt(status));
    // An empty speed is sent as a WMI null, which is how a row without a known speed is modelled.
    row.set("Speed", speed.empty() ? WmiValue::null() : WmiValue::ofText(speed));  // uint64 arrives as text
    row.set("PhysicalAdapter", WmiValue::ofBool(physical));
    return row;
}

TEST(WindowsNetLinkCollector, MatchesByConnectionName) {
    FakePlatform p;
    // The first name is lower case while the WMI row says "Ethernet". The match must ignore case,
    // and the spelling of WMI replaces the one in the list, as the expected names show.
    p.sysinfo.interfaces = std::vector<NetInterfaceFacts>{
        iface("ethernet", {"up", "running"}, {"192.168.0.5/24"}),
        iface("Wi-Fi", {"up", "running"}, {"10.0.0.7/24"}),
        iface("Conexão VPN", {"up", "running"}, {"10.8.0.2/24"}),
        iface("vEthernet (WSL)", {"up", "running"}),
        iface("Bluetooth", {"up"}),
        iface("Ethernet 3", {"up", "running"}),
        iface("Desconhecida", {"up"}),
        iface("Loopback Pseudo-Interface 1", {"up", "loopback", "running"}),
    };
    // The first speed is the largest signed 64-bit value and must be reported as 0, not converted.
    // "Ethernet 3" appears twice, first disconnected and then connected without a speed.
    // "Desconhecida" and the loopback interface have no row, so they keep what the first stage
    // found.
    p.wmi.add(kWmiCimv2, kAdapterQuery,
              {adapter("Ethernet", "Intel(R) Ethernet Connection I219-V", 2, "9223372036854775807", true),
               adapter("Wi-Fi", "Intel(R) Wi-Fi 6 AX201 160MHz", 2, "1000000000", true),
               adapter("Conexão VPN", "TAP-Windows Adapter V9", 2, "100000000", false),
               adapter("vEthernet (WSL)", "Hyper-V Virtual Ethernet Adapter", 2, "10000000000", false),
               adapter("Bluetooth", "Bluetooth Device (Personal Area Network)", 7, "3000000", true),
               adapter("Ethernet 3", "Realtek PCIe GbE Family Controller", 7, "1000000000", true),
               adapter("Ethernet 3", "Realtek USB GbE Family Controller", 2, "", true)});
    Report r = collectNetwork(p);
    // Works on the report filled just above; on a fresh one there would be no interfaces to match
    // by name.
    Error err = WindowsNetLinkCollector(p.wmi).Collect(noDeadline(), r);
    ASSERT_FALSE(err) << err.message();

    struct Want {
        const char* name;
        const char* kind;
        const char* status;
        bool linkUp;
        i64 mbps;
    };
    const Want want[] = {
        {"Ethernet", "Ethernet", "conectada", true, 0},  // the driver's placeholder speed
        {"Wi-Fi", "Wi-Fi", "conectada", true, 1000},
        {"Conexão VPN", "túnel/VPN", "conectada", true, 0},
        {"vEthernet (WSL)", "virtual", "conectada", true, 10000},
        {"Bluetooth", "Bluetooth", "sem cabo/sinal", false, 0},
        {"Ethernet 3", "Ethernet", "conectada", true, 0},  // the later row with the same id wins
        {"Desconhecida", "", "sem cabo/sinal", false, 0},
        {"Loopback Pseudo-Interface 1", "loopback", "loopback", true, 0},
    };
    // An assertion rather than an expectation, because the loop below indexes the list by the
    // positions of the expected table.
    ASSERT_EQ(r.Network.Interfaces.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const NetworkInterface& n = r.Network.Interfaces[i];
        EXPECT_EQ(n.Name, want[i].name) << i;
        EXPECT_EQ(n.Kind, want[i].kind) << want[i].name;
        EXPECT_EQ(n.Status, want[i].status) << want[i].name;
        EXPECT_EQ(n.LinkUp, want[i].linkUp) << want[i].name;
        EXPECT_EQ(n.SpeedMbps, want[i].mbps) << want[i].name;
    }
}

TEST(WindowsNetLinkCollector, ConnectionStatusCodes) {
    // Code 2 sets the link up even without the "running" flag, and 0, 4, 5 and 7 take it down in
    // spite of it. For 1 and 8 the status is "connecting" and the link follows the flag, so 8 with
    // "running" still counts as up. Codes such as 3 and 9 change nothing.
    const std::tuple<std::uint64_t, std::vector<std::string>, const char*, bool> cases[] = {
        {0, {"up", "running"}, "desconectada", false},
        {1, {"up"}, "conectando", false},
        {8, {"up", "running"}, "conectando", true},
        {2, {"up"}, "conectada", true},
        {4, {"up", "running"}, "desativada", false},
        {5, {"up", "running"}, "desativada", false},
        {7, {"up", "running"}, "sem cabo/sinal", false},
        {3, {"up", "running"}, "conectada", true},  // other codes: the flags decide
        {9, {}, "desativada", false},
    };
    for (const auto& [code, flags, status, linkUp] : cases) {
        FakePlatform p;
        p.sysinfo.interfaces = std::vector<NetInterfaceFacts>{iface("Ethernet", flags)};
        p.wmi.add(kWmiCimv2, kAdapterQuery, {adapter("Ethernet", "Intel(R) I211", code, "1000000000", true)});
        Report r = collectNetwork(p);
        ASSERT_FALSE(WindowsNetLinkCollector(p.wmi).Collect(noDeadline(), r));
        const NetworkInterface& n = r.Network.Interfaces[0];
        EXPECT_EQ(n.Status, status) << code;
        EXPECT_EQ(n.LinkUp, linkUp) << code;
        // The row offers 1000 Mbps in each case, so a 0 here comes purely from the link being
        // down.
        EXPECT_EQ(n.SpeedMbps, linkUp ? 1000 : 0) << code;
    }
}

TEST(WindowsNetLinkCollector, RefusedQueryLeavesTheList) {
    FakePlatform p;
    p.sysinfo.interfaces = std::vector<NetInterfaceFacts>{iface("eth0", {"up", "running"}, {"10.0.0.2/8"})};
    p.wmi.fail(kWmiCimv2, kAdapterQuery, "0x80041017");
    Report r = collectNetwork(p);
    // Copied before the second stage runs, since Collect changes r in place.
    const Report before = r;
    Error err = WindowsNetLinkCollector(p.wmi).Collect(noDeadline(), r);
    // The refusal is returned as an error with the class name in front, yet the entry must still
    // show the kind and status from the first stage.
    EXPECT_EQ(err.message(), "Win32_NetworkAdapter: 0x80041017");
    ASSERT_EQ(r.Network.Interfaces.size(), 1u);
    EXPECT_EQ(r.Network.Interfaces[0].Name, before.Network.Interfaces[0].Name);
    EXPECT_EQ(r.Network.Interfaces[0].Kind, "");
    EXPECT_EQ(r.Network.Interfaces[0].Status, "conectada");
}

TEST(AdapterKind, FirstRuleThatApplies) {
    // Rule order decides mixed names. Wi-Fi words come first, so "WLAN VPN" is Wi-Fi; tunnel words
    // beat both "Virtual" and the physical flag. Bluetooth is recognised before the flag is used.
    // The flag matters just for names without such a word: physical gives Ethernet, otherwise the
    // adapter is virtual.
    const std::tuple<const char*, bool, NetLinkKind> cases[] = {
        {"Intel(R) Wi-Fi 6 AX201 160MHz", true, NetLinkKind::WiFi},
        {"Qualcomm Atheros 802.11n", true, NetLinkKind::WiFi},
        {"Realtek Wireless LAN", false, NetLinkKind::WiFi},
        {"TAP-Windows Adapter V9", false, NetLinkKind::Tunnel},
        {"WireGuard Tunnel", false, NetLinkKind::Tunnel},
        {"Cisco AnyConnect VPN Virtual Miniport", true, NetLinkKind::Tunnel},
        {"Bluetooth Device (PAN)", true, NetLinkKind::Bluetooth},
        {"Realtek PCIe GbE", true, NetLinkKind::Ethernet},
        {"Hyper-V Virtual Switch", false, NetLinkKind::Virtual},
        {"WLAN VPN", false, NetLinkKind::WiFi},
    };
    for (const auto& [name, physical, kind] : cases) EXPECT_EQ(adapterKind(name, physical), kind) << name;
}

}  // namespace
}  // namespace qv
