#pragma once
// The computer's volumes as the folder scan sees them: which are local fixed
// disks, how full they are and on what medium. Windows answers drive letter by
// drive letter; Linux from the mount table and sysfs.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct VolumeFacts {
    std::string Path;     // "C:\\", "/"
    std::string Device;   // "C:", "/dev/sda1"
    bool Fixed = false;   // a local fixed disk: not removable, optical, network or in memory
    bool SpaceKnown = false;
    std::uint64_t TotalBytes = 0, FreeBytes = 0;
    std::string Fstype;   // empty when it cannot be read
    std::string Media;    // "SSD", "HD" or empty when the kind cannot be told
    bool USB = false;     // sits on a USB bus
    bool Answered = true; // false: the volume did not answer in time, nothing else is known
};

// How long one volume's facts are waited for. A disk that stopped answering
// or a network drive whose server is gone costs this once; later calls on the
// same volume fail at once while the first is still stuck.
inline constexpr std::chrono::seconds kVolumeWait{5};

class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    // In the system's own order (drive letters A to Z; "/" first on Linux).
    // Facts a call could not give stay at their defaults.
    virtual std::vector<VolumeFacts> volumes() = 0;
};

// Answers of IOCTL_STORAGE_QUERY_PROPERTY, read from the returned bytes:
// the seek-penalty descriptor gives "HD" or "SSD" (empty when too short), the
// device descriptor's bus type tells a USB disk (false when too short).
std::string mediaFromSeekPenalty(const std::uint8_t* data, std::size_t returned);
bool usbFromDeviceDescriptor(const std::uint8_t* data, std::size_t returned);

}  // namespace qv
