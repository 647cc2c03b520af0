#include "folders/mft_scan.h"

#include <gtest/gtest.h>

#include "folders/ntfs_records.h"
#include "support/fake_scan_lister.h"
#include "support/memory_volume_bytes.h"

namespace qv {
namespace {

using namespace ntfs_test;

// A small volume: 1 KiB clusters and records, the table in two fragments
// (records 0-19 at cluster 4, 20-39 at cluster 60) so that reading it has to
// follow its own runs.
class Volume {
public:
    static constexpr std::size_t kRecords = 40, kCluster = 1024;

    Volume() {
        set(0, RecordBytes(kInUse).resident(kStandard, standardInfo(6)).resident(kName, fileName(ref(5, 5), u"$MFT"))
                   .nonResident(kData, 0, kRecords * 1024, {0x11, 20, 4, 0x11, 20, 56}));
        set(5, RecordBytes(kInUse | kDirectory, 5).resident(kStandard, standardInfo(6)).resident(kName, fileName(ref(5, 5), u".")));
        set(11, RecordBytes(kInUse | kDirectory, 11).resident(kStandard, standardInfo(6)).resident(kName, fileName(ref(5, 5), u"$Extend")));
    }

    void set(std::uint32_t number, const RecordBytes& r) { records_[number] = r.bytes(); }
    void setRaw(std::uint32_t number, Bytes b) { records_[number] = std::move(b); }
    Bytes& raw(std::uint32_t number) { return records_[number]; }

    Bytes image() const {
        Bytes img(100 * kCluster, 0);
        Bytes boot = bootSector(img.size() / 512, 4);
        std::copy(boot.begin(), boot.end(), img.begin());
        for (const auto& [n, b] : records_) {
            std::size_t cluster = n < 20 ? 4 + n : 60 + (n - 20);
            std::copy(b.begin(), b.end(), img.begin() + static_cast<std::ptrdiff_t>(cluster * kCluster));
        }
        return img;
    }

private:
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
        {[](Volume& v) { v.set(0, RecordBytes(kInUse).nonResident(kData, 0, 99 * 1024, {0x11, 20, 4, 0x11, 20, 56})); },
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

}  // namespace
}  // namespace qv
