#pragma once
#include "platform/scan_listing.h"

namespace qv::linux_sys {

// getdents64 on folders opened relative to their parent, so that no path
// length limits the depth, and fstatat per entry for sizes, kinds and the
// device: like du -x, a folder of another file system (a mount point) is
// reported as a mount point, which the scan never enters.
class LinuxScanLister : public ScanLister {
public:
    std::unique_ptr<ScanFolder> open(const std::string& path) override;
    std::optional<std::uint64_t> fileSize(const std::string& path) override;
    char separator() const override { return '/'; }
};

}  // namespace qv::linux_sys
