/*
 * Checks how block devices are classified from plain strings, then reads the volumes of the
 * machine the test runs on. The first test needs no hardware, since the sysfs path and two flag
 * texts are its whole input. The second depends on the host and so asserts only what holds on any
 * Linux system with a root file system.
 */
#include <gtest/gtest.h>

#include "folders/roots.h"
#include "platform/linux/volumes.h"

namespace qv {
namespace {

namespace ls = linux_sys;

TEST(LinuxVolumes, BlockDeviceKinds) {
    struct Case {
        const char* sysfs;
        const char* rotational;
        const char* removable;
        bool fixed;
        const char* media;
        bool usb;
    } cases[] = {
        {"/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "1", "0", true, "HD", false},
        {"/sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1", "0", "0", true, "SSD", false},
        {"/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "0", "0", true,
         "SSD", true},
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host7/block/sdc", "1", "1", false, "HD", true},
        {"/sys/devices/virtual/block/loop3", "0", "0", false, "SSD", false},
        {"/sys/devices/virtual/block/dm-0", "0", "0", false, "SSD", false},
        {"/sys/devices/pci0000:00/0000:00:01.1/ata2/host1/target1:0:0/1:0:0:0/block/sr0", "1", "1", false, "HD", false},
        {"/sys/devices/pci0000:00/0000:00:04.0/virtio1/block/vda", "", "", true, "", false},
    };
    // A USB disk with removable "0" still counts as fixed, while loop and dm devices do not even
    // with that same flag. Empty flag texts leave the media empty, not guessed.
    for (const Case& c : cases) {
        ls::BlockDeviceFacts b = ls::classifyBlockDevice(c.sysfs, c.rotational, c.removable);
        EXPECT_EQ(b.Fixed, c.fixed) << c.sysfs;
        EXPECT_EQ(b.Media, c.media) << c.sysfs;
        EXPECT_EQ(b.USB, c.usb) << c.sysfs;
    }
}

TEST(LinuxVolumes, RootFileSystemComesFirstAndOnce) {
    qv::BoundedCalls calls;
    ls::LinuxVolumes source(calls);
    std::vector<VolumeFacts> volumes = source.volumes();
    std::vector<Root> roots = LocalRoots(source);
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes[0].Path, "/");
    EXPECT_TRUE(volumes[0].SpaceKnown);
    EXPECT_GT(volumes[0].TotalBytes, 0u);
    EXPECT_FALSE(volumes[0].Fstype.empty());
    // Starts at 1 because entry 0 is the root itself, which may not appear again.
    for (size_t i = 1; i < volumes.size(); ++i) {
        EXPECT_NE(volumes[i].Path, "/");
        EXPECT_NE(volumes[i].Path.rfind("/proc", 0), 0u) << "only file systems on a device";
    }
    for (const Root& r : roots) EXPECT_LE(r.UsedBytes, r.TotalBytes);
}

}  // namespace
}  // namespace qv
