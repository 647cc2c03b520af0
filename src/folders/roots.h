#pragma once
// Which disks a folder scan covers, and the text that offers the scan with an
// estimate of how long it takes here and on a few reference machines.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/volume_bytes.h"
#include "platform/volumes.h"

namespace qv {

// One local disk volume to scan.
struct Root {
    std::string Path;    // the volume's root folder: "C:\\", "/"
    std::string Device;  // "C:", "/dev/sda1"
    std::string Fstype;
    std::string Media;   // "SSD", "HD" or empty
    std::uint64_t UsedBytes = 0, TotalBytes = 0;
    // Read from its file system's own table instead of walked.
    bool FromTable = false;
};

// Whether a root is a whole NTFS volume, whose table a scan can read.
bool wholeNtfsVolume(const Root& r);
// Marks the roots whose table the scan will read: whole NTFS volumes whose
// boot sector this process can read and that describes NTFS, each asked
// within bound (a volume that does not answer is walked, if at all).
void markTableRoots(std::vector<Root>& roots, RawVolumes& raw, std::chrono::steady_clock::duration bound);

// The fixed local volumes with a known, non-zero size that are not on USB,
// in the source's order.
std::vector<Root> LocalRoots(VolumeSource& volumes);

// The explanation shown above the mode choices.
std::string Question(const std::vector<Root>& roots);

// Decimal sizes with a decimal comma: "250 GB", "1,2 TB".
std::string humanGB(std::uint64_t bytes);

// How long a scan of these roots takes, by the scan rate of each medium;
// volumes sharing a device count once.
std::chrono::duration<double> scanEstimate(const std::vector<Root>& roots);

}  // namespace qv
