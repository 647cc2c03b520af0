/*
 * Turns the system's mount list into the report's partitions. Each mount passes the file system
 * filter and a duplicate check, then gets its space figures from a second query. A failed mount
 * list ends the run at once, while a failed space query keeps the volume without figures and is
 * returned after the loop.
 */
#include "collectors/storage.h"

#include <array>
#include <set>
#include <string_view>

#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

// Memory-backed and virtual file systems say nothing about the disks.
bool isPseudoFilesystem(const std::string& fstype) {
    static constexpr std::array<std::string_view, 7> pseudo = {
        "squashfs", "tmpfs", "devtmpfs", "overlay", "fuse.portal", "fuse.gvfsd-fuse", "efivarfs",
    };
    const std::string lower = toLowerASCII(fstype);
    for (std::string_view p : pseudo)
        if (lower == p) return true;
    return false;
}

}  // namespace

Error StorageCollector::Collect(const Context& ctx, Report& report) {
    StorageInfo& storage = report.Storage;
    // Disks that are already filled in stay; a null list becomes an empty one.
    if (storage.Disks.isNull()) storage.Disks.setEmpty();
    storage.Partitions.setEmpty();

    auto parts = sysinfo_.partitions(ctx, false);
    if (!parts.ok()) return parts.error().wrap("partições: ");

    Error usageError;
    // The key is device plus mount point, so one device mounted in two places gives two
    // partitions.
    std::set<std::string> seen;
    for (const PartitionFacts& p : *parts) {
        if (isPseudoFilesystem(p.Fstype)) continue;
        if (!seen.insert(p.Device + "|" + p.Mountpoint).second) continue;
        Partition part;
        part.Device = p.Device;
        part.Mountpoint = p.Mountpoint;
        part.Fstype = p.Fstype;
        part.Opts = List<Text>(p.Opts);
        auto usage = sysinfo_.usage(ctx, p.Mountpoint);
        if (usage.ok()) {
            // A volume of size zero is left out, and this is not an error.
            if (usage->Total == 0) continue;
            part.TotalBytes = usage->Total;
            part.UsedBytes = usage->Used;
            part.FreeBytes = usage->Free;
            part.UsedPercent = round1(usage->UsedPercent);
            if (part.Fstype.empty()) part.Fstype = usage->Fstype;
        } else if (!usageError) {
            // The first failure is the one returned; later ones show just as missing figures.
            usageError = usage.error().wrap("uso do disco (" + p.Mountpoint + "): ");
        }
        storage.Partitions.push_back(std::move(part));
    }
    return usageError;
}

}  // namespace qv
