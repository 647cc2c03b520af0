// The scan on a real Windows file system (Wine's, here): paths beyond
// MAX_PATH, names with unpaired surrogates, sizes from the listing.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/text.h"
#include "folders/scan.h"
#include "folders/tree.h"
#include "platform/windows/scan_listing.h"

namespace qv {
namespace {

// Gives each test a fresh folder under the temp directory, named by process id. CreateDirectoryW
// fails on an existing folder, so TearDown has to clear the path before the next test reuses it.
class WindowsScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t tmp[MAX_PATH + 1];
        ASSERT_GT(GetTempPathW(MAX_PATH + 1, tmp), 0u);
        // The prefix lifts the MAX_PATH limit but also turns off path normalization, so paths
        // built on dir_ need backslashes and no relative parts. GetTempPathW already ends in a
        // backslash.
        dir_ = std::wstring(L"\\\\?\\") + tmp + L"quorvex-scan-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
    }
    void TearDown() override { removeTree(dir_); }

    // Works depth first, because RemoveDirectoryW refuses a folder that still has entries.
    static void removeTree(const std::wstring& path) {
        WIN32_FIND_DATAW d;
        HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &d);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = d.cFileName;
                // Following "." would recurse without end, and ".." would climb out into the temp
                // directory.
                if (name == L"." || name == L"..") continue;
                if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(path + L"\\" + name);
                else
                    DeleteFileW((path + L"\\" + name).c_str());
            } while (FindNextFileW(h, &d));
            FindClose(h);
        }
        RemoveDirectoryW(path.c_str());
    }

    // Sets the length by moving the file pointer and cutting there, so even the 100 MiB file needs
    // no data written.
    static bool makeFile(const std::wstring& path, LONGLONG size) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER at;
        at.QuadPart = size;
        bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
        CloseHandle(h);
        return ok;
    }

    std::wstring dir_;
};

TEST_F(WindowsScanTest, DeepPathsOddNamesAndSizes) {
    ASSERT_TRUE(makeFile(dir_ + L"\\dez.txt", 10));
    // 40 levels of 30 characters: far beyond MAX_PATH.
    std::wstring deep = dir_;
    for (int i = 0; i < 40; ++i) {
        deep += L"\\pasta-com-um-nome-bem-comprido";
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << i;
    }
    ASSERT_TRUE(makeFile(deep + L"\\fundo.bin", 100 << 20));
    // A high surrogate with no partner. A file system may refuse the name, so oddMade adjusts the
    // totals expected below.
    std::wstring odd = dir_ + L"\\estranha" + std::wstring(1, wchar_t(0xD800));
    bool oddMade = CreateDirectoryW(odd.c_str(), nullptr) && makeFile(odd + L"\\x", 7);

    Root root;
    // Drops the four prefix characters: the scan gets an ordinary path and must still reach the
    // deep folders.
    root.Path = narrow(dir_.substr(4));
    root.Media = "SSD";
    FoldersSection s;
    win::WindowsScanLister lister;
    Scan(Context::background(), {root}, nullptr, s, lister, 2);
    ASSERT_EQ(s.Roots.size(), 1u);
    const FolderRoot& r = s.Roots[0];
    EXPECT_EQ(r.Unreadable, 0u);
    // The root itself plus 40 nested folders make 41.
    EXPECT_EQ(r.Dirs, 41u + (oddMade ? 1 : 0));
    EXPECT_EQ(r.Files, 2u + (oddMade ? 1 : 0));
    EXPECT_EQ(r.ScannedBytes, 10u + (100u << 20) + (oddMade ? 7 : 0));
    ASSERT_TRUE(r.Tree.has_value());
    ASSERT_FALSE(r.Tree->Children.empty());
    EXPECT_EQ(r.Tree->Children[0].Name, "pasta-com-um-nome-bem-comprido");
}

// Wine links the shell folders of its profile (Desktop, Documents, ...) to the
// Unix home folder. Walking them would read that home once per link.
TEST(WineProfile, LinkedShellFoldersAreNotWalked) {
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) GTEST_SKIP() << "not under Wine";
    wchar_t profile[MAX_PATH + 1];
    DWORD n = GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH + 1);
    // A return of 0 means no variable; one above MAX_PATH means the buffer was too small and holds
    // no usable path.
    ASSERT_TRUE(n > 0 && n <= MAX_PATH);
    win::WindowsScanLister lister;
    std::vector<ScanEntry> entries;
    ASSERT_FALSE(lister.open(narrow(profile))->list(Context::background(), entries));
    int links = 0;
    for (const ScanEntry& e : entries) {
        if (e.name != "Desktop" && e.name != "Documents" && e.name != "Downloads") continue;
        if (!(e.attributes & kAttrReparsePoint)) continue;
        ++links;
        EXPECT_EQ(entryKind(e), EntryKind::Other) << e.name;
    }
    // Without this, a profile with no links would pass with nothing checked.
    EXPECT_GT(links, 0) << "Wine's profile holds no linked shell folder";
}

}  // namespace
}  // namespace qv
