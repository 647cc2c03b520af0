/*
 * Lists folders and reads file sizes for a scan through Win32 calls. open puts a path into its
 * prefixed form once, and each child is made by appending a name to its parent's path, so the
 * prefix is carried down the tree. Names cross between wide and narrow text with lone surrogates
 * kept, so a name given out by list can be passed to child even when it is not valid UTF-16.
 */
#include "platform/windows/scan_listing.h"

#include <windows.h>

#include "base/text.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

constexpr unsigned kDeadlineEvery = 1024;

// Turns C:\a into \\?\C:\a, while \\server\share stays as it is. Windows does not normalise
// prefixed paths, so the input has to be absolute and use backslashes.
std::wstring longPath(const std::string& path) {
    std::wstring wide = widen(path, LoneSurrogates::Keep);
    if (wide.rfind(L"\\\\", 0) == 0) return wide;  // already \\?\ or a share
    return L"\\\\?\\" + wide;
}

class WindowsScanFolder : public ScanFolder {
public:
    explicit WindowsScanFolder(std::wstring path) : path_(std::move(path)) {}

    Error list(const Context& ctx, std::vector<ScanEntry>& out) override {
        std::wstring pattern = path_;
        // A drive root already ends in a backslash; a second one would not be folded away in a
        // prefixed path.
        if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
        pattern += L'*';
        WIN32_FIND_DATAW d;
        HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD code = GetLastError();
            // An empty drive root has no dot entries to match, so "not found" means an empty
            // listing here.
            return code == ERROR_FILE_NOT_FOUND ? Error() : Error(systemErrorText(code));
        }
        unsigned seen = 0;
        do {
            const wchar_t* n = d.cFileName;
            // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves
            // on.
            if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
            ScanEntry e;
            e.name = narrow(n, LoneSurrogates::Keep);
            e.attributes = d.dwFileAttributes;
            // dwReserved0 carries the tag only when this attribute is set.
            if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) e.reparseTag = d.dwReserved0;
            // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
            e.size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
            out.push_back(std::move(e));
            // The context is asked only after every 1024 entries. Entries read before a stop
            // remain in out.
            if (++seen % kDeadlineEvery == 0 && ctx.done()) {
                FindClose(h);
                return ctx.err();
            }
        } while (FindNextFileW(h, &d));
        // Taken before FindClose, which may change the last error. Running out of files is the
        // normal end.
        DWORD code = GetLastError();
        FindClose(h);
        return code == ERROR_NO_MORE_FILES ? Error() : Error(systemErrorText(code));
    }

    std::unique_ptr<ScanFolder> child(const std::string& name) override {
        std::wstring path = path_;
        if (path.empty() || path.back() != L'\\') path += L'\\';
        path += widen(name, LoneSurrogates::Keep);
        return std::make_unique<WindowsScanFolder>(std::move(path));
    }

private:
    std::wstring path_;
};

}  // namespace

std::unique_ptr<ScanFolder> WindowsScanLister::open(const std::string& path) {
    return std::make_unique<WindowsScanFolder>(longPath(path));
}

std::optional<std::uint64_t> WindowsScanLister::fileSize(const std::string& path) {
    std::wstring wide = longPath(path);
    // Asking only for attributes, with all sharing allowed, lets the open succeed beside most
    // other users of the file. The backup flag is what allows a folder to be opened.
    HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size{};
        BOOL ok = GetFileSizeEx(h, &size);
        CloseHandle(h);
        if (ok) return static_cast<std::uint64_t>(size.QuadPart);
    }
    // The paging and hibernation files are held open by the system; their
    // directory entry still tells the size.
    WIN32_FIND_DATAW d;
    HANDLE f = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr, 0);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(f);
    return (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

}  // namespace qv::win
