#include "folders/mft_scan.h"

#include <gtest/gtest.h>

#include "folders/ntfs_records.h"
#include "support/fake_scan_lister.h"
#include "support/memory_volume_bytes.h"

namespace qv {
namespace {

using namespace ntfs_test;

// A small volume of 1 KiB records, the table in two fragments so that
// reading it has to follow its own runs: records 0 to split - 1 at byte
// 4 KiB, the rest at byte 60 KiB. By default 512-byte sectors, 1 KiB
// clusters and 20 records in each fragment.
struct Shape {
    std::uint32_t sector = 512, cluster = 1024;
    std::uint32_t split = 20;
};

class Volume {
public:
    static constexpr std::size_t kRecords = 40, kBytes = 400 * 1024;

    explicit Volume(Shape shape = {}) : shape_(shape) {
        set(0, RecordBytes(kInUse).resident(kStandard, standardInfo(6)).resident(kName, fileName(ref(5, 5), u"$MFT"))
                   .nonResident(kData, 0, kRecords * 1024, tableRuns()));
        set(5, RecordBytes(kInUse | kDirectory, 5).resident(kStandard, standardInfo(6)).resident(kName, fileName(ref(5, 5), u".")));
        set(11, RecordBytes(kInUse | kDirectory, 11).resident(kStandard, standardInfo(6)).resident(kName, fileName(ref(5, 5), u"$Extend")));
    }

    // The table's runs: both fragments, in whole clusters (split must
    // fall on a cluster).
    Bytes tableRuns() const {
        const std::uint32_t c = shape_.cluster;
        auto clusters = [&](std::size_t bytes) { return static_cast<std::uint8_t>(bytes / c); };
        return {0x11, clusters(shape_.split * 1024), clusters(4 * 1024), 0x11, clusters((kRecords - shape_.split) * 1024),
                clusters(56 * 1024)};
    }

    void set(std::uint32_t number, const RecordBytes& r) { records_[number] = r.bytes(); }
    void setRaw(std::uint32_t number, Bytes b) { records_[number] = std::move(b); }
    Bytes& raw(std::uint32_t number) { return records_[number]; }

    Bytes image() const {
        Bytes img(kBytes, 0);
        std::uint32_t perCluster = shape_.cluster / shape_.sector;
        std::int8_t perRecord = shape_.cluster > 1024 ? -10 : static_cast<std::int8_t>(1024 / shape_.cluster);
        Bytes boot = bootSector(img.size() / shape_.sector, 4 * 1024 / shape_.cluster, static_cast<std::uint8_t>(perCluster),
                                perRecord, static_cast<std::uint16_t>(shape_.sector));
        std::copy(boot.begin(), boot.end(), img.begin());
        for (const auto& [n, b] : records_) {
            std::size_t at = n < shape_.split ? 4 * 1024 + n * 1024 : 60 * 1024 + (n - shape_.split) * 1024;
            std::copy(b.begin(), b.end(), img.begin() + static_cast<std::ptrdiff_t>(at));
        }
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

Read readVolume(const Volume& v) {
    Read out;
    MemoryVolumeBytes bytes(v.image());
    Progress progress;
    out.error = readMft(Context::background(), bytes, out.root, progress, out.counts);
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
        MemoryVolumeBytes bytes(img);
        Node root("C:\\");
        Progress progress;
        MftCounts counts;
        EXPECT_TRUE(readMft(Context::background(), bytes, root, progress, counts)) << c.what;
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
        EXPECT_FALSE(readRootMft(Context::background(), *r, raw, n, progress, counts)) << r->Path;
    }
    EXPECT_TRUE(raw.opened.empty());
    Node n("C:\\");
    MftCounts counts;
    ASSERT_TRUE(readRootMft(Context::background(), ntfs, raw, n, progress, counts));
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
        MemoryVolumeBytes disk(v.image(), c.shape.sector);
        Node root("C:\\");
        Progress progress;
        MftCounts counts;
        Error e = readMft(Context::background(), disk, root, progress, counts);
        ASSERT_FALSE(e) << c.what << ": " << e.message();
        EXPECT_EQ(root.total, 1000u) << c.what;
        EXPECT_EQ(counts.files, 2u) << c.what;
        auto floor = readMftBytesOnly(disk);
        ASSERT_TRUE(floor.ok()) << c.what << ": " << floor.error().message();
        EXPECT_EQ(*floor, Volume::kRecords * 1024) << c.what;
    }
}

// The boot sector says where the table is. A layout the mounted system
// reports must be the same, or the bytes are not those of the volume it
// mounted; a system that reports none leaves it to the boot sector.
TEST(MftScan, SystemLayoutMustMatchTheBootSector) {
    Volume v;
    v.set(16, fileRecord(ref(5, 5), u"f", 42));
    const NtfsGeometry same{512, 1024, 1024, 4, Volume::kBytes / 1024};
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
        {changed([](NtfsGeometry& g) { g.mftStartCluster = 5; }), false, "the table elsewhere"},
        {changed([](NtfsGeometry& g) { g.bytesPerCluster = 4096; }), false, "other clusters"},
        {changed([](NtfsGeometry& g) { g.bytesPerRecord = 4096; }), false, "other records"},
        {changed([](NtfsGeometry& g) { g.totalClusters += 1; }), false, "another size"},
    };
    for (const Case& c : cases) {
        MemoryVolumeBytes disk(v.image(), 512, c.reported);
        Node root("C:\\");
        Progress progress;
        MftCounts counts;
        Error e = readMft(Context::background(), disk, root, progress, counts);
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

}  // namespace
}  // namespace qv
