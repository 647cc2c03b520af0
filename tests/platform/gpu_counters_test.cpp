/*
 * Drives the per-process GPU figures through a fake PDH that serves prepared counter arrays and
 * counts opens, closes, collections and bad array calls. The lower tests check how a process id is
 * read from an instance name and how items are taken out of a raw buffer. The upper ones run a
 * whole sample, start then finish, and check the figures, the status text on failure, and that
 * each opened query is closed.
 */
#include "platform/gpu_counters.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/fake_pdh.h"

namespace qv {
namespace {

// The fake looks up its arrays and errors by these paths, so they must match the ones the code
// under test adds, character for character.
constexpr const char* kUtil = "\\GPU Engine(*)\\Utilization Percentage";
constexpr const char* kRun = "\\GPU Engine(*)\\Running Time";
constexpr const char* kMem = "\\GPU Process Memory(*)\\Dedicated Usage";
constexpr const char* kUnavailable = "contadores de vídeo por programa indisponíveis (exigem Windows 10 1709 ou mais novo): ";

std::string engine(int pid, const char* type) {
    return "pid_" + std::to_string(pid) + "_luid_0x00000000_0x0000D0C5_phys_0_eng_3_engtype_" + type;
}

// The sample and its source are destroyed on return, so the fake's closed count read afterwards
// includes any closing done in destructors.
GpuSampleResult sample(FakePdh& pdh) {
    PdhGpuUsage usage(pdh);
    auto s = usage.start(Context::background());
    return s->finish(Context::background());
}

// Digits need an underscore after them, and the id must fit 32 signed bits: 2147483647 is read,
// one more is refused. A minus sign is accepted.
TEST(GpuPID, ReadsTheIdBetweenPrefixAndUnderscore) {
    struct Case { const char* name; bool ok; std::int32_t pid; };
    const Case cases[] = {
        {"pid_4312_luid_0x00000000_0x0000D0C5_phys_0_eng_3_engtype_VideoDecode", true, 4312},
        {"pid_4312", false, 0},       {"_Total", false, 0},        {"pid__luid", false, 0},
        {"pid_12a_luid", false, 0},   {"pid_-5_x", true, -5},       {"pid_2147483648_x", false, 0},
        {"pid_2147483647_x", true, 2147483647}, {"PID_1_x", false, 0}, {"pid_99999999999999999999_x", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t pid = 0;
        EXPECT_EQ(gpuPID(c.name, pid), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
}

// Item names are pointers into the same buffer, so count, pointers and terminators are each
// spoiled in turn on a copy of a good array.
TEST(PdhItems, NamesOutsideTheBufferAndItemsPastItsEndAreDropped) {
    PdhArray a = makeFormattedArray({{"pid_1_x", 0, 5.0, 0}, {"pid_2_x", 0, 6.0, 0}}, false);
    auto items = formattedItems(a);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].name, "pid_2_x");
    EXPECT_DOUBLE_EQ(items[1].real, 6.0);

    PdhArray bad = a;
    bad.count = 1000;  // more items than the buffer holds
    // Each item takes 24 bytes, so the buffer size limits the number of items whatever count says.
    EXPECT_EQ(formattedItems(bad).size(), a.bytes.size() / 24);
    bad = a;
    bad.base += 4;  // every name pointer now starts 4 bytes early or outside
    std::uint64_t outside = 1;
    // The first 8 bytes are the first item's name pointer; address 1 lies outside the buffer.
    std::memcpy(bad.bytes.data(), &outside, 8);
    EXPECT_EQ(formattedItems(bad)[0].name, "");
    bad = a;
    bad.bytes.resize(bad.bytes.size() - 2);  // the last name lost its terminating zero
    EXPECT_EQ(formattedItems(bad)[1].name, "");

    PdhArray raw = makeRawArray({{"pid_7_x", 3, 12'000'000}});
    auto r = rawItems(raw);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].name, "pid_7_x");
    EXPECT_EQ(r[0].status, 3u);
    EXPECT_EQ(r[0].first, 12'000'000);
}

// Process 4312 has two engines and two memory entries, to show how each figure is combined. The
// other rows hold a value above 100, an invalid status, a name with no process id and a negative
// size.
FakePdh fullPdh() {
    FakePdh pdh;
    pdh.arrays[kUtil] = makeFormattedArray(
        {
            {engine(4312, "3D"), kPdhValidData, 35.2, 0},
            {engine(4312, "VideoDecode"), kPdhNewData, 80.0, 0},
            {engine(77, "3D"), kPdhValidData, 130.0, 0},
            {engine(88, "3D"), 0xC0000BC6, 90.0, 0},  // not valid: ignored
            {"_Total", kPdhValidData, 99.0, 0},
        },
        false);
    pdh.arrays[kRun] = makeRawArray({{engine(4312, "3D"), 0, 12'000'000}, {engine(4312, "Copy"), 5, 30'000'000}});
    pdh.arrays[kMem] = makeFormattedArray(
        {{"pid_4312_luid_0x0_0x1_phys_0", 0, 0, 100'000'000}, {"pid_4312_luid_0x0_0x2_phys_0", 0, 0, 50'000'000},
         {"pid_77_luid_0x0_0x1_phys_0", 0, 0, -5}},
        true);
    return pdh;
}

TEST(PdhGpuUsage, FiguresByProcess) {
    FakePdh pdh = fullPdh();
    GpuSampleResult r = sample(pdh);
    EXPECT_EQ(r.status, "");
    EXPECT_EQ(r.totalStatus, "");
    EXPECT_EQ(r.source, "contadores de desempenho GPU Engine e GPU Process Memory (PDH)");
    // The busiest engine counts, not the sum of 35.2 and 80.
    EXPECT_DOUBLE_EQ(r.figures[4312].Percent, 80.0);
    EXPECT_EQ(r.figures[4312].MemBytes, 150'000'000u);
    // Running time comes in units of 100 ns: 30,000,000 / 10,000,000 = 3 seconds. Adding the 3D
    // engine would give 4.2.
    EXPECT_DOUBLE_EQ(r.figures[4312].Seconds, 3.0);
    EXPECT_DOUBLE_EQ(r.figures[77].Percent, 100.0) << "capped";
    EXPECT_EQ(r.figures[77].MemBytes, 0u);
    // Uses count because operator[] would insert an empty entry for the process.
    EXPECT_EQ(r.figures.count(88), 0u);
    EXPECT_EQ(pdh.formats, (std::vector<std::uint32_t>{0x8200, 0x400}));
    // A utilization percentage is worked out between two readings, so one collection is not
    // enough.
    EXPECT_EQ(pdh.collects, 2);
    EXPECT_EQ(pdh.closed, 1);
}

// Memory is optional, unlike the two engine counters. With no memory counter added, its array must
// not be asked for either.
TEST(PdhGpuUsage, WithoutTheMemoryCounterStillPercentAndSeconds) {
    FakePdh pdh = fullPdh();
    pdh.arrays.erase(kMem);
    GpuSampleResult r = sample(pdh);
    EXPECT_EQ(r.status, "");
    EXPECT_DOUBLE_EQ(r.figures[4312].Percent, 80.0);
    EXPECT_DOUBLE_EQ(r.figures[4312].Seconds, 3.0);
    EXPECT_EQ(r.figures[4312].MemBytes, 0u);
    EXPECT_EQ(pdh.badArrayCalls, 0);
}

TEST(PdhGpuUsage, AnUnreadableArrayAddsNothingTheOthersStillCount) {
    FakePdh pdh = fullPdh();
    pdh.arrayErrors[kUtil] = Error("PDH 0xC0000BBA");
    GpuSampleResult r = sample(pdh);
    EXPECT_EQ(r.status, "");
    EXPECT_DOUBLE_EQ(r.figures[4312].Percent, 0.0);
    EXPECT_DOUBLE_EQ(r.figures[4312].Seconds, 3.0);
    EXPECT_EQ(r.figures[4312].MemBytes, 150'000'000u);
}

// Under Wine the engine counters are missing and the array functions crash:
// they must not be reached.
TEST(PdhGpuUsage, FailuresGiveTheStatusAndNoArrayCall) {
    // The lambdas capture nothing, which lets them convert to the plain function pointer in setup.
    // The collects field says how far the sample got before it failed.
    struct Case {
        const char* what;
        void (*setup)(FakePdh&);
        const char* error;
        int collects;
    };
    const Case cases[] = {
        {"no library", [](FakePdh& p) { p.openError = Error("procurar PdhOpenQueryW: módulo não encontrado"); },
         "procurar PdhOpenQueryW: módulo não encontrado", 0},
        {"no engine object", [](FakePdh& p) { p.arrays.erase(kUtil); }, "PDH 0xC0000BB8", 0},
        {"running time refused", [](FakePdh& p) { p.addErrors[kRun] = Error("PDH 0xC0000BB9"); }, "PDH 0xC0000BB9", 0},
        {"first collection", [](FakePdh& p) { p.collectErrors = {Error("PDH 0x800007D5")}; }, "PDH 0x800007D5", 1},
        {"second collection", [](FakePdh& p) { p.collectErrors = {Error(), Error("PDH 0x800007D5")}; },
         "PDH 0x800007D5", 2},
    };
    for (const Case& c : cases) {
        FakePdh pdh = fullPdh();
        c.setup(pdh);
        GpuSampleResult r = sample(pdh);
        EXPECT_EQ(r.status, std::string(kUnavailable) + c.error) << c.what;
        EXPECT_EQ(r.totalStatus, r.status) << c.what;
        EXPECT_EQ(r.source, "") << c.what;
        EXPECT_TRUE(r.figures.empty()) << c.what;
        EXPECT_TRUE(pdh.formats.empty()) << c.what;
        EXPECT_EQ(pdh.badArrayCalls, 0) << c.what;
        EXPECT_EQ(pdh.collects, c.collects) << c.what;
        // Compares with opened instead of 1, because with no library no query is ever opened.
        EXPECT_EQ(pdh.closed, pdh.opened) << c.what;
    }
}

// The sample is dropped without finish, so its destruction alone has to close the query.
TEST(PdhGpuUsage, AnAbandonedSampleClosesItsQuery) {
    FakePdh pdh = fullPdh();
    {
        PdhGpuUsage usage(pdh);
        auto s = usage.start(Context::background());
        EXPECT_EQ(pdh.opened, 1);
        EXPECT_EQ(pdh.closed, 0);
    }
    EXPECT_EQ(pdh.closed, 1);
}

}  // namespace
}  // namespace qv
