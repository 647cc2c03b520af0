/*
 * Turns the system's interface facts into report entries and holds the link rules that the WMI
 * collector shares. interfaceFrom derives a first state from the flags, then applyLink lays kind,
 * finer state and speed over it when the source supplied them. Collect converts each fact and
 * finally sorts the list so that the interface most likely in use comes first.
 */
#include "collectors/network.h"

#include <algorithm>

#include "base/text.h"

namespace qv {

namespace {

bool hasFlag(const std::vector<std::string>& flags, std::string_view word) {
    return std::any_of(flags.begin(), flags.end(), [&](const std::string& f) { return equalFoldASCII(f, word); });
}

std::string kindText(NetLinkKind kind) {
    switch (kind) {
        case NetLinkKind::WiFi: return "Wi-Fi";
        case NetLinkKind::Tunnel: return "túnel/VPN";
        case NetLinkKind::Bluetooth: return "Bluetooth";
        case NetLinkKind::Ethernet: return "Ethernet";
        case NetLinkKind::Virtual: return "virtual";
        case NetLinkKind::Unknown: break;
    }
    return "";
}

// Drivers that do not know their speed report placeholders such as 2^63 - 1.
constexpr std::uint64_t kMaxSpeedBps = 999'999'999'999;

NetworkInterface interfaceFrom(const NetInterfaceFacts& f) {
    NetworkInterface n;
    n.Name = f.Name;
    n.MAC = toUpperASCII(f.HardwareAddr);
    n.MTU = f.MTU;
    n.Flags = List<Text>(f.Flags);
    n.IPv4.setEmpty();
    n.IPv6.setEmpty();
    n.Up = hasFlag(f.Flags, "up");
    n.LinkUp = hasFlag(f.Flags, "running");
    n.Loopback = hasFlag(f.Flags, "loopback");
    if (n.Loopback) n.Kind = "loopback";
    // flagStatus reads Up, LinkUp and Loopback, so these have to be set before this call.
    n.Status = flagStatus(n);
    // IPv6 text contains a colon and dotted IPv4 text does not, which is enough to choose the
    // list.
    for (const std::string& a : f.Addrs) (a.find(':') != std::string::npos ? n.IPv6 : n.IPv4).push_back(a);
    // Loopback is kept out so that its kind and status stay "loopback"; with no link facts at all,
    // the flags' result stands.
    if (!n.Loopback && (f.Kind != NetLinkKind::Unknown || f.State != NetLinkState::Unknown || f.SpeedBps != 0))
        applyLink(n, f.Kind, f.State, f.SpeedBps);
    return n;
}

}  // namespace

std::string flagStatus(const NetworkInterface& iface) {
    if (iface.Loopback) return "loopback";
    if (!iface.Up) return "desativada";
    return iface.LinkUp ? "conectada" : "sem cabo/sinal";
}

void applyLink(NetworkInterface& n, NetLinkKind kind, NetLinkState state, std::uint64_t speedBps) {
    // An unknown kind keeps the one already set instead of blanking it.
    if (kind != NetLinkKind::Unknown) n.Kind = kindText(kind);
    switch (state) {
        case NetLinkState::Disconnected: n.LinkUp = false; n.Status = "desconectada"; break;
        // Connecting leaves LinkUp as the flags set it, whereas the other known states override
        // it.
        case NetLinkState::Connecting: n.Status = "conectando"; break;
        case NetLinkState::Connected: n.LinkUp = true; n.Status = "conectada"; break;
        case NetLinkState::Disabled: n.LinkUp = false; n.Status = "desativada"; break;
        case NetLinkState::NoCarrier: n.LinkUp = false; n.Status = "sem cabo/sinal"; break;
        case NetLinkState::Unknown: n.Status = flagStatus(n); break;
    }
    // Tested after the switch because the state may just have changed LinkUp. The division
    // truncates, so 866,700,000 bit/s is stored as 866; a speed of 0 or above the cap leaves
    // SpeedMbps as it was.
    if (n.LinkUp && speedBps >= 1 && speedBps <= kMaxSpeedBps && kind != NetLinkKind::Tunnel)
        n.SpeedMbps = static_cast<i64>(speedBps / 1'000'000);
}

NetLinkKind adapterKind(std::string_view adapterName, bool physical) {
    const std::string name = toLowerASCII(adapterName);
    auto any = [&](std::initializer_list<std::string_view> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](std::string_view w) { return name.find(w) != std::string::npos; });
    };
    // The first matching group wins, so a name with both "wireless" and "bluetooth" counts as
    // Wi-Fi. The words must be lower case, since the name was lowered before the search.
    if (any({"wi-fi", "wireless", "wlan", "802.11"})) return NetLinkKind::WiFi;
    if (any({"vpn", "tap-", "wireguard", "tunnel"})) return NetLinkKind::Tunnel;
    if (any({"bluetooth"})) return NetLinkKind::Bluetooth;
    return physical ? NetLinkKind::Ethernet : NetLinkKind::Virtual;
}

Error NetworkCollector::Collect(const Context& ctx, Report& report) {
    List<NetworkInterface>& out = report.Network.Interfaces;
    // Emptied before the source is asked, so a failure leaves an empty list and no earlier
    // entries.
    out = List<NetworkInterface>::emptyList();
    auto facts = sysinfo_.netInterfaces(ctx);
    if (!facts.ok()) return facts.error().wrap("interfaces de rede: ");
    for (const NetInterfaceFacts& f : *facts) out.push_back(interfaceFrom(f));
    // Real links first, the one carrying IPv4 traffic at the top, loopback last.
    auto rank = [](const NetworkInterface& n) { return (n.Loopback ? 2 : 0) + (n.LinkUp && !n.IPv4.empty() ? 0 : 1); };
    // Rank 0 is a linked interface with IPv4, 1 any other real one, and 2 or 3 loopback. The
    // stable sort keeps the source's order among equals.
    std::stable_sort(out.items().begin(), out.items().end(),
                     [&](const NetworkInterface& a, const NetworkInterface& b) { return rank(a) < rank(b); });
    return Error();
}

}  // namespace qv
