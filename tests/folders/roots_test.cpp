#include "folders/roots.h"

#include <gtest/gtest.h>

#include <chrono>

#include "folders/ntfs_records.h"
#include "support/fake_volumes.h"
#include "support/memory_volume_bytes.h"

namespace qv {
namespace {

using ntfs_test::Bytes;

constexpr std::uint64_t GB = 1'000'000'000;

Root root(std::string path, std::string device, std::string media, std::uint64_t used) {
    Root r;
    r.Path = std::move(path);
    r.Device = std::move(device);
    r.Media = std::move(media);
    r.UsedBytes = used;
    r.TotalBytes = used * 2;
    return r;
}

TEST(HumanGB, DecimalUnitsWithComma) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 GB"},
        {499'999'999, "0 GB"},
        {500'000'000, "1 GB"},
        {250 * GB, "250 GB"},
        {999'600'000'000, "1000 GB"},
        {1'000'000'000'000, "1,0 TB"},
        {1'250'000'000'000, "1,2 TB"},  // 1.25 is exact and rounds half to even
        {1'350'000'000'000, "1,4 TB"},
        {18'446'744'073'709'551'615ULL, "18446744,1 TB"},
    };
    for (const Case& c : cases) EXPECT_EQ(humanGB(c.bytes), c.text) << c.bytes;
}

TEST(Question, FullTextWithReferenceLines) {
    std::vector<Root> roots = {root("C:\\", "C:", "SSD", 200 * GB), root("D:\\", "D:", "HD", 800 * GB)};
    EXPECT_EQ(Question(roots),
              "O quorvex vai gerar o inventário deste computador (uns 5 segundos).\n\n"
              "A análise opcional das pastas que mais ocupam espaço mostra só pastas, nunca nomes de arquivos.\n"
              "Neste computador ela leva cerca de 10 minutos (1,0 TB usados em SSD e HD).\n\n"
              "Referência para a análise das pastas:\n"
              "   250 GB usados em SSD: cerca de 1 minuto\n"
              "   500 GB usados em SSD: cerca de 2 minutos\n"
              "   1,0 TB usados em SSD: cerca de 4 minutos\n"
              "   500 GB usados em HD: cerca de 6 minutos\n"
              "   1,0 TB usados em HD: cerca de 12 minutos\n");
}

TEST(Question, EstimateAndSuffixOfTheLocalLine) {
    auto localLine = [](const std::vector<Root>& roots) {
        std::string q = Question(roots);
        size_t from = q.find("Neste computador");
        return q.substr(from, q.find('\n', from) - from);
    };
    // Unknown medium: 20 GB at 4 GB/s plus 3 s.
    EXPECT_EQ(localLine({root("C:\\", "C:", "", 20 * GB)}), "Neste computador ela leva uns 10 segundos (20 GB usados).");
    EXPECT_DOUBLE_EQ(scanEstimate({root("C:\\", "C:", "", 20 * GB)}).count(), 8.0);
    // Two volumes of one device count its used space once, with the first one's medium.
    std::vector<Root> shared = {root("/", "/dev/sda1", "HD", 150 * GB), root("/srv", "/dev/sda1", "SSD", 150 * GB)};
    EXPECT_DOUBLE_EQ(scanEstimate(shared).count(), 103.0);
    EXPECT_EQ(localLine(shared), "Neste computador ela leva cerca de 2 minutos (150 GB usados em SSD e HD).");
    // Without a device the path tells volumes apart.
    EXPECT_DOUBLE_EQ(scanEstimate({root("A", "", "SSD", 50 * GB), root("B", "", "SSD", 50 * GB)}).count(), 23.0);
    EXPECT_EQ(localLine({root("C:\\", "C:", "SSD", 1)}), "Neste computador ela leva uns 10 segundos (0 GB usados em SSD).");
    EXPECT_EQ(localLine({root("C:\\", "C:", "HD", 1)}), "Neste computador ela leva uns 10 segundos (0 GB usados em HD).");
    EXPECT_EQ(localLine({}), "Neste computador ela leva uns 10 segundos (0 GB usados).");
}

// Only roots whose boot sector this process reads as NTFS are estimated at
// the table's rate: under Wine every drive calls itself NTFS, while C: gives
// no boot sector and Z: does not open, and a volume that does not answer is
// not waited for. The bound is far away where every volume answers, so that
// a slow machine cannot make one look stuck.
TEST(Question, RootsReadFromTheirTableAreEstimatedAtTheTablesRate) {
    using namespace std::chrono_literals;
    auto ntfs = [](std::string path, std::string device, std::string media, std::uint64_t used) {
        Root r = root(std::move(path), std::move(device), std::move(media), used);
        r.Fstype = "NTFS";
        return r;
    };
    std::vector<Root> roots = {ntfs("C:\\", "C:", "SSD", 1000 * GB), ntfs("D:\\", "D:", "HD", 300 * GB),
                               ntfs("C:\\mnt\\", "C:", "SSD", 10 * GB), root("E:\\", "E:", "", 40 * GB),
                               ntfs("F:\\", "F:", "", 40 * GB), ntfs("G:\\", "G:", "", 40 * GB)};
    NoRawVolumes none;
    markTableRoots(roots, none, 1h);
    for (const Root& r : roots) EXPECT_FALSE(r.FromTable) << r.Path;

    class Volumes : public RawVolumes {
    public:
        std::string unavailable() const override { return ""; }
        Result<std::unique_ptr<VolumeBytes>> open(const std::string& device) override {
            Bytes boot = ntfs_test::bootSector(2000, 4);
            boot.resize(4096);
            if (device == "C:" || device == "D:") return std::unique_ptr<VolumeBytes>(std::make_unique<MemoryVolumeBytes>(boot));
            if (device == "F:") return std::unique_ptr<VolumeBytes>(std::make_unique<MemoryVolumeBytes>(Bytes(4096, 0)));
            if (device == "H:") return std::unique_ptr<VolumeBytes>(std::make_unique<StallingVolumeBytes>(boot, 0, stall));
            return Error("acesso negado");
        }
        std::shared_ptr<StallingVolumeBytes::Stall> stall = std::make_shared<StallingVolumeBytes::Stall>();
    } raw;
    markTableRoots(roots, raw, 1h);
    EXPECT_TRUE(roots[0].FromTable);
    EXPECT_TRUE(roots[1].FromTable);
    EXPECT_FALSE(roots[2].FromTable);  // a folder mount has no table of its own
    EXPECT_FALSE(roots[3].FromTable);  // not NTFS
    EXPECT_FALSE(roots[4].FromTable);  // no NTFS boot sector
    EXPECT_FALSE(roots[5].FromTable);  // does not open
    // 1 TB at 100 GB/s, 300 GB at 30 GB/s, 3 × 40 GB walked at 4 GB/s, plus 3 s.
    EXPECT_DOUBLE_EQ(scanEstimate(roots).count(), 10.0 + 10.0 + 30.0 + 3.0);

    std::vector<Root> hung = {ntfs("H:\\", "H:", "", 40 * GB)};
    markTableRoots(hung, raw, 1ms);
    EXPECT_FALSE(hung[0].FromTable);
    raw.stall->release();
    EXPECT_TRUE(raw.stall->freedSoon());  // by the thread left in its read
}

TEST(LocalRoots, KeepsFixedSizedVolumesOffUSBInOrder) {
    auto vol = [](std::string letter, bool fixed, bool space, std::uint64_t total, std::uint64_t free, bool usb,
                  std::string media = "SSD") {
        VolumeFacts v;
        v.Device = letter + ":";
        v.Path = letter + ":\\";
        v.Fixed = fixed;
        v.SpaceKnown = space;
        v.TotalBytes = total;
        v.FreeBytes = free;
        v.USB = usb;
        v.Media = std::move(media);
        v.Fstype = "NTFS";
        return v;
    };
    FakeVolumes fake;
    fake.list = {
        vol("A", false, true, 1440000, 0, false),    // removable
        vol("C", true, true, 500 * GB, 120 * GB, false),
        vol("D", false, true, 700 * GB, 0, false),   // optical or network
        vol("E", true, true, 2000 * GB, 10 * GB, true),  // external disk Windows calls fixed
        vol("F", true, false, 0, 0, false),          // space unknown
        vol("G", true, true, 0, 0, false),           // empty card reader slot
        vol("H", true, true, 100 * GB, 100 * GB, false, ""),  // nothing queried, nothing used
        vol("I", true, true, 10 * GB, 11 * GB, false),        // free above total
    };
    std::vector<Root> roots = LocalRoots(fake);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0].Path, "C:\\");
    EXPECT_EQ(roots[0].Device, "C:");
    EXPECT_EQ(roots[0].Fstype, "NTFS");
    EXPECT_EQ(roots[0].Media, "SSD");
    EXPECT_EQ(roots[0].UsedBytes, 380 * GB);
    EXPECT_EQ(roots[0].TotalBytes, 500 * GB);
    EXPECT_EQ(roots[1].Path, "H:\\");
    EXPECT_EQ(roots[1].Media, "");
    EXPECT_EQ(roots[1].UsedBytes, 0u);
    EXPECT_EQ(roots[2].Path, "I:\\");
    EXPECT_EQ(roots[2].UsedBytes, 0u);
}

TEST(DriveInfo, StorageQueryAnswers) {
    std::uint8_t penalty[12] = {1, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(mediaFromSeekPenalty(penalty, 12), "HD");
    EXPECT_EQ(mediaFromSeekPenalty(penalty, 9), "HD");
    EXPECT_EQ(mediaFromSeekPenalty(penalty, 8), "");
    penalty[8] = 0;
    EXPECT_EQ(mediaFromSeekPenalty(penalty, 12), "SSD");
    EXPECT_EQ(mediaFromSeekPenalty(nullptr, 12), "");

    std::uint8_t descriptor[64] = {};
    descriptor[28] = 7;
    EXPECT_TRUE(usbFromDeviceDescriptor(descriptor, 64));
    EXPECT_TRUE(usbFromDeviceDescriptor(descriptor, 32));
    EXPECT_FALSE(usbFromDeviceDescriptor(descriptor, 31));
    descriptor[28] = 11;  // SATA
    EXPECT_FALSE(usbFromDeviceDescriptor(descriptor, 64));
    descriptor[28] = 7;
    descriptor[30] = 1;  // the whole 32-bit field counts
    EXPECT_FALSE(usbFromDeviceDescriptor(descriptor, 64));
}

}  // namespace
}  // namespace qv
