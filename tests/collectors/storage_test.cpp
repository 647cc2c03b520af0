/*
 * Checks the volume list with its usage figures and the Windows list of physical disks, with fakes
 * for the system calls and for WMI. The volume tests set partitions and usages on the fake, run
 * the collector and compare both the returned error and the report. The disk tests load recorded
 * or inline WMI answers, some then replaced by refusals, and follow how the drive list is
 * completed from the storage namespace, the reliability counters and the failure predictions. An
 * answer has to be in the fake before Collect runs, and later settings on the same fake add to or
 * replace earlier ones.
 */
#include "collectors/disks.h"
#include "collectors/storage.h"

#include <gtest/gtest.h>

#include "collectors/recorded.h"
#include "support/fake_platform.h"

namespace qv {
namespace {

using namespace qv::testing;

// The text each disk carries when the counters were refused. It differs from an empty SmartStatus,
// which goes with counters that could be read or with no storage data.
constexpr const char* kNoElevation = "temperatura/horas/desgaste: não disponível (requer permissão elevada)";

// Free space is worked out as total - used, so used must not exceed total: both are unsigned. An
// empty fstype leaves the one from the partition listing in force.
UsageFacts usage(u64 total, u64 used, double percent, std::string fstype = "") {
    return UsageFacts{total, used, total - used, percent, std::move(fstype)};
}

TEST(StorageCollector, ListsRealVolumesOnce) {
    FakePlatform p;
    // Nine rows, four kept. The tmpfs, OVERLAY (in any case) and squashfs rows go, the second "/"
    // is a repeat, and the disc in the drive reports a size of zero. The two volumes whose usage
    // fails stay in the list.
    p.sysinfo.parts = std::vector<PartitionFacts>{
        {"/dev/nvme0n1p2", "/", "ext4", {"rw", "relatime"}},
        {"tmpfs", "/run", "tmpfs", {"rw"}},
        {"overlay", "/var/lib/docker/x", "OVERLAY", {}},
        {"/dev/nvme0n1p2", "/", "ext4", {"rw"}},
        {"/dev/nvme0n1p1", "/boot/efi", "", {}},
        {"/dev/loop3", "/snap/core/1", "squashfs", {"ro"}},
        {"/dev/sr0", "/media/cdrom", "iso9660", {"ro"}},
        {"/dev/sdb1", "/mnt/usb", "vfat", {"rw"}},
        {"/dev/sdc1", "/mnt/gone", "ext4", {"rw"}},
    };
    // Percentages carry two decimals here and one in the report: 25.04 becomes 25.0 and 1.17
    // becomes 1.2.
    p.sysinfo.usages.emplace("/", usage(500000000000, 125000000000, 25.04));
    p.sysinfo.usages.emplace("/boot/efi", usage(536870912, 6291456, 1.17, "vfat"));
    p.sysinfo.usages.emplace("/media/cdrom", usage(0, 0, 0));
    // An entry holds either figures or an error. Two volumes fail so that the test can tell which
    // error is reported: the one earlier in the listing.
    p.sysinfo.usages.emplace("/mnt/usb", Error("input/output error"));
    p.sysinfo.usages.emplace("/mnt/gone", Error("no such file or directory"));
    Report r = freshReport();

    // The error is kept for checking instead of asserted absent: a failed usage is returned, yet
    // the report is filled all the same.
    Error err = StorageCollector(p.sysinfo).Collect(noDeadline(), r);

    EXPECT_EQ(err.message(), "uso do disco (/mnt/usb): input/output error") << "the first usage failure";
    EXPECT_FALSE(p.sysinfo.lastPartitionsAll) << "physical devices only";
    const auto& parts = r.Storage.Partitions;
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].Device, "/dev/nvme0n1p2");
    EXPECT_EQ(parts[0].Fstype, "ext4");
    // Of the two rows for "/", the first wins, with "relatime" among its options.
    EXPECT_EQ(parts[0].Opts.items(), (std::vector<std::string>{"rw", "relatime"}));
    EXPECT_EQ(parts[0].TotalBytes, 500000000000u);
    EXPECT_EQ(parts[0].UsedBytes, 125000000000u);
    EXPECT_EQ(parts[0].FreeBytes, 375000000000u);
    EXPECT_DOUBLE_EQ(parts[0].UsedPercent, 25.0);
    EXPECT_EQ(parts[1].Mountpoint, "/boot/efi");
    EXPECT_EQ(parts[1].Fstype, "vfat") << "taken from the usage when the listing had none";
    // The listing gave no options, which makes an empty list, not a null one.
    EXPECT_FALSE(parts[1].Opts.isNull());
    EXPECT_DOUBLE_EQ(parts[1].UsedPercent, 1.2);
    EXPECT_EQ(parts[2].Mountpoint, "/mnt/usb");
    // A volume whose usage can't be read is listed with zero sizes.
    EXPECT_EQ(parts[2].TotalBytes, 0u);
    EXPECT_EQ(parts[3].Mountpoint, "/mnt/gone");
    EXPECT_FALSE(r.Storage.Disks.isNull());
}

// When the listing itself fails there is nothing to go through, but both lists must still be
// non-null and the error gets its own prefix.
TEST(StorageCollector, PartitionListingFailure) {
    FakePlatform p;
    p.sysinfo.parts = Error("GetLogicalDriveStrings falhou");
    Report r = freshReport();
    EXPECT_EQ(StorageCollector(p.sysinfo).Collect(noDeadline(), r).message(), "partições: GetLogicalDriveStrings falhou");
    EXPECT_TRUE(r.Storage.Partitions.empty());
    EXPECT_FALSE(r.Storage.Partitions.isNull());
    EXPECT_FALSE(r.Storage.Disks.isNull());
}

// For runs that must succeed. A test that expects an error calls the collector directly, as the
// last one here does.
Report collectDisks(FakePlatform& p) {
    Report r = freshReport();
    Error err = WindowsDisksCollector(p.wmi).Collect(noDeadline(), r);
    EXPECT_FALSE(err) << err.message();
    return r;
}

// Full data for all three disks: each one shows a different source winning or missing.
TEST(WindowsDisksCollector, NVMeSataSsdAndUsbDiskAsAdministrator) {
    FakePlatform p;
    loadWmi(p.wmi, "desktop.wmi");
    Report r = collectDisks(p);

    EXPECT_EQ(r.Storage.DisksStatus, "");
    ASSERT_EQ(r.Storage.Disks.size(), 3u);
    const PhysicalDisk& nvme = r.Storage.Disks[0];
    EXPECT_EQ(nvme.Name, "\\\\.\\PHYSICALDRIVE0");
    EXPECT_EQ(nvme.Model, "NVX500G-2280");
    EXPECT_EQ(nvme.Vendor, "") << "(Standard disk drives) is no vendor";
    EXPECT_EQ(nvme.Interface, "NVMe");
    EXPECT_EQ(nvme.Type, "NVMe");
    EXPECT_EQ(nvme.SizeBytes, 500107862016u) << "the storage namespace's size wins";
    EXPECT_EQ(nvme.Health, "OK (saudável)");
    // Temperature and hours are plain numbers where 0 means no reading, as the USB disk shows.
    // Wear is optional, because 0 % is a real figure for a new drive.
    EXPECT_EQ(nvme.TemperatureC, 41);
    EXPECT_EQ(nvme.PowerOnHours, 5321);
    EXPECT_EQ(nvme.WearPercent, 3);
    EXPECT_EQ(nvme.SmartStatus, "");
    EXPECT_FALSE(nvme.Removable);
    EXPECT_EQ(nvme.Source, "WMI Win32_DiskDrive + MSFT_PhysicalDisk");

    const PhysicalDisk& sata = r.Storage.Disks[1];
    EXPECT_EQ(sata.Serial, "2117E59AB123");
    EXPECT_EQ(sata.Firmware, "QS043");
    EXPECT_EQ(sata.Interface, "SATA");
    EXPECT_EQ(sata.Type, "SSD");
    EXPECT_EQ(sata.Health, "FALHA prevista (SMART)") << "the drive's own prediction overrides the system's OK";
    EXPECT_EQ(sata.WearPercent, 0) << "0 % wear is a figure, not an absence";

    const PhysicalDisk& usb = r.Storage.Disks[2];
    EXPECT_EQ(usb.Interface, "USB");
    EXPECT_EQ(usb.Type, "HDD");
    EXPECT_TRUE(usb.Removable);
    EXPECT_EQ(usb.Health, "ATENÇÃO (aviso do sistema)");
    EXPECT_EQ(usb.Serial, "WX61AB9D1234");
    EXPECT_EQ(usb.TemperatureC, 0);
    EXPECT_FALSE(usb.WearPercent.has_value());
    EXPECT_EQ(usb.SmartStatus, "") << "the counters were readable, this disk just has none";
}

TEST(WindowsDisksCollector, WithoutAdministratorRights) {
    FakePlatform p;
    loadWmi(p.wmi, "desktop.wmi");
    // Refused after the recording is loaded, so only these two queries fail while the drives and
    // MSFT_PhysicalDisk keep their recorded answers.
    p.wmi.fail(kWmiStorage, "SELECT * FROM MSFT_StorageReliabilityCounter", "0x80041003");
    p.wmi.fail(kWmiRootWMI, "SELECT * FROM MSStorageDriver_FailurePredictStatus", "0x80041003");
    Report r = collectDisks(p);

    ASSERT_EQ(r.Storage.Disks.size(), 3u);
    // Every disk gets the notice, the USB one too: once the query is refused, nobody can say which
    // disks would have had counters.
    for (const PhysicalDisk& d : r.Storage.Disks) {
        EXPECT_EQ(d.SmartStatus, kNoElevation) << d.Name;
        EXPECT_FALSE(d.WearPercent.has_value()) << d.Name;
        EXPECT_EQ(d.TemperatureC, 0) << d.Name;
    }
    EXPECT_EQ(r.Storage.Disks[1].Health, "OK (saudável)") << "from HealthStatus once the prediction is refused";

    // Without the storage namespace either, health falls back to the drive's Status.
    p.wmi.fail(kWmiStorage, "SELECT * FROM MSFT_PhysicalDisk", "0x80041003");
    // The same fake again, so all three refusals now apply and only Win32_DiskDrive is left to
    // answer.
    Report bare = collectDisks(p);
    EXPECT_EQ(bare.Storage.Disks[1].Health, "OK");
    // The drive class says IDE where the storage namespace said SATA, so the interface is less
    // exact without it.
    EXPECT_EQ(bare.Storage.Disks[1].Interface, "IDE");
    EXPECT_EQ(bare.Storage.Disks[1].Type, "SSD") << "the model names it";
    EXPECT_EQ(bare.Storage.Disks[0].Type, "NVMe") << "SCSI with an NVMe PnP id";
    EXPECT_EQ(bare.Storage.Disks[2].Type, "HDD/SSD (não identificado)");
    EXPECT_TRUE(bare.Storage.Disks[2].Removable) << "from the drive's media type";
    EXPECT_EQ(bare.Storage.Disks[0].Source, "WMI Win32_DiskDrive");
}

// No refusal is set up here: the recording already brings it, as an ordinary user's run would.
TEST(WindowsDisksCollector, NotebookRunByAnOrdinaryUser) {
    FakePlatform p;
    loadWmi(p.wmi, "notebook.wmi");
    Report r = collectDisks(p);
    ASSERT_EQ(r.Storage.Disks.size(), 1u);
    EXPECT_EQ(r.Storage.Disks[0].Type, "NVMe");
    EXPECT_EQ(r.Storage.Disks[0].Health, "OK (saudável)");
    EXPECT_EQ(r.Storage.Disks[0].SmartStatus, kNoElevation);
}

// A SCSI disk without a mark of NVMe stays SCSI, and its type can't be told. Health comes from the
// drive's own Status, hence "OK" and not "OK (saudável)".
TEST(WindowsDisksCollector, VirtualDiskWithoutStorageData) {
    FakePlatform p;
    loadWmi(p.wmi, "vm.wmi");
    Report r = collectDisks(p);
    ASSERT_EQ(r.Storage.Disks.size(), 1u);
    const PhysicalDisk& d = r.Storage.Disks[0];
    EXPECT_EQ(d.Interface, "SCSI");
    EXPECT_EQ(d.Type, "HDD/SSD (não identificado)");
    EXPECT_EQ(d.Health, "OK");
    EXPECT_EQ(d.Serial, "");
    EXPECT_EQ(d.SmartStatus, "");
    EXPECT_FALSE(d.WearPercent.has_value());
}

TEST(WindowsDisksCollector, MatchesTypesAndPredictions) {
    FakePlatform p;
    // Storage and counter rows are matched by DeviceId to the drive's Index, so "1" belongs to d1.
    // Predictions are matched by PnP id plus "_0", ignoring case: ide\Disk3_0 belongs to d3, while
    // IDE\DISK2_1 matches nothing. d0 has no storage row and is NVMe by its PnP id; d1 has media
    // type 0 and is an SSD by its model name.
    loadWmiText(p.wmi, R"(
query root\cimv2 SELECT * FROM Win32_DiskDrive
row
DeviceID = "d0"
PNPDeviceID = "SCSI\\Disk&Ven_NVMe&Prod_X\\1"
Model = "Unidade X"
InterfaceType = "scsi"
Index = 0
row
DeviceID = "d1"
PNPDeviceID = "IDE\\DISK1"
Model = "disco ssd barato"
InterfaceType = "IDE"
Index = 1
row
DeviceID = "d2"
PNPDeviceID = "IDE\\DISK2"
Model = "Disco 2"
InterfaceType = "IDE"
MediaType = "Fixed hard disk media"
Index = 2
row
DeviceID = "d3"
PNPDeviceID = "IDE\\disk3"
Model = "Disco 3"
InterfaceType = "IDE"
Index = 3
query root\Microsoft\Windows\Storage SELECT * FROM MSFT_PhysicalDisk
row
DeviceId = "1"
BusType = 11
MediaType = 0
row
DeviceId = "2"
BusType = 7
MediaType = 0
HealthStatus = 5
row
DeviceId = "3"
BusType = 99
MediaType = 5
query root\Microsoft\Windows\Storage SELECT * FROM MSFT_StorageReliabilityCounter
row
DeviceId = "3"
Temperature = 50
row
DeviceId = "3"
Temperature = 35
Wear = 7
query root\WMI SELECT * FROM MSStorageDriver_FailurePredictStatus
row
InstanceName = "ide\\Disk3_0"
PredictFailure = false
row
InstanceName = "IDE\\DISK2_1"
PredictFailure = true
)");
    Report r = collectDisks(p);
    ASSERT_EQ(r.Storage.Disks.size(), 4u);
    const auto& d = r.Storage.Disks;
    EXPECT_EQ(d[0].Interface, "NVMe");
    EXPECT_EQ(d[0].Type, "NVMe");
    EXPECT_EQ(d[1].Interface, "SATA");
    EXPECT_EQ(d[1].Type, "SSD");
    EXPECT_EQ(d[2].Type, "HDD/SSD (não identificado)");
    EXPECT_TRUE(d[2].Removable) << "USB bus even though the drive says fixed media";
    EXPECT_EQ(d[2].Health, "") << "unknown health code, and DISK2_1 is no prediction for it";
    EXPECT_EQ(d[3].Interface, "IDE") << "unknown bus codes keep the drive's interface";
    EXPECT_EQ(d[3].Type, "SCM");
    // The storage row has no HealthStatus, so this comes from the prediction being false.
    EXPECT_EQ(d[3].Health, "OK (saudável)");
    EXPECT_EQ(d[3].TemperatureC, 35) << "a later counter row replaces an earlier one";
    EXPECT_EQ(d[3].WearPercent, 7);
}

TEST(WindowsDisksCollector, NoDrivesAndUndecodableSupplements) {
    FakePlatform p;
    // Each query is answered with no rows, which is a success. That is why the status can say that
    // WMI reported no disk.
    loadWmiText(p.wmi, R"(
query root\cimv2 SELECT * FROM Win32_DiskDrive
query root\Microsoft\Windows\Storage SELECT * FROM MSFT_PhysicalDisk
query root\Microsoft\Windows\Storage SELECT * FROM MSFT_StorageReliabilityCounter
query root\WMI SELECT * FROM MSStorageDriver_FailurePredictStatus
)");
    Report r = collectDisks(p);
    EXPECT_EQ(r.Storage.DisksStatus, "nenhum disco físico informado pelo WMI");
    EXPECT_TRUE(r.Storage.Disks.empty());
    EXPECT_FALSE(r.Storage.Disks.isNull());

    // Loads over the same fake: the drives are there now, and the counter answer is then replaced
    // by one with a temperature of 300, too large for the field.
    loadWmi(p.wmi, "desktop.wmi");
    loadWmiText(p.wmi, R"(
query root\Microsoft\Windows\Storage SELECT * FROM MSFT_StorageReliabilityCounter
row
DeviceId = "0"
Temperature = 300
)");
    Report bad = freshReport();
    Error err = WindowsDisksCollector(p.wmi).Collect(noDeadline(), bad);
    // rfind from position 0 tests for a prefix. The rest of the message is left open.
    EXPECT_EQ(err.message().rfind("MSFT_StorageReliabilityCounter: falha ao decodificar resposta do WMI: ", 0), 0u)
        << err.message();
    // An answer that can't be decoded ends the collection with an error, unlike a refused one,
    // which only leaves the notice on each disk.
    EXPECT_EQ(bad.Storage.DisksStatus, kNotCollected);
}

}  // namespace
}  // namespace qv
