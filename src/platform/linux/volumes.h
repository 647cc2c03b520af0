#pragma once
// Local disks on Linux: the mount table's block-device file systems, told
// apart by what sysfs says about the device under each.
#include <string_view>

#include "base/bounded.h"
#include "platform/volumes.h"

namespace qv::linux_sys {

struct BlockDeviceFacts {
    bool Fixed = false;
    std::string Media;
    bool USB = false;
};

// sysfsPath: the device's resolved folder under /sys/devices (empty when
// unknown); rotational and removable: the contents of those sysfs files of
// the disk (empty when unreadable). Loop, RAM and other virtual devices and
// removable media are not fixed disks.
BlockDeviceFacts classifyBlockDevice(std::string_view sysfsPath, std::string_view rotational,
                                     std::string_view removable);

// Each mounted file system is read on a thread of its own within kVolumeWait.
class LinuxVolumes : public VolumeSource {
public:
    explicit LinuxVolumes(BoundedCalls& calls) : calls_(calls) {}
    std::vector<VolumeFacts> volumes() override;

private:
    BoundedCalls& calls_;
};

}  // namespace qv::linux_sys
