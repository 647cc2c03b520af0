/*
 * Looks up single paths and lists folders through the Win32 file functions, converting names to
 * UTF-8 and times to Unix seconds. info opens the path itself, while list walks a search whose
 * pattern comes from join. In both, a guard closes the handle on every return after a successful
 * open.
 */
#include "platform/windows/listing.h"

#include <windows.h>

#include <memory>

#include "base/text.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

std::int64_t unixSeconds(const FILETIME& t) {
    // The two halves form one count of 100 ns ticks since 1601. 116444736000000000 ticks are
    // 11644473600 seconds, which gives 0; earlier dates come out negative.
    std::uint64_t ticks = (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600ll;
}

bool notFound(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
           code == ERROR_BAD_NETPATH || code == ERROR_NOT_READY;
}

}  // namespace

Result<PathInfo> WindowsListing::info(const std::string& path) {
    // Opening the path follows links to the folder they name.
    HANDLE h = CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        // A path that is not there is an answer, not an error: the caller gets a default PathInfo.
        if (notFound(code)) return PathInfo{};
        return Error(systemErrorText(code));
    }
    std::unique_ptr<void, decltype(&CloseHandle)> guard(h, &CloseHandle);
    BY_HANDLE_FILE_INFORMATION fi{};
    if (!GetFileInformationByHandle(h, &fi)) return Error(systemErrorText(GetLastError()));
    return PathInfo{true, (fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, unixSeconds(fi.ftLastWriteTime)};
}

Result<std::vector<ListedEntry>> WindowsListing::list(const std::string& path) {
    std::wstring pattern = widen(join(path, "*"));
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return std::vector<ListedEntry>{};  // a drive root with nothing in it
        return Error(systemErrorText(code));
    }
    std::unique_ptr<void, decltype(&FindClose)> guard(h, &FindClose);
    std::vector<ListedEntry> out;
    do {
        std::wstring_view name(d.cFileName);
        // In a do-while loop, continue still evaluates the condition, so the search moves on to
        // the next entry.
        if (name == L"." || name == L"..") continue;
        out.push_back({narrow(name), (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, true,
                       unixSeconds(d.ftLastWriteTime)});
    } while (FindNextFileW(h, &d));
    // FindNextFileW returns false both at the end and on failure, so the code must be read before
    // another call changes it. A failure midway drops the entries gathered so far.
    DWORD code = GetLastError();
    if (code != ERROR_NO_MORE_FILES) return Error(systemErrorText(code));
    return out;
}

std::string WindowsListing::join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // "C:" and "*" give "C:\*", and "C:\" gives the same; an empty folder leaves the name alone.
    if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
    return out + std::string(name);
}

}  // namespace qv::win
