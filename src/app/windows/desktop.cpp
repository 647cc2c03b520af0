/*
 * Answers the program's questions about paths and files through the Windows API, and opens the
 * finished report. Paths enter and leave as UTF-8 and are widened for each call. The lookups
 * report failure by an empty optional, while fullPath() falls back to the path it was given.
 */
#include <windows.h>
#include <shlobj.h>

#include <filesystem>

#include "app/output.h"
#include "base/file.h"
#include "base/format.h"
#include "base/text.h"

namespace qv {

std::optional<std::string> executablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return std::nullopt;
        // A name that does not fit returns the full buffer size, so only a smaller count is
        // complete. The buffer doubles from 260 to 520 and so on.
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    std::error_code ec;
    auto resolved = std::filesystem::canonical(std::filesystem::path(buf), ec);
    return narrow(ec ? buf : resolved.wstring());
}

std::optional<std::string> homeDir() {
    wchar_t* path = nullptr;
    std::optional<std::string> out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path)) && path) out = narrow(path);
    // The buffer must be freed whether or not the call succeeded; a null pointer is accepted.
    CoTaskMemFree(path);
    return out;
}

// rundll32's URL handler hands the file to whatever browser the user chose.
Error openInBrowser(const std::string& absolutePath) {
    // CreateProcessW may write into its command line, so this must be a modifiable string. The
    // quotes keep a path with spaces in one piece.
    std::wstring cmd = L"rundll32 url.dll,FileProtocolHandler \"" + widen(absolutePath) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return Error("iniciar rundll32: " + lastSystemError());
    // Closing the handles does not end rundll32; nobody waits for it, so success means only that
    // it started.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return {};
}

std::string fullPath(const std::string& path) {
    std::wstring wide = widen(path);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    // The first call counts the terminating null and the second does not: a 10-character path
    // gives 11, then 10. A result that no longer fits means the path grew in between.
    n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return path;
    full.resize(n);
    return narrow(full);
}

// File names compare as NTFS compares them: each character's upper case,
// whatever the user's language.
bool samePathText(const std::string& a, const std::string& b) {
    std::wstring wa = widen(a), wb = widen(b);
    // A failed comparison returns 0, which counts as different.
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity(const std::string& path) {
    // No access asked: a file that another program holds open still answers.
    HANDLE h = CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return std::nullopt;
    // Volume and file index together identify the file, so two hard links to it give the same
    // pair. A high half of 1 and a low half of 2 make 0x100000002.
    return std::pair<std::uint64_t, std::uint64_t>{
        info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace qv
