/*
 * Refines the interfaces already in the report with what WMI knows of their adapters, so the list
 * has to be filled before this collector runs. Collect indexes the rows by lower-cased connection
 * name and hands each match's kind, state and speed to applyLink. A failed query returns its error
 * before any interface is touched.
 */
#include <map>

#include "base/text.h"
#include "collectors/network.h"

namespace qv {

namespace {

struct Win32NetworkAdapter {
    Text NetConnectionID, Name;
    std::uint16_t NetConnectionStatus = 0;
    u64 Speed = 0;
    bool PhysicalAdapter = false;
};
constexpr auto wmiFields(Win32NetworkAdapter*) {
    using T = Win32NetworkAdapter;
    return std::tuple{wmiField("NetConnectionID", &T::NetConnectionID), wmiField("Name", &T::Name),
                      wmiField("NetConnectionStatus", &T::NetConnectionStatus), wmiField("Speed", &T::Speed),
                      wmiField("PhysicalAdapter", &T::PhysicalAdapter)};
}

// NetConnectionStatus codes of Win32_NetworkAdapter.
NetLinkState connectionState(std::uint16_t code) {
    switch (code) {
        case 0: return NetLinkState::Disconnected;
        case 1: case 8: return NetLinkState::Connecting;
        case 2: return NetLinkState::Connected;
        case 4: case 5: return NetLinkState::Disabled;
        case 7: return NetLinkState::NoCarrier;
        // An unlisted code such as 3 becomes Unknown, for which applyLink falls back to the status
        // given by the flags.
        default: return NetLinkState::Unknown;
    }
}

}  // namespace

// Adapters are matched by their connection name, the name the interface list
// carries; interfaces WMI does not know stay as they are.
Error WindowsNetLinkCollector::Collect(const Context& ctx, Report& report) {
    std::vector<Win32NetworkAdapter> rows;
    if (Error err = wmiQuery(wmi_, ctx,
                             "SELECT NetConnectionID, Name, NetConnectionStatus, Speed, PhysicalAdapter FROM "
                             "Win32_NetworkAdapter WHERE NetConnectionID IS NOT NULL",
                             rows))
        return err.wrap("Win32_NetworkAdapter: ");
    std::map<std::string, const Win32NetworkAdapter*> byConnection;
    // The map points into rows, which must not grow or be reassigned while it is in use. Of two
    // names differing only in case, the later row wins.
    for (const auto& row : rows) byConnection[toLowerASCII(row.NetConnectionID)] = &row;

    for (NetworkInterface& n : report.Network.Interfaces) {
        auto it = byConnection.find(toLowerASCII(n.Name));
        if (it == byConnection.end()) continue;
        const Win32NetworkAdapter& a = *it->second;
        applyLink(n, adapterKind(a.Name, a.PhysicalAdapter), connectionState(a.NetConnectionStatus), a.Speed);
        // The match ignores case, so this also adopts WMI's spelling of the name.
        n.Name = a.NetConnectionID;
    }
    return Error();
}

}  // namespace qv
