#include "folders/mft_scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>

#include "folders/ntfs_records.h"
#include "support/fake_scan_lister.h"
#include "support/memory_volume_bytes.h"

namespace qv {
namespace {

using namespace ntfs_test;

// A small volume of 1 KiB records, the table in two fragments so that
// reading it has to follow its own runs: records 0 to split - 1 at byte
// 4 KiB, the rest at byte 60 KiB. By default 512-byte sectors, 1 KiB
// clusters, 40 records and 20 in each fragment.
struct Shape {
    std::uint32_t sector = 512, cluster = 1024;
    std::uint32_t split = 20;
    std::uint32_t records = 40;
};

class Volume {
public:
    static constexpr std::size_t kRecords = 40, kBytes = 400 * 1024;

    explicit Volume(Shape shape = {}) : shape_(shape) {
        set(0, RecordBytes(kInUse).resident(kStandard, standardInfo(6)).resident(kName, fileName(ref(5, 5), u"$MFT"))
                   .nonResident(kData, 0, shape_.records * 1024, tableRuns()));
        set(5, RecordBytes(kInUse | kDirectory, 5).resident(kStandard, standardInfo(6)).resident(kName, fileName(ref(5, 5), u".")));
        set(11, RecordBytes(kInUse | kDirectory, 11).resident(kStandard, standardInfo(6)).resident(kName, fileName(ref(5, 5), u"$Extend")));
    }

    // Where record n lies on the volume.
    std::size_t offsetOf(std::uint32_t n) const {
        return n < shape_.split ? 4 * 1024 + n * 1024 : 60 * 1024 + (n - shape_.split) * 1024;
    }

    // The table's runs: both fragments, in whole clusters (split must
    // fall on a cluster).
    Bytes tableRuns() const {
        const std::uint32_t c = shape_.cluster;
        auto run = [&](std::size_t bytes, std::size_t from) {
            auto clusters = bytes / c;
            return Bytes{0x12, static_cast<std::uint8_t>(clusters), static_cast<std::uint8_t>(clusters >> 8),
                         static_cast<std::uint8_t>(from / c)};
        };
        Bytes runs = run(shape_.split * 1024, 4 * 1024);
        Bytes second = run((shape_.records - shape_.split) * 1024, 56 * 1024);
        runs.insert(runs.end(), second.begin(), second.end());
        return runs;
    }

    void set(std::uint32_t number, const RecordBytes& r) { records_[number] = r.bytes(); }
    void setRaw(std::uint32_t number, Bytes b) { records_[number] = std::move(b); }
    Bytes& raw(std::uint32_t number) { return records_[number]; }

    Bytes image() const {
        Bytes img(std::max(kBytes, offsetOf(shape_.records) + 64 * 1024), 0);
        std::uint32_t perCluster = shape_.cluster / shape_.sector;
        std::int8_t perRecord = shape_.cluster > 1024 ? -10 : static_cast<std::int8_t>(1024 / shape_.cluster);
        Bytes boot = bootSector(img.size() / shape_.sector, 4 * 1024 / shape_.cluster, static_cast<std::uint8_t>(perCluster),
                                perRecord, static_cast<std::uint16_t>(shape_.sector));
        std::copy(boot.begin(), boot.end(), img.begin());
        for (const auto& [n, b] : records_) std::copy(b.begin(), b.end(), img.begin() + static_cast<std::ptrdiff_t>(offsetOf(n)));
        return img;
    }

private:
    Shape shape_;
    std::map<std::uint32_t, Bytes> records_;
};

RecordBytes folderRecord(std::uint64_t parent, const std::u16string& name, std::uint16_t sequence = 1, std::uint32_t attributes = 0x10) {
    RecordBytes r(kInUse | kDirectory, sequence);
    r.resident(kStandard, standardInfo(attributes)).resident(kName, fileName(parent, name));
    return r;
}

RecordBytes fileRecord(std::uint64_t parent, const std::u16string& name, std::size_t size, std::uint32_t attributes = 0x20) {
    RecordBytes r(kInUse);
    r.resident(kStandard, standardInfo(attributes)).resident(kName, fileName(parent, name));
    // Small files keep their data in the record, as NTFS does.
    if (size <= 200)
        r.resident(kData, Bytes(size, 'd'));
    else
        r.nonResident(kData, 0, size, {0x11, 1, 90});
    return r;
}

struct Read {
    Error error;
    Node root{"C:\\"};
    MftCounts counts;
};

Read readVolume(const Volume& v, std::size_t threads = 0) {
    Read out;
    Progress progress;
    out.error = readMft(Context::background(), std::make_shared<MemoryVolumeBytes>(v.image()), out.root, progress,
                        out.counts, MftReading{.threads = threads});
    return out;
}

const Node* child(const Node& n, std::string_view name) {
    for (const Node& c : n.children)
        if (c.name == name) return &c;
    return nullptr;
}

TEST(MftScan, AppliesTheWalksRulesToEveryRecord) {
    Volume v;
    const std::uint64_t root = ref(5, 5), docs = ref(16, 1), sub = ref(17, 1);
    v.set(16, folderRecord(root, u"docs"));
    v.set(17, folderRecord(docs, u"b"));
    // Hard links: one file, a name in two folders and its DOS twin.
    v.set(18, fileRecord(docs, u"a.txt", 100).resident(kName, fileName(root, u"link.txt")).resident(kName, fileName(docs, u"A~1.TXT", NameSpace::Dos)));
    v.set(19, fileRecord(docs, u"link-to-a", 0, 0x420).resident(kReparse, reparse(kTagSymlink)));
    v.set(20, folderRecord(root, u"junction", 1, 0x410).resident(kReparse, reparse(kTagMountPoint)));
    v.set(21, fileRecord(ref(20, 1), u"behind-the-junction", 1000));
    v.set(22, fileRecord(docs, u"offline", 500, 0x1020));
    v.set(23, fileRecord(docs, u"dedup", 50, 0x420).resident(kReparse, reparse(kTagDedup)));
    v.set(24, fileRecord(ref(11, 11), u"$Quota", 4000));
    v.set(25, fileRecord(docs, u"ads", 7).nonResident(kData, 0, 999999, {0x11, 1, 90}, u"stream"));
    v.set(26, fileRecord(ref(16, 2), u"stale-parent", 300));
    v.set(27, folderRecord(ref(28, 1), u"loopA"));
    v.set(28, folderRecord(ref(27, 1), u"loopB"));
    v.set(29, fileRecord(ref(27, 1), u"in-loop", 300));
    v.set(30, fileRecord(ref(18, 1), u"parent-is-a-file", 300));
    Bytes torn = fileRecord(docs, u"torn", 300).bytes();
    torn[1022] ^= 1;
    v.setRaw(31, torn);
    // A fragmented file: its name and size in an extension record it lists.
    v.set(32, RecordBytes(kInUse, 4).resident(kStandard, standardInfo(0x20)).resident(kList, attributeList(kName, {ref(32, 4), ref(33, 1)})));
    v.set(33, RecordBytes(kInUse, 1, ref(32, 4)).resident(kName, fileName(sub, u"fragmented")).nonResident(kData, 0, 5000, {0x11, 5, 90}));
    v.set(34, RecordBytes(kInUse, 1, ref(32, 3)).resident(kName, fileName(sub, u"stale-extension")));
    v.set(35, fileRecord(ref(35, 1), u"own-parent", 300));
    v.set(36, folderRecord(ref(36, 1), u"own-parent-folder"));
    v.set(37, RecordBytes(0).resident(kName, fileName(docs, u"deleted")).resident(kData, Bytes(300, 'x')));
    v.set(38, fileRecord(root, u"recall", 300, 0x400020));
    v.set(39, folderRecord(ref(20, 1), u"folder-behind-the-junction"));

    Read r = readVolume(v);
    ASSERT_FALSE(r.error) << r.error.message();
    EXPECT_EQ(r.root.name, "C:\\");
    EXPECT_EQ(r.root.own, 100u);  // link.txt
    EXPECT_EQ(r.root.files, 1u);
    ASSERT_EQ(r.root.children.size(), 1u);
    const Node* d = child(r.root, "docs");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->own, 100u + 50 + 7);
    EXPECT_EQ(d->files, 3u);
    const Node* b = child(*d, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->own, 5000u);
    EXPECT_EQ(r.root.total, 5257u);
    EXPECT_EQ(r.root.totalFiles, 5u);
    EXPECT_EQ(r.counts.files, 5u);
    EXPECT_EQ(r.counts.folders, 3u);
    // stale parent, the loop and its file, the parent that is a file, the
    // torn record, the stale extension and both records that name themselves
    EXPECT_EQ(r.counts.skipped, 9u);
}

// A table of three blocks, read and parsed by one thread and by several:
// names that point at folders of later blocks, folders whose files
// alternate, a file whose name sits in an extension record two blocks on.
TEST(MftScan, BlocksJoinIntoOneTable) {
    static_assert(kMftBlockBytes / 1024 == 512, "blocks of 512 records");
    Volume v(Shape{.records = 1200});
    const std::uint64_t root = ref(5, 5), late = ref(1100, 1), mid = ref(600, 1);
    v.set(1100, folderRecord(root, u"late"));
    v.set(600, folderRecord(late, u"mid"));
    for (std::uint32_t i = 100; i < 200; ++i) v.set(i, fileRecord(i % 2 ? late : root, u"f", 10));
    for (std::uint32_t i = 700; i < 800; ++i) v.set(i, fileRecord(mid, u"g", 1));
    v.set(300, RecordBytes(kInUse, 4).resident(kStandard, standardInfo(0x20)).resident(kList, attributeList(kName, {ref(300, 4), ref(1150, 1)})));
    v.set(1150, RecordBytes(kInUse, 1, ref(300, 4)).resident(kName, fileName(mid, u"fragmented")).nonResident(kData, 0, 5000, {0x11, 5, 90}));
    v.set(900, fileRecord(root, u"two", 20).resident(kName, fileName(late, u"two-too")));
    v.set(1190, fileRecord(ref(600, 2), u"stale", 300));

    for (std::size_t threads : {1u, 3u, 4u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        Read r = readVolume(v, threads);
        ASSERT_FALSE(r.error) << r.error.message();
        EXPECT_EQ(r.root.own, 520u);
        EXPECT_EQ(r.root.files, 51u);
        const Node* l = child(r.root, "late");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->own, 520u);
        EXPECT_EQ(l->files, 51u);
        const Node* m = child(*l, "mid");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->own, 5100u);
        EXPECT_EQ(m->files, 101u);
        EXPECT_EQ(r.root.total, 6140u);
        EXPECT_EQ(r.counts.files, 203u);
        EXPECT_EQ(r.counts.folders, 3u);
        EXPECT_EQ(r.counts.skipped, 1u);
    }
}

TEST(MftScan, ChildrenInNameOrderAndDeepChainsWithoutRecursion) {
    Volume v;
    v.set(16, folderRecord(ref(5, 5), u"zeta"));
    v.set(17, folderRecord(ref(5, 5), u"Alfa"));
    v.set(18, folderRecord(ref(5, 5), u"alfa"));
    std::uint64_t parent = ref(16, 1);
    for (std::uint32_t i = 19; i < Volume::kRecords - 1; ++i) {
        v.set(i, folderRecord(parent, u"n"));
        parent = ref(i, 1);
    }
    v.set(39, fileRecord(parent, u"leaf", 10));
    Read r = readVolume(v);
    ASSERT_FALSE(r.error) << r.error.message();
    ASSERT_EQ(r.root.children.size(), 3u);
    EXPECT_EQ(r.root.children[0].name, "Alfa");
    EXPECT_EQ(r.root.children[1].name, "alfa");
    EXPECT_EQ(r.root.children[2].name, "zeta");
    EXPECT_EQ(r.root.children[2].total, 10u);
    EXPECT_EQ(r.counts.folders, 4u + 20);
}

TEST(MftScan, FallsBackOnVolumesItCannotRead) {
    struct Case {
        std::function<void(Volume&)> damage;
        std::function<void(Bytes&)> cut;
        const char* what;
    } cases[] = {
        {[](Volume& v) { v.raw(0)[1022] ^= 1; }, nullptr, "the table's own record torn"},
        {[](Volume& v) { v.set(5, fileRecord(ref(5, 5), u".", 0)); }, nullptr, "no root folder"},
        {[](Volume& v) { v.set(0, RecordBytes(kInUse).resident(kData, Bytes(100, 0))); }, nullptr, "table data resident"},
        {[](Volume& v) { v.set(0, RecordBytes(kInUse).nonResident(kData, 0, 99 * 1024, v.tableRuns())); },
         nullptr, "table larger than its runs"},
        {nullptr, [](Bytes& img) { img.resize(70 * 1024); }, "image cut inside the table"},
        {nullptr, [](Bytes& img) { img[3] = 'X'; }, "no NTFS boot sector"},
    };
    for (const Case& c : cases) {
        Volume v;
        if (c.damage) c.damage(v);
        Bytes img = v.image();
        if (c.cut) c.cut(img);
        Node root("C:\\");
        Progress progress;
        MftCounts counts;
        EXPECT_TRUE(readMft(Context::background(), std::make_shared<MemoryVolumeBytes>(img), root, progress, counts)) << c.what;
    }
}

TEST(MftScan, RootsAreReadFromTheTableOnlyWhereTheVolumeOpens) {
    class OneVolume : public RawVolumes {
    public:
        explicit OneVolume(Bytes img) : img_(std::move(img)) {}
        std::string unavailable() const override { return ""; }
        Result<std::unique_ptr<VolumeBytes>> open(const std::string& device) override {
            opened.push_back(device);
            return std::unique_ptr<VolumeBytes>(std::make_unique<MemoryVolumeBytes>(img_));
        }
        std::vector<std::string> opened;

    private:
        Bytes img_;
    };
    Volume v;
    v.set(16, fileRecord(ref(5, 5), u"f", 42));
    OneVolume raw(v.image());
    Root ntfs{"C:\\", "C:", "NTFS", "SSD", 100, 1000};
    Root fat{"D:\\", "D:", "FAT32", "SSD", 100, 1000};
    Root folderMount{"C:\\mnt\\x\\", "C:", "NTFS", "SSD", 100, 1000};
    Progress progress;
    for (const Root* r : {&fat, &folderMount}) {
        Node n(r->Path);
        MftCounts counts;
        EXPECT_EQ(readRootMft(Context::background(), *r, raw, n, progress, counts), TableRead::Walk) << r->Path;
    }
    EXPECT_TRUE(raw.opened.empty());
    Node n("C:\\");
    MftCounts counts;
    ASSERT_EQ(readRootMft(Context::background(), ntfs, raw, n, progress, counts), TableRead::Done);
    EXPECT_EQ(n.total, 42u);
    EXPECT_EQ(counts.files, 1u);

    // The whole scan takes the table for C: and reports it like a walk.
    FakeScanLister lister;
    FoldersSection section;
    Scan(Context::background(), {ntfs}, nullptr, section, lister, 4, &raw);
    ASSERT_EQ(section.Roots.size(), 1u);
    EXPECT_EQ(section.Roots[0].ScannedBytes, 42u);
    EXPECT_EQ(section.Roots[0].Files, 1u);
    EXPECT_EQ(section.Roots[0].Dirs, 1u);
    EXPECT_EQ(section.Roots[0].Tree->Name, "C:\\");
}

// Disks may refuse reads that are not whole sectors into sector-aligned
// memory: the table must come out the same through such a disk, whatever
// its sector size and wherever the table's runs break.
TEST(MftScan, ReadsWholeSectorsIntoAlignedMemory) {
    struct Case {
        Shape shape;
        const char* what;
    } cases[] = {
        {{512, 1024, 20}, "512-byte sectors"},
        {{512, 1024, 19}, "the second run lands 19 KiB into a block"},
        {{512, 512, 19}, "512-byte clusters, the second run 19 KiB into a block"},
        {{4096, 4096, 20}, "4 KiB sectors, records smaller than a sector"},
    };
    for (const Case& c : cases) {
        Volume v(c.shape);
        v.set(16, folderRecord(ref(5, 5), u"docs"));
        v.set(17, fileRecord(ref(16, 1), u"a", 300));
        v.set(30, fileRecord(ref(16, 1), u"b", 700));  // in the second run
        auto disk = std::make_shared<MemoryVolumeBytes>(v.image(), c.shape.sector);
        Node root("C:\\");
        Progress progress;
        MftCounts counts;
        Error e = readMft(Context::background(), disk, root, progress, counts);
        ASSERT_FALSE(e) << c.what << ": " << e.message();
        EXPECT_EQ(root.total, 1000u) << c.what;
        EXPECT_EQ(counts.files, 2u) << c.what;
        auto floor = readMftBytesOnly(*disk);
        ASSERT_TRUE(floor.ok()) << c.what << ": " << floor.error().message();
        EXPECT_EQ(*floor, Volume::kRecords * 1024) << c.what;
    }
}

// The boot sector says where the table is. A layout the mounted system
// reports must be the same in every figure the reading depends on, or the
// bytes are not those of the volume it mounted. Its sizes may differ by the
// backup boot sector (which the boot sector's count leaves out) and by the
// rounding to whole clusters, never by more than one cluster; a system that
// reports nothing leaves it to the boot sector.
TEST(MftScan, SystemLayoutMustMatchTheBootSector) {
    Volume v;
    v.set(16, fileRecord(ref(5, 5), u"f", 42));
    // 400 KiB: 800 sectors of 512 bytes, 400 clusters of two sectors.
    const NtfsGeometry same{512, 1024, 1024, 4, Volume::kBytes / 512, Volume::kBytes / 1024};
    auto changed = [&](auto change) {
        NtfsGeometry g = same;
        change(g);
        return g;
    };
    struct Case {
        std::optional<NtfsGeometry> reported;
        bool reads;
        const char* what;
    } cases[] = {
        {std::nullopt, true, "nothing reported"},
        {same, true, "the same layout"},
        {changed([](NtfsGeometry& g) { g.totalSectors += 1; }), true, "the backup boot sector counted"},
        {changed([](NtfsGeometry& g) { g.totalSectors -= 2, g.totalClusters -= 1; }), true, "a cluster fewer"},
        {changed([](NtfsGeometry& g) { g.totalSectors += 2, g.totalClusters += 1; }), true, "a cluster more"},
        {changed([](NtfsGeometry& g) { g.totalSectors += 4, g.totalClusters += 2; }), false, "two clusters more"},
        {changed([](NtfsGeometry& g) { g.totalSectors += 3; }), false, "sectors beyond a cluster more"},
        {changed([](NtfsGeometry& g) { g.totalClusters -= 2; }), false, "clusters two fewer"},
        {changed([](NtfsGeometry& g) { g.mftStartCluster = 5; }), false, "the table elsewhere"},
        {changed([](NtfsGeometry& g) { g.bytesPerCluster = 4096; }), false, "other clusters"},
        {changed([](NtfsGeometry& g) { g.bytesPerRecord = 4096; }), false, "other records"},
        {changed([](NtfsGeometry& g) { g.bytesPerSector = 1024; }), false, "other sectors"},
    };
    for (const Case& c : cases) {
        Node root("C:\\");
        Progress progress;
        MftCounts counts;
        Error e = readMft(Context::background(), std::make_shared<MemoryVolumeBytes>(v.image(), 512, c.reported), root,
                          progress, counts);
        EXPECT_EQ(!e, c.reads) << c.what << ": " << e.message();
        if (c.reads) {
            EXPECT_EQ(root.total, 42u) << c.what;
        }
    }
}

// Volumes by device, each an image in memory; a device without one cannot
// be opened.
class ImageVolumes : public RawVolumes {
public:
    std::string unavailable() const override { return ""; }
    Result<std::unique_ptr<VolumeBytes>> open(const std::string& device) override {
        auto it = images.find(device);
        if (it == images.end()) return Error("sem volume");
        return std::unique_ptr<VolumeBytes>(std::make_unique<MemoryVolumeBytes>(it->second, 512));
    }
    std::map<std::string, Bytes> images;
};

// The live figures cover every root once: a table read gives way to the
// tree's own figures when it ends, and a table read that fails takes back
// what it showed before the walk counts that root from the start.
TEST(MftScan, LiveFiguresCountEachRootOnce) {
    Volume good;
    good.set(16, folderRecord(ref(5, 5), u"docs"));
    good.set(17, fileRecord(ref(16, 1), u"a", 300));
    good.set(18, fileRecord(ref(11, 11), u"$Quota", 4000));  // listed nowhere, counted nowhere
    // Every record reads, then the tree cannot be built: no root folder.
    Volume broken;
    broken.set(5, fileRecord(ref(5, 5), u".", 0));
    broken.set(16, fileRecord(ref(5, 5), u"b", 5000));
    broken.set(17, fileRecord(ref(5, 5), u"c", 7000));
    ImageVolumes raw;
    raw.images["C:"] = good.image();
    raw.images["D:"] = broken.image();

    FakeScanLister lister;
    std::size_t d = lister.addFolder();
    lister.addRoot("D:\\", d);
    lister.addFile(d, "walked", 10);
    lister.addFile(lister.addSubfolder(d, "sub"), "deeper", 20);

    std::vector<Root> roots{{"C:\\", "C:", "NTFS", "SSD", 100, 1000}, {"D:\\", "D:", "NTFS", "SSD", 100, 1000}};
    Progress progress;
    FoldersSection section;
    Scan(Context::background(), roots, &progress, section, lister, 4, &raw);
    ASSERT_EQ(section.Roots.size(), 2u);
    EXPECT_EQ(section.Roots[0].ScannedBytes, 300u);
    EXPECT_EQ(section.Roots[1].ScannedBytes, 30u);  // walked: the table fell through
    EXPECT_EQ(progress.Files.load(), section.Roots[0].Files + section.Roots[1].Files);
    EXPECT_EQ(progress.Dirs.load(), section.Roots[0].Dirs + section.Roots[1].Dirs);
    EXPECT_EQ(progress.Bytes.load(), 330u);
    EXPECT_FALSE(progress.FromTable.load());
}

// Hands out the volumes it was given, each once.
class GivenVolumes : public RawVolumes {
public:
    std::string unavailable() const override { return ""; }
    Result<std::unique_ptr<VolumeBytes>> open(const std::string& device) override {
        auto it = volumes.find(device);
        if (it == volumes.end() || !it->second) return Error("sem volume");
        return std::move(it->second);
    }
    std::map<std::string, std::unique_ptr<VolumeBytes>> volumes;
};

// A table of two blocks: file a in the first, file b in the second.
Volume twoBlocks() {
    Shape shape;
    shape.records = 600;
    Volume v(shape);
    v.set(16, fileRecord(ref(5, 5), u"a", 300));
    v.set(550, fileRecord(ref(5, 5), u"b", 700));
    return v;
}

// Where the second block of twoBlocks() starts on the volume.
std::uint64_t secondBlock(const Volume& v) { return v.offsetOf(static_cast<std::uint32_t>(kMftBlockBytes / 1024)); }

// A disk that stops answering costs a read left behind, never the scan:
// the reader stops waiting once a read has stalled too long (the root is then
// walked) or once the deadline has passed (it keeps what came before), and
// the thread left in the read frees the volume when the read ends. The
// deadline is the reader's context ended from inside the stalled read, so no
// clock decides what was read; the stall bound is either tiny (and the read
// never comes back) or far away.
TEST(MftScan, AVolumeThatStopsAnsweringIsLeftBehind) {
    using namespace std::chrono_literals;
    const Volume v = twoBlocks();
    struct Case {
        bool inSecondBlock;  // else in the boot sector
        bool deadline;       // the deadline passes while the read waits
        bool honoursCancel;
        TableRead want;
        std::uint64_t files, bytes;
        const char* what;
    } cases[] = {
        {false, false, false, TableRead::Walk, 0, 0, "the boot sector stalls: walked instead"},
        {true, false, true, TableRead::Walk, 0, 0, "a block stalls, then gives way to cancel: walked instead"},
        {false, true, false, TableRead::Stuck, 0, 0, "the deadline passes in the boot sector: nothing to show"},
        {true, true, true, TableRead::Stuck, 1, 300, "the deadline passes in the second block: the first stands"},
    };
    for (const Case& c : cases) {
        auto stall = std::make_shared<StallingVolumeBytes::Stall>();
        stall->honoursCancel = c.honoursCancel;
        Context ctx = Context::background();
        if (c.deadline) stall->onStall = [ctx] { ctx.cancel(); };
        GivenVolumes raw;
        raw.volumes["C:"] = std::make_unique<StallingVolumeBytes>(v.image(), c.inSecondBlock ? secondBlock(v) : 0, stall);
        Node n("C:\\");
        Progress progress;
        progress.Files = 5;  // an earlier root's
        MftCounts counts;
        // One reading thread: the first block is parsed before the second is
        // read. Several read both at once, and with no wind-down the first
        // may still be in progress when the reader leaves.
        TableRead got = readRootMft(ctx, {"C:\\", "C:", "NTFS", "SSD", 100, 1000}, raw, n, progress, counts,
                                    MftReading{.wait = {c.deadline ? 1h : 1ms, 0s}, .threads = 1});
        if (c.honoursCancel) {
            EXPECT_TRUE(stall->freedSoon()) << c.what << ": the read gave way, its thread ended";
        } else if (c.deadline) {
            // Left in its read: the volume stays with the thread.
            std::lock_guard<std::mutex> lock(stall->mu);
            EXPECT_FALSE(stall->freed) << c.what;
        }
        stall->release();
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(counts.files, c.files) << c.what;
        EXPECT_EQ(n.total, c.bytes) << c.what;
        EXPECT_EQ(progress.Files.load(), 5 + c.files) << c.what;
        EXPECT_FALSE(progress.FromTable.load()) << c.what;
        if (c.deadline) {
            EXPECT_TRUE(stall->cancelled) << c.what << ": the read left behind is asked to give up";
        }
        EXPECT_TRUE(stall->freedSoon()) << c.what;
    }
}

// The whole scan, with a volume that hangs as the deadline passes: the
// section still comes, with that root's figures from the blocks read before
// and a note naming it; the roots after it are not begun. Waits the
// deadline's wind-down (2 s), as a hanging walk does.
TEST(MftScan, ScanEndsWhenAVolumeHangs) {
    const Volume v = twoBlocks();
    auto stall = std::make_shared<StallingVolumeBytes::Stall>();
    Context ctx = Context::background();
    stall->onStall = [ctx] { ctx.cancel(); };
    GivenVolumes raw;
    raw.volumes["C:"] = std::make_unique<StallingVolumeBytes>(v.image(), secondBlock(v), stall);
    FakeScanLister lister;
    std::size_t d = lister.addFolder();
    lister.addRoot("D:\\", d);
    lister.addFile(d, "f", 10);

    std::vector<Root> roots{{"C:\\", "C:", "NTFS", "SSD", 1000, 2000}, {"D:\\", "D:", "FAT32", "SSD", 100, 1000}};
    Progress progress;
    FoldersSection section;
    Scan(ctx, roots, &progress, section, lister, 4, &raw);
    stall->release();
    EXPECT_TRUE(section.Partial);
    EXPECT_EQ(section.Note, "não respondeu a tempo e ficou de fora da contagem: parte da tabela de arquivos (MFT) de C:\\");
    ASSERT_EQ(section.Roots.size(), 1u);
    EXPECT_EQ(section.Roots[0].Files, 1u);
    EXPECT_EQ(section.Roots[0].ScannedBytes, 300u);
    EXPECT_EQ(section.Roots[0].Unscanned, 700u);
    EXPECT_EQ(progress.Files.load(), 1u);
    EXPECT_TRUE(stall->freedSoon());
}

}  // namespace
}  // namespace qv
