/*
 * Supplies the process table and the details of single processes. processTableQuery hands out a
 * function that fills a caller's buffer with the raw table. For one pid, identify opens the
 * process and gives its image path and its owner's SID as text; lookupAccount takes such a SID and
 * versionString such a path, and neither needs the process to be running any more. Details that
 * cannot be read come back as empty strings, while lookupAccount reports an error.
 */
#include "platform/windows/processes.h"

#include <windows.h>
#include <sddl.h>

#include <memory>

#include "base/text.h"
#include "platform/windows/procedure.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
constexpr ULONG kSystemProcessInformation = 5;
constexpr std::uint32_t kNoNtQuery = 0xC0000139;  // STATUS_ENTRYPOINT_NOT_FOUND

struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h) CloseHandle(h);
    }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// Returns the NT status bit for bit as unsigned. The table's size changes as processes come and
// go: when the buffer is too small the status is an error and needed holds the size the system
// asked for.
std::uint32_t queryTable(void* buffer, std::uint32_t size, std::uint32_t* needed) {
    static auto fn = reinterpret_cast<NtQuerySystemInformationFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!fn) return kNoNtQuery;
    ULONG got = 0;
    LONG status = fn(kSystemProcessInformation, buffer, size, &got);
    *needed = got;
    return static_cast<std::uint32_t>(status);
}

std::string imagePath(HANDLE process) {
    // 32,768 characters is the longest path Windows handles. len goes in as the capacity and comes
    // back as the length without the terminator.
    std::wstring buf(32768, L'\0');
    DWORD len = static_cast<DWORD>(buf.size());
    if (!QueryFullProcessImageNameW(process, 0, buf.data(), &len)) return "";
    return narrow(std::wstring_view(buf.data(), len));
}

std::string ownerSid(HANDLE process) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return "";
    OwnedHandle token(raw);
    DWORD size = 0;
    // This call is expected to fail: it only asks for the size, since a TOKEN_USER is followed by
    // a SID of variable length. User.Sid points into the same buffer, which must therefore live
    // until the SID is converted.
    GetTokenInformation(raw, TokenUser, nullptr, 0, &size);
    if (size == 0) return "";
    std::vector<BYTE> buf(size);
    if (!GetTokenInformation(raw, TokenUser, buf.data(), size, &size)) return "";
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text)) return "";
    std::string sid = narrow(text);
    // ConvertSidToStringSidW allocates the text with LocalAlloc, so it is released here, after
    // narrow has made the copy.
    LocalFree(text);
    return sid;
}

// version.dll is not one of the DLLs Windows always takes from its own
// folder: imported, a file of that name beside the program would be loaded
// in its place. Looked up once, from the system folder.
struct VersionCalls {
    using Size = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using Info = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using Query = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    Size size = lookupProcedure<Size>(L"version.dll", "GetFileVersionInfoSizeW");
    Info info = lookupProcedure<Info>(L"version.dll", "GetFileVersionInfoW");
    Query query = lookupProcedure<Query>(L"version.dll", "VerQueryValueW");
};

const VersionCalls& versionCalls() {
    static const VersionCalls calls;
    return calls;
}

}  // namespace

ProcessTableQuery processTableQuery() { return &queryTable; }

ProcessIdentity WindowsProcessDetails::identify(std::int32_t pid) {
    ProcessIdentity id;
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
    if (!process) return id;
    // Tells a process that could not be opened from one that was opened but whose path or SID
    // stayed empty.
    id.opened = true;
    id.path = imagePath(process.get());
    id.sid = ownerSid(process.get());
    return id;
}

Result<std::string> WindowsProcessDetails::lookupAccount(const std::string& sid) {
    PSID raw = nullptr;
    if (!ConvertStringSidToSidW(widen(sid).c_str(), &raw)) return Error(systemErrorText(GetLastError()));
    std::unique_ptr<void, decltype(&LocalFree)> guard(raw, &LocalFree);
    wchar_t name[256], domain[256];
    DWORD nameLen = 256, domainLen = 256;
    SID_NAME_USE use;
    // The domain buffer is passed because the call wants one, but only the account name is
    // returned. On success nameLen no longer counts the terminator; a name that does not fit in
    // 256 characters ends as an error.
    if (!LookupAccountSidW(nullptr, raw, name, &nameLen, domain, &domainLen, &use))
        return Error(systemErrorText(GetLastError()));
    return narrow(std::wstring_view(name, nameLen));
}

std::string WindowsProcessDetails::versionString(const std::string& path, std::string_view name) {
    const VersionCalls& v = versionCalls();
    if (!v.size || !v.info || !v.query) return "";
    const std::wstring file = widen(path);
    DWORD ignored = 0;
    DWORD size = v.size(file.c_str(), &ignored);
    if (size == 0) return "";
    std::vector<BYTE> block(size);
    if (!v.info(file.c_str(), 0, size, block.data())) return "";
    void* data = nullptr;
    UINT len = 0;
    const std::uint16_t* translation = nullptr;
    // The value is a list of pairs of 16-bit numbers, language then code page, so 4 bytes are the
    // least that hold one pair. The pointer leads into block and is valid only while block lives;
    // without a pair it stays null.
    if (v.query(block.data(), L"\\VarFileInfo\\Translation", &data, &len) && len >= 4)
        translation = static_cast<const std::uint16_t*>(data);
    for (const std::string& key : versionKeys(translation)) {
        std::wstring sub = widen("\\StringFileInfo\\" + key + "\\" + std::string(name));
        // For text, len counts characters including the terminator, so 1 means an empty string.
        // Such a key is passed over, as is a blank value below, and the first key with real text
        // wins.
        if (!v.query(block.data(), sub.c_str(), &data, &len) || len <= 1) continue;
        std::wstring_view text(static_cast<const wchar_t*>(data), len);
        while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
        std::string value = trimSpace(narrow(text));
        if (!value.empty()) return value;
    }
    return "";
}

}  // namespace qv::win
