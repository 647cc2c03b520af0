#include "platform/linux/volumes.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <set>

#include "base/text.h"
#include "platform/linux/sysinfo.h"

namespace qv::linux_sys {

namespace {

std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string sysfsFile(const std::string& dir, const char* name) {
    auto text = readFile(dir + "/" + name);
    return text.ok() ? trimSpace(*text) : std::string();
}

// The device's folder under /sys/devices: from the mount's device node when
// it is one, else from the mounted folder's device number (btrfs and others
// give the folder an anonymous number that sysfs does not know).
std::string sysfsDevice(const PartitionFacts& p, dev_t mountedDev) {
    struct stat st {};
    dev_t dev = mountedDev;
    if (::stat(p.Device.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) dev = st.st_rdev;
    std::string path = realPath("/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev)));
    return path;
}

VolumeFacts volumeOf(const PartitionFacts& p, dev_t mountedDev) {
    VolumeFacts v;
    v.Path = p.Mountpoint;
    v.Device = p.Device;
    v.Fstype = p.Fstype;
    std::string sys = sysfsDevice(p, mountedDev);
    // A partition's medium and removable flag belong to its disk, one folder up.
    std::string disk = sys;
    if (!sys.empty() && !sysfsFile(sys, "partition").empty()) disk = sys.substr(0, sys.rfind('/'));
    BlockDeviceFacts b = disk.empty() ? BlockDeviceFacts{true, "", false}
                                      : classifyBlockDevice(sys, sysfsFile(disk, "queue/rotational"),
                                                            sysfsFile(disk, "removable"));
    v.Fixed = b.Fixed;
    v.Media = b.Media;
    v.USB = b.USB;
    struct statvfs vfs {};
    if (::statvfs(p.Mountpoint.c_str(), &vfs) == 0) {
        std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
        v.SpaceKnown = true;
        v.TotalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
        v.FreeBytes = static_cast<std::uint64_t>(vfs.f_bfree) * unit;
    }
    return v;
}

}  // namespace

BlockDeviceFacts classifyBlockDevice(std::string_view sysfsPath, std::string_view rotational,
                                     std::string_view removable) {
    BlockDeviceFacts b;
    b.Fixed = sysfsPath.find("/virtual/") == std::string_view::npos && removable != "1";
    b.USB = sysfsPath.find("/usb") != std::string_view::npos;
    if (rotational == "1") b.Media = "HD";
    if (rotational == "0") b.Media = "SSD";
    return b;
}

std::vector<VolumeFacts> LinuxVolumes::volumes() {
    auto mounted = mountedPartitions(false);
    if (!mounted.ok()) return {};
    std::vector<PartitionFacts> parts = std::move(*mounted);
    std::stable_partition(parts.begin(), parts.end(), [](const PartitionFacts& p) { return p.Mountpoint == "/"; });
    // One volume per mounted device: bind mounts and files mounted over
    // files show the same device again.
    std::set<dev_t> seen;
    std::vector<VolumeFacts> out;
    for (const PartitionFacts& p : parts) {
        if (!startsWith(p.Device, "/dev/")) continue;
        struct Answer {
            bool folder = false;
            dev_t dev = 0;
            VolumeFacts facts;
        } a;
        // Every call below touches the mounted file system, which may have
        // stopped answering (a dead disk, a hung FUSE or network server).
        Bounded b = calls_.run<Answer>(Context::background(), p.Mountpoint, kVolumeWait, [p] {
            Answer r;
            struct stat st {};
            r.folder = ::stat(p.Mountpoint.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            r.dev = st.st_dev;
            if (r.folder) r.facts = volumeOf(p, st.st_dev);
            return r;
        }, a);
        if (!b.done()) {
            VolumeFacts v;
            v.Path = p.Mountpoint;
            v.Device = p.Device;
            v.Fstype = p.Fstype;
            v.Answered = false;
            out.push_back(std::move(v));
            continue;
        }
        if (!a.folder || !seen.insert(a.dev).second) continue;
        out.push_back(std::move(a.facts));
    }
    return out;
}

}  // namespace qv::linux_sys
