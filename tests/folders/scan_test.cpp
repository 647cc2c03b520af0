/*
 * Runs Scan against a fake lister that serves an in-memory folder tree, and checks the section it
 * fills: status, totals per root, tree, hints and partial results. Each test builds folders,
 * registers them under root paths, then calls the local scan helper, which passes the roots, a
 * context, a CPU count and optional progress counters to Scan. Walker threads call the lister at
 * the same time, so the onList hooks that keep state use atomics or a mutex. Those hooks are also
 * how tests end the context at a chosen folder instead of relying on time.
 */
#include "folders/scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "support/fake_scan_lister.h"

namespace qv {
namespace {

constexpr std::uint64_t GB = 1'000'000'000;

// Device is the first two characters of the path, so "C:\\" and "C:\\dados" both get "C:" and
// count as one device, while "/" simply gives "/".
Root root(std::string path, std::string media = "SSD", std::uint64_t used = 100 * GB) {
    Root r;
    r.Path = path;
    r.Device = path.substr(0, 2);
    r.Fstype = "NTFS";
    r.Media = std::move(media);
    r.UsedBytes = used;
    r.TotalBytes = 2 * used;
    return r;
}

// Status starts as "não solicitada" so that a test expecting an empty status proves Scan cleared
// it. With 4 CPUs and an SSD root the walkers get 8 slots.
FoldersSection scan(const std::vector<Root>& roots, ScanLister& lister, const Context& ctx = Context::background(),
                    int cpus = 4, Progress* progress = nullptr) {
    FoldersSection section;
    section.Status = "não solicitada";
    Scan(ctx, roots, progress, section, lister, cpus);
    return section;
}

// Three files count: pagefile.sys with 4 GB, nota.txt with 10 bytes and dedup.vhd with 300, which
// gives 4 GB + 310. The deduplicated file is a reparse point too, but its data belongs to this
// volume. The junction and the folder link are neither entered nor counted, or the same data could
// be added twice.
TEST(Scan, CountsFilesOfEveryKindAsTheRulesSay) {
    FakeScanLister fake;
    std::size_t c = fake.addFolder();
    fake.addRoot("C:\\", c);
    fake.addFile(c, "pagefile.sys", 4 * GB);
    std::size_t users = fake.addSubfolder(c, "Users");
    std::size_t ana = fake.addSubfolder(users, "ana");
    fake.addFile(ana, "nota.txt", 10);
    fake.addFile(ana, "grande.iso", GB, kAttrReparsePoint, kTagSymlink);                          // link
    fake.addFile(ana, "nuvem.docx", 5 * GB, kAttrNormal | kAttrRecallOnDataAccess);               // not on disk
    fake.addFile(ana, "dedup.vhd", 300, kAttrReparsePoint | kAttrNormal, kTagDedup);              // counts
    fake.addFile(ana, "pipe", 99, kAttrDevice);
    fake.addSubfolder(ana, "Meus Documentos", kAttrDirectory | kAttrReparsePoint, kTagMountPoint);  // junction
    fake.addSubfolder(ana, "Link", kAttrDirectory | kAttrReparsePoint, kTagSymlink);
    std::size_t empty = fake.addSubfolder(users, "Public");
    (void)empty;
    // Listed in system order; the tree keeps ascending byte order.
    fake.addSubfolder(users, "Zeca");
    fake.addSubfolder(users, "bia");
    // The hint for a single file takes its size from this map, by full path, and not from the
    // listing above, so the page file has to be set up in both places.
    fake.files["C:\\pagefile.sys"] = 4 * GB;

    Progress progress;
    FoldersSection s = scan({root("C:\\")}, fake, Context::background(), 4, &progress);
    EXPECT_EQ(s.Status, "");
    EXPECT_FALSE(s.Partial);
    EXPECT_EQ(s.PartialReason, "");
    ASSERT_EQ(s.Roots.size(), 1u);
    const FolderRoot& r = s.Roots[0];
    EXPECT_EQ(r.Path, "C:\\");
    EXPECT_EQ(r.Device, "C:");
    EXPECT_EQ(r.Fstype, "NTFS");
    EXPECT_EQ(r.Media, "SSD");
    EXPECT_EQ(r.ScannedBytes, 4 * GB + 310);
    EXPECT_EQ(r.Files, 3u);
    EXPECT_EQ(r.Dirs, 6u);  // C:\, Users, ana, Public, Zeca, bia
    EXPECT_EQ(r.Unreadable, 0u);
    // 100 GB used less 4,000,000,310 scanned leaves 95,999,999,690 bytes not accounted for.
    EXPECT_EQ(r.Unscanned, 100 * GB - r.ScannedBytes);
    EXPECT_EQ(progress.Files.load(), 3u);
    EXPECT_EQ(progress.Dirs.load(), 6u);
    EXPECT_EQ(progress.Bytes.load(), 4 * GB + 310);
    EXPECT_EQ(progress.current(), "C:\\");
    ASSERT_TRUE(r.Tree.has_value());
    EXPECT_EQ(r.Tree->Name, "C:\\");
    EXPECT_EQ(r.Tree->Size, 4 * GB + 310);
    EXPECT_TRUE(r.Tree->Children.empty()) << "Users is below 64 MiB";
    ASSERT_EQ(s.Hints.size(), 1u);
    EXPECT_EQ(s.Hints[0].Path, "C:\\pagefile.sys");
    // An empty list and a null one are different states, so this is checked apart from the size.
    EXPECT_FALSE(s.Roots.isNull());
}

TEST(Scan, RefusedRootAndFoldersThatFailOrVanish) {
    FakeScanLister fake;
    std::size_t d = fake.addFolder();
    fake.addRoot("D:\\", d);
    fake.folder(d).refused = true;

    std::size_t e = fake.addFolder();
    fake.addRoot("E:\\", e);
    fake.addFile(e, "a", 1);
    std::size_t locked = fake.addSubfolder(e, "System Volume Information");
    fake.folder(locked).refused = true;
    std::size_t half = fake.addSubfolder(e, "meio");
    fake.addFile(half, "b", 2);
    fake.addFile(half, "c", 4);
    fake.folder(half).failAfter = 1;  // fails after the first entry, which is kept
    // Listed by its parent, gone before it could be opened.
    fake.folder(e).entries.push_back(ScanEntry{"sumiu", kAttrDirectory, 0, 0});

    FoldersSection s = scan({root("D:\\", "HD", 50), root("E:\\")}, fake);
    ASSERT_EQ(s.Roots.size(), 2u);
    const FolderRoot& refused = s.Roots[0];
    EXPECT_EQ(refused.Dirs, 0u);
    EXPECT_EQ(refused.Unreadable, 1u);
    EXPECT_EQ(refused.ScannedBytes, 0u);
    EXPECT_EQ(refused.Unscanned, 50u);
    ASSERT_TRUE(refused.Tree.has_value());
    EXPECT_EQ(refused.Tree->Name, "D:\\");
    EXPECT_TRUE(refused.Tree->Children.empty());

    const FolderRoot& other = s.Roots[1];
    EXPECT_EQ(other.Dirs, 2u);  // E:\ and the half-listed folder
    EXPECT_EQ(other.Unreadable, 2u);
    EXPECT_EQ(other.Files, 2u);
    EXPECT_EQ(other.ScannedBytes, 3u);
}

TEST(Scan, OtherRootsArePathsNotToEnter) {
    FakeScanLister fake;
    std::size_t c = fake.addFolder();
    fake.addRoot("C:\\", c);
    std::size_t data = fake.addSubfolder(c, "dados");
    fake.addFile(data, "x", 1000);
    fake.addFile(c, "y", 1);
    fake.addRoot("C:\\dados", data);
    FoldersSection s = scan({root("C:\\"), root("C:\\dados")}, fake);
    ASSERT_EQ(s.Roots.size(), 2u);
    EXPECT_EQ(s.Roots[0].ScannedBytes, 1u);
    EXPECT_EQ(s.Roots[0].Dirs, 1u);
    EXPECT_EQ(s.Roots[1].ScannedBytes, 1000u);
}

TEST(Scan, DeadlineInTheFirstRootLeavesThePartialFiguresOfThatRootOnly) {
    FakeScanLister fake;
    std::size_t c = fake.addFolder();
    fake.addRoot("C:\\", c);
    for (int i = 0; i < 50; ++i) {
        std::size_t f = fake.addSubfolder(c, "p" + std::to_string(i));
        fake.addFile(f, "f", 10);
    }
    std::size_t d = fake.addFolder();
    fake.addRoot("D:\\", d);
    fake.addFile(d, "f", 10);
    Context ctx = Context::background();
    // Two walkers can run even with one CPU, so the counter is atomic. Comparing with exactly 10
    // makes a single listing cancel the context.
    std::atomic<int> listed{0};
    fake.onList = [&](std::size_t) {
        if (++listed == 10) ctx.cancel();
    };
    FoldersSection s = scan({root("C:\\"), root("D:\\")}, fake, ctx, 1);
    EXPECT_TRUE(s.Partial);
    EXPECT_EQ(s.PartialReason, "o tempo limite acabou antes de terminar; os números abaixo cobrem só o que foi lido");
    ASSERT_EQ(s.Roots.size(), 1u);
    EXPECT_EQ(s.Roots[0].Path, "C:\\");
    // The count is a range because the other walker may be anywhere in its own listing when the
    // tenth one cancels.
    EXPECT_GE(s.Roots[0].Dirs, 9u);
    EXPECT_LE(s.Roots[0].Dirs, 12u) << "walks stop once the deadline has passed";
    // The root holds no files and every other folder holds one of 10 bytes, so 10 folders give 90
    // bytes. A folder counted without its file, or the reverse, breaks the equality.
    EXPECT_EQ(s.Roots[0].ScannedBytes, 10 * (s.Roots[0].Dirs - 1));
    EXPECT_GE(s.DurationSeconds, 0.0);

    // The context is already cancelled here, so no root is started, yet both lists must come back
    // empty and not null.
    FoldersSection none = scan({root("C:\\")}, fake, ctx);
    EXPECT_TRUE(none.Partial);
    EXPECT_TRUE(none.Roots.empty());
    EXPECT_FALSE(none.Roots.isNull());
    EXPECT_FALSE(none.Hints.isNull());
}

// A folder whose listing never comes back (a dead drive under the root): the
// scan ends once its context is done, with what the other walkers read, and
// names the root it had to leave. The stuck listing ends the context itself
// once every other folder is counted, so no clock decides what was read. The
// lister outlives the test, since the walker stuck in it is released only at
// the end and finishes on its own.
TEST(Scan, ListingThatNeverReturnsIsLeftBehindAtTheDeadline) {
    static FakeScanLister& fake = *new FakeScanLister;
    std::size_t c = fake.addFolder();
    fake.addRoot("C:\\", c);
    fake.addFile(c, "a", 10);
    std::size_t dead = fake.addSubfolder(c, "dead");
    fake.addFile(dead, "f", 1000);
    for (int i = 0; i < 5; ++i) fake.addFile(fake.addSubfolder(c, "p" + std::to_string(i)), "f", 10);
    struct Gate {
        std::mutex mu;
        std::condition_variable cv;
        bool released = false;
    };
    // Shared ownership keeps the mutex and condition variable alive for the stuck walker, which
    // may still be using them after the test body has returned.
    auto gate = std::make_shared<Gate>();
    Progress progress;
    Context ctx = Context::background();
    // The captured copy of ctx has to cancel the same context the scan is watching. Progress is
    // captured by reference, which works because the hook reads it only before it cancels.
    fake.onList = [gate, dead, ctx, &progress](std::size_t folder) {
        if (folder != dead) return;
        // The root and its five other folders; the wait is bounded only so
        // that a fault fails the test instead of hanging it.
        for (int i = 0; i < 10000 && progress.Dirs.load() < 6; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ctx.cancel();
        std::unique_lock<std::mutex> lock(gate->mu);
        gate->cv.wait(lock, [&] { return gate->released; });
    };

    FoldersSection s = scan({root("C:\\"), root("D:\\")}, fake, ctx, 4, &progress);
    {
        // Setting the flag under the mutex keeps the walker from testing it and then missing the
        // notification before it sleeps.
        std::lock_guard<std::mutex> lock(gate->mu);
        gate->released = true;
    }
    gate->cv.notify_all();

    EXPECT_TRUE(s.Partial);
    EXPECT_EQ(s.Note, "não respondeu a tempo e ficou de fora da contagem: uma pasta em C:\\");
    ASSERT_EQ(s.Roots.size(), 1u);
    EXPECT_EQ(s.Roots[0].Dirs, 6u);
    EXPECT_EQ(s.Roots[0].Files, 6u);
    EXPECT_EQ(s.Roots[0].ScannedBytes, 60u) << "the stuck folder adds nothing";
    EXPECT_EQ(progress.Dirs.load(), 6u);
    // The walker that comes back later writes nothing into the finished section.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(progress.Dirs.load(), 6u);
}

// A hard disk gets two walkers even with 64 CPUs, as parallel seeks slow it down. The other
// expected values are twice the CPU count up to 16, so 8 and 9 CPUs give the same result.
TEST(Scan, WalkerThreadsStayWithinTheSlots) {
    EXPECT_EQ(walkerSlots("HD", 64), 2);
    EXPECT_EQ(walkerSlots("SSD", 1), 2);
    EXPECT_EQ(walkerSlots("SSD", 4), 8);
    EXPECT_EQ(walkerSlots("", 8), 16);
    EXPECT_EQ(walkerSlots("", 9), 16);

    FakeScanLister fake;
    std::size_t c = fake.addFolder();
    fake.addRoot("C:\\", c);
    // One root, 60 folders and 180 below them make 241 folders, with one file in each of the
    // lowest 180.
    for (int i = 0; i < 60; ++i) {
        std::size_t f = fake.addSubfolder(c, "p" + std::to_string(i));
        for (int j = 0; j < 3; ++j) fake.addFile(fake.addSubfolder(f, "q" + std::to_string(j)), "f", 1);
    }
    std::mutex mu;
    std::set<std::thread::id> threads;
    std::atomic<int> active{0}, most{0};
    fake.onList = [&](std::size_t) {
        int now = ++active;
        // Keeps the highest number of listings seen at once. A failed exchange reloads m, so the
        // loop ends when this value is stored or another thread has recorded one at least as high.
        for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
        }
        {
            std::lock_guard<std::mutex> lock(mu);
            threads.insert(std::this_thread::get_id());
        }
        // The pause makes listings overlap; without it one walker might finish the work before
        // others join, and the lower bound on threads could fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --active;
    };
    for (auto [media, limit] : {std::pair<const char*, int>{"SSD", 8}, {"HD", 2}}) {
        threads.clear();
        most = 0;
        FoldersSection s = scan({root("C:\\", media)}, fake, Context::background(), 4);
        ASSERT_EQ(s.Roots.size(), 1u);
        EXPECT_EQ(s.Roots[0].Dirs, 241u);
        EXPECT_EQ(s.Roots[0].Files, 180u);
        EXPECT_LE(static_cast<int>(threads.size()), limit + 1) << media;
        EXPECT_LE(most.load(), limit + 1) << media;
        EXPECT_GE(threads.size(), 2u) << media << ": folders go to other walkers";
    }
}

// Trees no stack could hold recursively: a chain of 100,000 folders and a
// folder of 200,000 entries.
TEST(Scan, DeepChainAndHugeFolder) {
    FakeScanLister fake('/');
    std::size_t top = fake.addFolder();
    fake.addRoot("/", top);
    std::size_t at = fake.addSubfolder(top, "chain");
    // Each turn adds a file to the current folder and then moves into a new child, so the last of
    // the 100,000 "d" folders is empty. The files add 100,000 × 1 byte here and 100,000 × 2 bytes
    // in the wide folder, 300,000 in all.
    for (int i = 0; i < 100000; ++i) {
        fake.addFile(at, "f", 1);
        at = fake.addSubfolder(at, "d");
    }
    std::size_t wide = fake.addSubfolder(top, "wide");
    for (int i = 0; i < 100000; ++i) {
        fake.addFile(wide, "f" + std::to_string(i), 2);
        fake.addSubfolder(wide, "d" + std::to_string(i));
    }
    FoldersSection s = scan({root("/")}, fake);
    ASSERT_EQ(s.Roots.size(), 1u);
    EXPECT_EQ(s.Roots[0].Dirs, 1u + 100001u + 1u + 100000u);
    EXPECT_EQ(s.Roots[0].Files, 200000u);
    EXPECT_EQ(s.Roots[0].ScannedBytes, 300000u);
    EXPECT_EQ(s.Roots[0].Unreadable, 0u);
    EXPECT_FALSE(s.Partial);
}

}  // namespace
}  // namespace qv
