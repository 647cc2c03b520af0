/*
 * Feeds hand-built bytes to the four parsing steps of the table reader: boot sector, fixups, run
 * list and whole record. The tests mostly build one good sample, check what is read from it, then
 * change a few bytes in copies and expect a refusal. Functions that return an error directly are
 * checked with a false result meaning success, while those that return a value are checked through
 * ok(). No test shares state with another.
 */
#include "folders/mft.h"

#include <gtest/gtest.h>

#include "folders/ntfs_records.h"

namespace qv {
namespace {

using namespace ntfs_test;

// Both size fields hold a plain count or a negative power of two. Record size -10 means 2^10 =
// 1024 bytes whatever the cluster size, while 1 means one cluster, here 8 * 512 = 4096. Sectors
// per cluster 0xF4 is -12 as a signed byte, so 2^12 sectors of 512 bytes make 2 MiB.
TEST(MftBootSector, Layouts) {
    struct Case {
        Bytes sector;
        std::uint32_t cluster, record;
        const char* what;
    } cases[] = {
        {bootSector(1 << 20, 4), 1024, 1024, "record size as a negative power of two"},
        {bootSector(1 << 20, 4, 8), 4096, 1024, "4 KiB clusters, 1 KiB records"},
        {bootSector(1 << 20, 4, 8, 1), 4096, 4096, "one cluster per record"},
        {bootSector(1ULL << 24, 4, 0xF4, -12), 2u << 20, 4096, "2 MiB clusters given as a negative power"},
    };
    for (const Case& c : cases) {
        auto l = parseBootSector(c.sector);
        ASSERT_TRUE(l.ok()) << c.what << ": " << l.error().message();
        EXPECT_EQ(l->bytesPerSector, 512u) << c.what;
        EXPECT_EQ(l->bytesPerCluster, c.cluster) << c.what;
        EXPECT_EQ(l->bytesPerRecord, c.record) << c.what;
        EXPECT_EQ(l->mftStartCluster, 4u) << c.what;
    }
}

// Each sector differs from a readable one in one respect, except the short one. In the
// table-position case 64 sectors at 2 per cluster give 32 clusters, so cluster 40 lies outside.
TEST(MftBootSector, RefusesWhatIsNotAUsableLayout) {
    Bytes notNtfs = bootSector(1 << 20, 4);
    notNtfs[3] = 'F';
    Bytes unsigned_ = bootSector(1 << 20, 4);
    unsigned_[0x1FF] = 0;
    Bytes oddSector = bootSector(1 << 20, 4);
    put(oddSector, 0x0B, 500, 2);
    struct Case {
        Bytes sector;
        const char* what;
    } cases[] = {
        {notNtfs, "another file system"},
        {unsigned_, "no boot signature"},
        {oddSector, "sector size not a power of two"},
        {bootSector(1 << 20, 4, 0), "no sectors per cluster"},
        {bootSector(1 << 20, 4, 2, -9), "512-byte records"},
        {bootSector(1 << 20, 4, 2, 0), "no record size"},
        {bootSector(64, 40), "table past the volume's end"},
        {bootSector(1 << 20, 0), "table at cluster 0"},
        {Bytes(100, 0), "short sector"},
    };
    for (const Case& c : cases) EXPECT_FALSE(parseBootSector(c.sector).ok()) << c.what;
}

TEST(MftFixups, RestoresStrideEndsAndRefusesTornRecords) {
    // The stamp 0x1234 replaces the last two bytes of both strides, and the zeros that stood there
    // move to the array.
    Bytes good = RecordBytes(kInUse).resident(kStandard, standardInfo(0x20)).bytes(0x1234);
    Bytes plain = good;
    ASSERT_TRUE(applyFixups(plain));
    EXPECT_EQ(plain[510], 0);  // the original bytes are back
    EXPECT_EQ(plain[1022], 0);

    Bytes torn = good;
    torn[1022] ^= 1;  // second stride written by another update
    // A 1024-byte record needs three array entries, the stamp and one per stride, so 4 is wrong.
    // An array at 1020 would need six bytes and run past 1024, and one at 0x31 is not aligned to
    // two bytes.
    Bytes badCount = good;
    put(badCount, 6, 4, 2);
    Bytes outside = good;
    put(outside, 4, 1020, 2);
    Bytes odd = good;
    put(odd, 4, 0x31, 2);
    for (Bytes* b : {&torn, &badCount, &outside, &odd}) EXPECT_FALSE(applyFixups(*b));
    // 1000 bytes are not a whole number of 512-byte strides.
    Bytes cut(1000, 0);
    EXPECT_FALSE(applyFixups(cut));
}

TEST(MftRuns, DecodesSignedDeltasAndSparseRuns) {
    // 0x20 clusters at 0x1000, 0x10 at 0x1000 - 0x800, 8 sparse, 4 at +0x7FF0.
    Bytes pairs = {0x21, 0x20, 0x00, 0x10, 0x21, 0x10, 0x00, 0xF8, 0x01, 0x08, 0x31, 0x04, 0xF0, 0x7F, 0x00, 0x00};
    // In each header byte the low digit gives the bytes of length and the high digit the bytes of
    // delta. The second delta, 00 F8, is 0xF800, or -0x800 when signed. A sparse run has no delta
    // and does not move the base, so the last run counts from 0x800. The zero byte ends the list.
    auto runs = decodeRuns(pairs, 1 << 20);
    ASSERT_TRUE(runs.ok()) << runs.error().message();
    ASSERT_EQ(runs->size(), 4u);
    EXPECT_EQ((*runs)[0].cluster, 0x1000u);
    EXPECT_EQ((*runs)[0].length, 0x20u);
    EXPECT_EQ((*runs)[1].cluster, 0x800u);
    EXPECT_FALSE((*runs)[2].cluster.has_value());
    EXPECT_EQ((*runs)[2].length, 8u);
    EXPECT_EQ((*runs)[3].cluster, 0x800u + 0x7FF0u);
}

// With 0x1000 clusters on the volume, the first case starts a run at 0x7F and then adds -0x80,
// which gives -1. The second starts at 0x2000, beyond the end.
TEST(MftRuns, RefusesRunsOffTheVolume) {
    struct Case {
        Bytes pairs;
        const char* what;
    } cases[] = {
        {{0x11, 0x10, 0x7F, 0x11, 0x10, 0x80}, "a delta that goes below cluster 0"},
        {{0x21, 0x10, 0x00, 0x20}, "a run past the volume's end"},
        {{0x21, 0x10}, "pairs cut short"},
        {{0x01, 0x00}, "a run of no clusters"},
        {{0x19, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}, "a length field of nine bytes"},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodeRuns(c.pairs, 0x1000).ok()) << c.what;
}

TEST(MftRecord, ReadsWhatTheScanNeeds) {
    Bytes b = RecordBytes(kInUse, 3)
                  .resident(kStandard, standardInfo(0x420))
                  .resident(kName, fileName(ref(40, 2), u"Relat\u00f3rio longo.txt"))
                  .resident(kName, fileName(ref(40, 2), u"RELATO~1.TXT", NameSpace::Dos))
                  .resident(kName, fileName(ref(41, 9), u"\U0001F600", NameSpace::Posix))
                  .resident(kData, Bytes(37, 'x'), u"Zone.Identifier")
                  .nonResident(kData, 0, 123456789, {0x11, 0x10, 0x20})
                  .resident(kReparse, reparse(0x80000013))
                  .bytes();
    // Attributes 0x420 and the tag come from separate attributes, so both must be picked up on one
    // pass through the record.
    MftRecord r;
    ASSERT_FALSE(parseRecord(b, 0x1000, r));
    EXPECT_TRUE(r.inUse);
    EXPECT_FALSE(r.directory);
    EXPECT_EQ(r.sequence, 3);
    EXPECT_EQ(r.attributes, 0x420u);
    ASSERT_EQ(r.names.size(), 2u);  // the DOS twin left out
    EXPECT_EQ(r.names[0].name, "Relat\xC3\xB3rio longo.txt");
    EXPECT_EQ(mftRecordOf(r.names[0].parent), 40u);
    // The upper 16 bits of a parent reference carry the sequence, which lets a caller tell a
    // reused record from the one meant.
    EXPECT_EQ(mftSequenceOf(r.names[0].parent), 2);
    // One character stored as two UTF-16 units must join into a single four-byte UTF-8 sequence.
    EXPECT_EQ(r.names[1].name, "\xF0\x9F\x98\x80");
    EXPECT_TRUE(r.hasData);
    EXPECT_EQ(r.dataSize, 123456789u);  // the named stream does not count
    EXPECT_TRUE(r.hasReparse);
    EXPECT_EQ(r.reparseTag, 0x80000013u);
    EXPECT_TRUE(r.dataRuns.empty());  // not asked for

    MftRecord withRuns;
    // The last argument asks for the runs. Without it they stay empty, as checked above.
    ASSERT_FALSE(parseRecord(b = RecordBytes(kInUse).nonResident(kData, 0, 4096, {0x11, 0x10, 0x20}).bytes(), 0x1000, withRuns, true));
    ASSERT_EQ(withRuns.dataRuns.size(), 1u);
    EXPECT_EQ(withRuns.dataRuns[0].cluster, 0x20u);
}

TEST(MftRecord, SizesFromResidentDataAndFirstExtentOnly) {
    // One result object takes both records, so the second parse must not leave the first one's
    // data flag set.
    MftRecord r;
    Bytes resident = RecordBytes(kInUse).resident(kData, Bytes(300, 1)).bytes();
    ASSERT_FALSE(parseRecord(resident, 0x1000, r));
    EXPECT_EQ(r.dataSize, 300u);
    Bytes later = RecordBytes(kInUse, 1, ref(30, 1)).nonResident(kData, 500, 999, {0x11, 0x01, 0x20}).bytes();
    ASSERT_FALSE(parseRecord(later, 0x1000, r));
    EXPECT_FALSE(r.hasData);  // sizes live only in the extent that starts the stream
    EXPECT_EQ(mftRecordOf(r.base), 30u);
}

TEST(MftRecord, ListsExtensionRecordsAndReadsFreeRecordsAsFree) {
    MftRecord r;
    // The list names the record itself too, and one record once per attribute.
    Bytes listed = RecordBytes(kInUse | kDirectory)
                       .number(12)
                       .resident(kList, attributeList(kName, {ref(12, 1), ref(77, 3), ref(77, 3), ref(90, 1)}))
                       .bytes();
    // Of the four references, 12 is the record's own number and the second 77 a repeat, so 77 and
    // 90 remain. The list keeps record numbers without their sequences.
    ASSERT_FALSE(parseRecord(listed, 0x1000, r));
    EXPECT_TRUE(r.directory);
    EXPECT_TRUE(r.listKnown);
    EXPECT_EQ(r.listed, (std::vector<std::uint64_t>{77, 90}));

    Bytes free = RecordBytes(0).resident(kName, fileName(ref(5, 5), u"apagado")).bytes();
    ASSERT_FALSE(parseRecord(free, 0x1000, r));
    EXPECT_FALSE(r.inUse);
    EXPECT_TRUE(r.names.empty());
    // A record never written has no signature, yet it reads as free and gives no error.
    Bytes blank(1024, 0);
    ASSERT_FALSE(parseRecord(blank, 0x1000, r));
    EXPECT_FALSE(r.inUse);
}

TEST(MftRecord, RefusesDamagedRecords) {
    // The name attribute starts at 0x38, so the offsets below add to that. Apart from the torn
    // copy, the changes stay clear of the array and the stride ends, so the fixups still hold and
    // the refusal has to come from a later check.
    Bytes good = RecordBytes(kInUse).resident(kName, fileName(ref(5, 5), u"a")).bytes();
    Bytes torn = good;
    torn[1022] ^= 1;
    Bytes baad = good;
    std::memcpy(baad.data(), "BAAD", 4);
    Bytes longAttribute = good;
    put(longAttribute, 0x38 + 4, 0x1000, 4);
    Bytes shortAttribute = good;
    put(shortAttribute, 0x38 + 4, 8, 4);
    Bytes valueOutside = good;
    put(valueOutside, 0x38 + 0x10, 0x400, 4);
    Bytes nameTooLong = good;
    // 200 units need 400 bytes, but this value holds just one unit after its 0x42 fixed bytes.
    nameTooLong[0x38 + 0x18 + 0x40] = 200;
    Bytes noEnd = good;
    // The attribute runs from 0x38 to 0x98, well past 0x40.
    put(noEnd, 0x18, 0x40, 4);  // used size ends inside the first attribute
    Bytes usedTooBig = good;
    put(usedTooBig, 0x18, 5000, 4);
    struct Case {
        Bytes* b;
        const char* what;
    } cases[] = {
        {&torn, "torn"},
        {&baad, "marked bad by chkdsk"},
        {&longAttribute, "attribute longer than the record"},
        {&shortAttribute, "attribute shorter than its header"},
        {&valueOutside, "resident value outside its attribute"},
        {&nameTooLong, "name longer than its value"},
        {&noEnd, "no end marker inside the used size"},
        {&usedTooBig, "used size beyond the record"},
    };
    for (const Case& c : cases) {
        MftRecord r;
        EXPECT_TRUE(parseRecord(*c.b, 0x1000, r)) << c.what;
    }
}

}  // namespace
}  // namespace qv
