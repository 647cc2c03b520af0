/*
 * Builds the list of network interfaces from getifaddrs and the attributes under /sys/class/net.
 * getifaddrs gives a record per address, so one interface can appear several times: netInterfaces
 * merges the records by name and reads the /sys attributes only when a name first appears. Those
 * attributes are gathered into a SysNetLink, from which applySysNetLink derives kind, state and
 * speed. The result is ordered by the kernel's interface index.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

#include "base/format.h"
#include "base/text.h"
#include "platform/linux/sysinfo.h"

namespace qv::linux_sys {

namespace {

int prefixLength(const sockaddr* mask) {
    if (!mask) return 0;
    const unsigned char* bytes = nullptr;
    size_t n = 0;
    if (mask->sa_family == AF_INET) {
        bytes = reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(mask)->sin_addr);
        n = 4;
    } else if (mask->sa_family == AF_INET6) {
        bytes = reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr);
        n = 16;
    }
    int bits = 0;
    for (size_t i = 0; i < n; ++i)
        for (int b = 7; b >= 0; --b)
            if (bytes[i] & (1u << b)) ++bits;
    return bits;
}

std::string addressText(const ifaddrs* ifa) {
    char buf[INET6_ADDRSTRLEN] = {};
    // The caller must have checked that the address is present and is IPv4 or IPv6, because the
    // choice below treats whatever isn't AF_INET as IPv6.
    const sockaddr* a = ifa->ifa_addr;
    const void* src = a->sa_family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr);
    if (!inet_ntop(a->sa_family, src, buf, sizeof buf)) return "";
    return qv::sprintf("%s/%d", buf, prefixLength(ifa->ifa_netmask));
}

std::vector<std::string> flagWords(unsigned flags) {
    static const std::pair<unsigned, const char*> table[] = {
        {IFF_UP, "up"}, {IFF_BROADCAST, "broadcast"}, {IFF_LOOPBACK, "loopback"},
        {IFF_POINTOPOINT, "pointtopoint"}, {IFF_MULTICAST, "multicast"}, {IFF_RUNNING, "running"},
    };
    std::vector<std::string> words;
    for (const auto& [bit, word] : table)
        if (flags & bit) words.emplace_back(word);
    return words;
}

std::string sysNet(const std::string& name, const char* file) {
    auto text = readFile("/sys/class/net/" + name + "/" + file);
    // An attribute that can't be read looks the same as an empty one; callers then find no number
    // or word in it and keep their defaults.
    return text.ok() ? trimSpace(*text) : "";
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat doesn't follow a link at the end of the path, so such an entry counts as present
    // whatever its target.
    return lstat(path.c_str(), &st) == 0;
}

// Nothing when the system has no /sys entry for the interface.
std::optional<SysNetLink> readSysNetLink(const std::string& name) {
    const std::string dir = "/sys/class/net/" + name + "/";
    if (!exists(dir)) return std::nullopt;
    SysNetLink link;
    const std::string type = sysNet(name, "type");
    std::from_chars(type.data(), type.data() + type.size(), link.type);
    link.operstate = sysNet(name, "operstate");
    link.speed = sysNet(name, "speed");
    // The DEVTYPE line names the kind of device, and the 8 skips the length of "DEVTYPE=".
    // Interfaces without that line keep an empty devtype.
    if (auto uevent = readFile(dir + "uevent"); uevent.ok()) {
        for (std::string_view line : splitLines(*uevent))
            if (startsWith(line, "DEVTYPE=")) link.devtype = trimSpace(line.substr(8));
    }
    link.wireless = exists(dir + "wireless") || exists(dir + "phy80211");
    link.tun = exists(dir + "tun_flags");
    // Interfaces backed by hardware have this entry; linkKind uses it last, to tell Ethernet from
    // virtual ones.
    link.device = exists(dir + "device");
    return link;
}

// ARPHRD_* codes of <linux/if_arp.h> that matter here.
constexpr int kArpPPP = 512, kArpTunnel = 768, kArpTunnel6 = 769, kArpLoopback = 772, kArpSit = 776,
              kArpIPGRE = 778, kArpIEEE80211 = 801, kArpIP6GRE = 823, kArpNone = 65534;

NetLinkKind linkKind(const SysNetLink& l) {
    // The order of these tests matters. Wi-Fi adapters usually report the Ethernet type code and
    // have a device entry too, so they would end up as Ethernet if the wireless marks weren't
    // tested first.
    if (l.wireless || l.devtype == "wlan" || l.type == kArpIEEE80211) return NetLinkKind::WiFi;
    for (int t : {kArpPPP, kArpTunnel, kArpTunnel6, kArpSit, kArpIPGRE, kArpIP6GRE, kArpNone})
        if (l.type == t) return NetLinkKind::Tunnel;
    // A tap interface carries the Ethernet type code and so passes the loop above; its tun_flags
    // entry is what gives it away.
    if (l.tun || l.devtype == "wireguard") return NetLinkKind::Tunnel;
    if (l.devtype == "bluetooth") return NetLinkKind::Bluetooth;
    // What remains is Ethernet if hardware stands behind it; bridges and the like are virtual.
    return l.device ? NetLinkKind::Ethernet : NetLinkKind::Virtual;
}

// The up flag separates two cases that operstate reports alike: "down" on an enabled interface
// means no carrier, and on a disabled one that it is switched off.
NetLinkState linkState(const std::string& operstate, bool up) {
    if (operstate == "up") return NetLinkState::Connected;
    if (operstate == "dormant") return NetLinkState::Connecting;
    if (operstate == "down" || operstate == "lowerlayerdown" || operstate == "notpresent")
        return up ? NetLinkState::NoCarrier : NetLinkState::Disabled;
    return NetLinkState::Unknown;  // "unknown", "testing": the flags tell
}

}  // namespace

void applySysNetLink(const SysNetLink& link, bool up, NetInterfaceFacts& facts) {
    // Loopback keeps the default kind, state and speed.
    if (link.type == kArpLoopback) return;
    facts.Kind = linkKind(link);
    facts.State = linkState(link.operstate, up);
    // The speed is in megabits: "1000" becomes 1000000000 bits per second. The whole text must be
    // a positive number, so an empty text or the "-1" of an unknown speed leaves SpeedBps alone,
    // and the upper limit keeps the product from overflowing.
    std::int64_t mbps = 0;
    const auto r = std::from_chars(link.speed.data(), link.speed.data() + link.speed.size(), mbps);
    if (r.ec == std::errc() && r.ptr == link.speed.data() + link.speed.size() && mbps > 0 &&
        mbps <= std::numeric_limits<std::int64_t>::max() / 1000000)
        facts.SpeedBps = static_cast<std::uint64_t>(mbps) * 1000000;
}

Result<std::vector<NetInterfaceFacts>> LinuxSysInfo::netInterfaces(const Context&) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Error(std::string("getifaddrs: ") + std::strerror(errno));
    std::vector<std::pair<unsigned, NetInterfaceFacts>> byIndex;
    // Finds the interface's entry or creates it. The reference points into byIndex and holds only
    // until the next entry is added, so the loop asks for it anew with each record.
    auto entry = [&](const ifaddrs* ifa) -> NetInterfaceFacts& {
        for (auto& [idx, f] : byIndex)
            if (f.Name == ifa->ifa_name) return f;
        NetInterfaceFacts f;
        f.Name = ifa->ifa_name;
        f.Flags = flagWords(ifa->ifa_flags);
        std::string mac = sysNet(f.Name, "address");
        if (mac != "00:00:00:00:00:00") f.HardwareAddr = mac;
        std::string mtu = sysNet(f.Name, "mtu");
        std::from_chars(mtu.data(), mtu.data() + mtu.size(), f.MTU);
        if (auto link = readSysNetLink(f.Name)) applySysNetLink(*link, (ifa->ifa_flags & IFF_UP) != 0, f);
        return byIndex.emplace_back(if_nametoindex(ifa->ifa_name), std::move(f)).second;
    };
    for (const ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_name) continue;
        NetInterfaceFacts& f = entry(ifa);
        // ifa_addr may be null, and link-level records have another family. Both still create the
        // entry above, so an interface without an IP address is listed too.
        if (ifa->ifa_addr && (ifa->ifa_addr->sa_family == AF_INET || ifa->ifa_addr->sa_family == AF_INET6)) {
            std::string a = addressText(ifa);
            if (!a.empty()) f.Addrs.push_back(a);
        }
    }
    freeifaddrs(list);
    // if_nametoindex gives 0 for an interface that has since vanished, which puts it first; the
    // stable sort keeps equal indexes in the order they were found.
    std::stable_sort(byIndex.begin(), byIndex.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<NetInterfaceFacts> out;
    for (auto& [idx, f] : byIndex) out.push_back(std::move(f));
    return out;
}

}  // namespace qv::linux_sys
