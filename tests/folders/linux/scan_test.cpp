// The scan on a real Linux file system: links, odd names, a 100,000-deep
// chain and a folder of 200,000 entries.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "folders/scan.h"
#include "platform/linux/scan_listing.h"

namespace qv {
namespace {

// Removes a tree of any depth: subfolders are moved up to the top before
// their parent goes, so no path grows long and few descriptors stay open.
void removeTree(const std::string& path) {
    int top = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    // A path that cannot be opened, including the empty one left when SetUp fails, is simply
    // ignored.
    if (top < 0) return;
    // Names of folders directly under the top that still have to be emptied and removed.
    std::vector<std::string> pending;
    auto drain = [&](int fd, bool atTop) {
        // closedir also closes the descriptor it was given, so it gets a duplicate; fd is still
        // needed for the removals and renames below.
        DIR* d = ::fdopendir(::dup(fd));
        // Entries are gathered first because removing or moving them during readdir leaves it
        // unspecified which ones are still returned.
        std::vector<std::pair<std::string, bool>> entries;
        while (dirent* e = d ? ::readdir(d) : nullptr) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st {};
            // Links are not followed, so a link to a folder is recorded as a non-folder and
            // unlinked, leaving its target alone.
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            entries.emplace_back(name, S_ISDIR(st.st_mode));
        }
        if (d) ::closedir(d);
        for (auto& [name, dir] : entries) {
            if (!dir) {
                ::unlinkat(fd, name.c_str(), 0);
            } else if (atTop) {
                pending.push_back(name);
            } else {
                // The count alone could repeat as the list shrinks and grows, so a random number
                // is added to keep moved folders from colliding at the top.
                std::string moved = "~" + std::to_string(pending.size()) + "-" + std::to_string(rand());
                if (::renameat(fd, name.c_str(), top, moved.c_str()) == 0) pending.push_back(moved);
            }
        }
    };
    drain(top, true);
    // Each pass empties one folder and lifts its subfolders, so a chain of 100,000 takes 100,000
    // short passes instead of deep recursion.
    while (!pending.empty()) {
        std::string name = pending.back();
        pending.pop_back();
        int fd = ::openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (fd >= 0) {
            drain(fd, false);
            ::close(fd);
        }
        ::unlinkat(top, name.c_str(), AT_REMOVEDIR);
    }
    ::close(top);
    ::rmdir(path.c_str());
}

class LinuxScanTest : public ::testing::Test {
protected:
    // Memory-backed when the system has it: making and removing 100,000
    // folders on a disk mounted with discard takes minutes.
    void SetUp() override {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : ::testing::TempDir();
        std::string pattern = base + "quorvex-scan-XXXXXX";
        // mkdtemp rewrites the X characters in place, hence the writable buffer. On failure the
        // assertion returns before dir_ is set, and TearDown then gets an empty path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { removeTree(dir_); }

    std::string at(const std::string& rel) const { return dir_ + "/" + rel; }
    // A failed assertion in here leaves only this helper; the calling test carries on.
    void file(const std::string& rel, off_t size) const {
        int fd = ::open(at(rel).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << rel;
        ASSERT_EQ(::ftruncate(fd, size), 0);  // sparse: the size without the disk space
        ::close(fd);
    }
    FolderRoot scanDir() {
        Root r;
        r.Path = dir_;
        r.Media = "SSD";
        FoldersSection s;
        Scan(Context::background(), {r}, nullptr, s, lister_, 2);
        EXPECT_EQ(s.Roots.size(), 1u);
        // The size check above is non-fatal, so an empty result is returned rather than indexing
        // an empty list.
        return s.Roots.empty() ? FolderRoot{} : s.Roots[0];
    }

    std::string dir_;
    linux_sys::LinuxScanLister lister_;
};

TEST_F(LinuxScanTest, LinksLoopsOddNamesAndSpecialFiles) {
    ASSERT_EQ(::mkdir(at("a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(at("b").c_str(), 0755), 0);
    file("a/dez", 10);
    file("b/grande", 1 << 30);
    ASSERT_EQ(::symlink("../b/grande", at("a/atalho").c_str()), 0);     // counts nothing
    ASSERT_EQ(::link(at("b/grande").c_str(), at("a/vinculo").c_str()), 0);  // counts in both folders
    // This link and the next point back into the tree; a scan that followed them would go round in
    // circles.
    ASSERT_EQ(::symlink(".", at("a/laco").c_str()), 0);
    ASSERT_EQ(::symlink("..", at("b/acima").c_str()), 0);
    ASSERT_EQ(::mkfifo(at("a/fila").c_str(), 0600), 0);
    // These two bytes are not valid UTF-8, though Linux accepts them in a name. The report must
    // show each as the replacement character, EF BF BD.
    std::string bad = "ruim\xFF\xFE";
    ASSERT_EQ(::mkdir(at(bad).c_str(), 0755), 0);
    file(bad + "/x", 100 << 20);

    FolderRoot r = scanDir();
    // dez, grande, vinculo and x; the links and the fifo are not files here. The four folders
    // below are a, b, the oddly named one and the root itself.
    EXPECT_EQ(r.Files, 4u);
    // The hard link is counted at full size like the original, hence twice 1 GiB, plus 10 bytes
    // and 100 MiB.
    EXPECT_EQ(r.ScannedBytes, 10u + 2 * (1ULL << 30) + (100 << 20));
    EXPECT_EQ(r.Dirs, 4u);
    EXPECT_EQ(r.Unreadable, 0u);
    ASSERT_TRUE(r.Tree.has_value());
    std::vector<std::string> names;
    for (const FolderNode& c : r.Tree->Children) names.push_back(c.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "ruim\xEF\xBF\xBD\xEF\xBF\xBD"}));
}

TEST_F(LinuxScanTest, ChainOfAHundredThousandFolders) {
    int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // Built through descriptors because the full path would far exceed the system's path length
    // limit. Closing each parent once its child is open keeps at most two descriptors in use.
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << i;
        int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    // The only file lies at the very bottom, so finding its 3 bytes proves that the scan went all
    // the way down.
    int f = ::openat(fd, "fundo", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(f, 0);
    ASSERT_EQ(::write(f, "abc", 3), 3);
    ::close(f);
    ::close(fd);
    FolderRoot r = scanDir();
    EXPECT_EQ(r.Dirs, 100001u);
    EXPECT_EQ(r.Unreadable, 0u);
    EXPECT_EQ(r.Files, 1u);
    EXPECT_EQ(r.ScannedBytes, 3u);
}

TEST_F(LinuxScanTest, FolderOfTwoHundredThousandEntries) {
    int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 200000; ++i) {
        std::string name = "arquivo-" + std::to_string(i);
        int f = ::openat(fd, name.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(f, 0) << i;
        // Only 200 of the files hold data, 5 bytes each, for 1000 bytes in all; the empty ones
        // must still be counted.
        if (i % 1000 == 0) {
            ASSERT_EQ(::write(f, "12345", 5), 5);
        }
        ::close(f);
    }
    ::close(fd);
    FolderRoot r = scanDir();
    EXPECT_EQ(r.Files, 200000u);
    EXPECT_EQ(r.ScannedBytes, 200u * 5);
    EXPECT_EQ(r.Dirs, 1u);
}

TEST_F(LinuxScanTest, UnreadableFoldersAndAMissingRoot) {
    ASSERT_EQ(::mkdir(at("fechada").c_str(), 0), 0);
    file("solto", 5);
    FolderRoot r = scanDir();
    if (::geteuid() != 0) {  // root reads any folder
        // A folder that cannot be opened counts as unreadable and not among the folders, so only
        // the root is left in Dirs.
        EXPECT_EQ(r.Unreadable, 1u);
        EXPECT_EQ(r.Dirs, 1u);
    } else {
        EXPECT_EQ(r.Dirs, 2u);
    }
    EXPECT_EQ(r.ScannedBytes, 5u);
    ::chmod(at("fechada").c_str(), 0755);

    Root missing;
    missing.Path = at("nao-existe");
    // Nothing under a missing root can be measured, so all 77 used bytes must come back as
    // unscanned, with the root itself counted as unreadable.
    missing.UsedBytes = 77;
    FoldersSection s;
    Scan(Context::background(), {missing}, nullptr, s, lister_, 2);
    ASSERT_EQ(s.Roots.size(), 1u);
    EXPECT_EQ(s.Roots[0].Unreadable, 1u);
    EXPECT_EQ(s.Roots[0].Dirs, 0u);
    EXPECT_EQ(s.Roots[0].Unscanned, 77u);
}

}  // namespace
}  // namespace qv
