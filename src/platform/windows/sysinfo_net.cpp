/*
 * Lists the network adapters by asking Windows for all of them in one buffer and walking the
 * linked list written there. Each adapter becomes one NetInterfaceFacts, with its flags worked out
 * by flagWords and its unicast addresses written by addressText. A missing function or a failed
 * call is an error, whereas a machine without addresses to report gives an empty list.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include "base/format.h"
#include "base/text.h"
#include "platform/windows/procedure.h"
#include "platform/windows/sysinfo.h"
#include "platform/windows/win_error.h"
#include "platform/windows_facts.h"

namespace qv::win {

namespace {

std::string addressText(const SOCKET_ADDRESS& a, unsigned prefix) {
    wchar_t buf[INET6_ADDRSTRLEN] = {};
    const sockaddr* sa = a.lpSockaddr;
    const void* src = nullptr;
    if (sa->sa_family == AF_INET) src = &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr;
    else if (sa->sa_family == AF_INET6) src = &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr;
    if (!src || !InetNtopW(sa->sa_family, src, buf, INET6_ADDRSTRLEN)) return "";
    return qv::sprintf("%s/%u", narrow(buf).c_str(), prefix);
}

// Derives the words from the adapter's state and type. An Ethernet adapter that is up and allows
// multicast gives up, broadcast, multicast, running; the same one unplugged keeps only broadcast
// and multicast.
std::vector<std::string> flagWords(const IP_ADAPTER_ADDRESSES& a) {
    std::vector<std::string> words;
    bool up = a.OperStatus == IfOperStatusUp;
    if (up) words.emplace_back("up");
    if (a.IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
        words.emplace_back("loopback");
    } else if (a.IfType == IF_TYPE_PPP || a.IfType == IF_TYPE_TUNNEL) {
        words.emplace_back("pointtopoint");
    } else {
        words.emplace_back("broadcast");
    }
    if (!(a.Flags & IP_ADAPTER_NO_MULTICAST)) words.emplace_back("multicast");
    if (up) words.emplace_back("running");
    return words;
}

}  // namespace

Result<std::vector<NetInterfaceFacts>> WindowsSysInfo::netInterfaces(const Context&) {
    // Looked up rather than imported: iphlpapi.dll is not one of the DLLs
    // Windows always takes from its own folder, so an import would load a
    // file of that name lying beside the program (a Downloads folder).
    using GetAdapters = ULONG(WINAPI*)(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);
    Error missing;
    auto getAdapters = lookupProcedure<GetAdapters>(L"iphlpapi.dll", "GetAdaptersAddresses", &missing);
    if (!getAdapters) return missing;
    ULONG size = 16 * 1024;
    std::vector<BYTE> buf;
    // Starts as an overflow so that the loop runs at least once.
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // On overflow the call writes the needed size into size, and the next turn resizes to it.
    // Adapters may appear between two calls, hence more than one retry; a fourth overflow falls
    // through to the error below.
    for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buf.resize(size);
        status = getAdapters(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                             nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()), &size);
    }
    if (status == ERROR_NO_DATA) return std::vector<NetInterfaceFacts>{};
    if (status != NO_ERROR) return Error("GetAdaptersAddresses: " + systemErrorText(status));

    std::vector<NetInterfaceFacts> out;
    // The nodes, their names and their addresses all lie inside buf, so it must not be resized or
    // freed during the walk.
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()); a; a = a->Next) {
        NetInterfaceFacts f;
        // The connection name the user sees ("Ethernet", "Wi-Fi").
        f.Name = a->FriendlyName ? narrow(a->FriendlyName) : std::string(a->AdapterName ? a->AdapterName : "");
        f.HardwareAddr = hardwareAddressText(a->PhysicalAddress, a->PhysicalAddressLength);
        f.MTU = a->Mtu == 0xFFFFFFFF ? -1 : static_cast<std::int32_t>(a->Mtu);
        f.Flags = flagWords(*a);
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            std::string text = addressText(u->Address, u->OnLinkPrefixLength);
            if (!text.empty()) f.Addrs.push_back(text);
        }
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace qv::win
