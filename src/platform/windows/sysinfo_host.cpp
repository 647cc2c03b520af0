/*
 * Collects facts about the machine as a whole and names the account the program runs under.
 * hostFacts fills its record step by step and returns the first Error from the host name, system
 * version, process count or machine GUID, so a caller never gets a record lacking one of these; an
 * unreadable UBR merely counts as 0. lastError is also used by the other system-information code
 * and must directly follow the failed call, before anything else changes the thread's last error.
 */
#include <windows.h>
#include <psapi.h>

#include <memory>

#include "base/text.h"
#include "platform/windows/sysinfo.h"
#include "platform/windows/win_error.h"
#include "platform/windows_facts.h"

namespace qv::win {

namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

Result<OSVERSIONINFOEXW> osVersion() {
    OSVERSIONINFOEXW v{};
    // Has to be set before the call, since the size tells the system which form of the structure
    // it is filling.
    v.dwOSVersionInfoSize = sizeof v;
    // RtlGetVersion tells the truth; GetVersionEx answers what the manifest allows.
    auto rtl = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (!rtl || rtl(&v) != 0) return Error("RtlGetVersion: versão do sistema indisponível");
    return v;
}

Result<std::uint64_t> processCount() {
    std::vector<DWORD> ids(1024);
    for (;;) {
        DWORD bytes = 0;
        if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes))
            return lastError("EnumProcesses");
        // A full buffer may have cut the list: try again with more room.
        if (bytes < ids.size() * sizeof(DWORD)) return static_cast<std::uint64_t>(bytes / sizeof(DWORD));
        // EnumProcesses reports what it wrote, not what it needed. Exactly 1024 ids, or 4096
        // bytes, therefore look like a cut list and are read again with room for 2048.
        ids.resize(ids.size() * 2);
    }
}

}  // namespace

Error lastError(const char* label) {
    return Error(std::string(label) + ": " + systemErrorText(GetLastError()));
}

Result<std::string> WindowsSysInfo::osHostname() {
    wchar_t buf[256];
    // Goes in as the capacity and comes back as the name's length without the terminator.
    DWORD n = 256;
    if (!GetComputerNameExW(ComputerNameDnsHostname, buf, &n)) return lastError("GetComputerNameEx");
    return narrow(std::wstring_view(buf, n));
}

Result<std::string> WindowsSysInfo::accountName() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return lastError("OpenProcessToken");
    std::unique_ptr<void, decltype(&CloseHandle)> tokenGuard(token, &CloseHandle);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // If the sizing call gave 0, one byte keeps data() valid; the next call then fails and
    // supplies the error.
    std::vector<BYTE> buf(size ? size : 1);
    if (!GetTokenInformation(token, TokenUser, buf.data(), size, &size)) return lastError("GetTokenInformation");
    // Points into buf, which must stay alive and unchanged until the account lookup is done.
    PSID sid = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
    wchar_t name[256], domain[256];
    DWORD nameLen = 256, domainLen = 256;
    SID_NAME_USE use;
    if (!LookupAccountSidW(nullptr, sid, name, &nameLen, domain, &domainLen, &use)) return lastError("LookupAccountSid");
    return narrow(std::wstring_view(domain, domainLen)) + "\\" + narrow(std::wstring_view(name, nameLen));
}

Result<HostFacts> WindowsSysInfo::hostFacts(const Context&) {
    HostFacts h;
    auto name = osHostname();
    if (!name.ok()) return name.error();
    h.Hostname = *name;
    h.OS = "windows";

    auto version = osVersion();
    if (!version.ok()) return version.error();
    h.Platform = windowsPlatformName(registry_);
    h.PlatformFamily = windowsPlatformFamily(version->wProductType);
    auto ubr = regInteger(registry_, RegRoot::LocalMachine, kWindowsCurrentVersionKey, "UBR");
    h.PlatformVersion = windowsKernelVersion(version->dwMajorVersion, version->dwMinorVersion,
                                             version->dwBuildNumber, ubr.ok() ? *ubr : 0);
    h.KernelVersion = h.PlatformVersion;

    SYSTEM_INFO si{};
    // Reports the real processor even to a 32-bit program on 64-bit Windows, where GetSystemInfo
    // would describe the emulated one.
    GetNativeSystemInfo(&si);
    h.KernelArch = windowsKernelArch(si.wProcessorArchitecture, si.wProcessorLevel);

    // The tick count is in milliseconds. Its 64-bit form does not wrap after 49.7 days as the
    // 32-bit one does.
    h.Uptime = GetTickCount64() / 1000;
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // At time 1700000000 with 3600 seconds of uptime this gives 1699996400. Both inputs are cut to
    // whole seconds, so repeated calls can differ by one. A clock set earlier than the uptime
    // gives 0 instead of wrapping.
    h.BootTime = static_cast<std::uint64_t>(now) > h.Uptime ? static_cast<std::uint64_t>(now) - h.Uptime : 0;

    auto procs = processCount();
    if (!procs.ok()) return procs.error();
    h.Procs = *procs;

    auto guid = windowsMachineGuid(registry_);
    if (!guid.ok()) return guid.error();
    h.HostID = *guid;
    return h;
}

}  // namespace qv::win
