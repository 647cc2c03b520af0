#pragma once
#include <string>

#include "platform/scan_listing.h"

namespace qv::win {

// FindFirstFileExW with the basic information level and large fetches:
// attributes, reparse tags and sizes come with the names. Paths carry the
// \\?\ prefix, so folders deeper than MAX_PATH are read too.
class WindowsScanLister : public ScanLister {
public:
    std::unique_ptr<ScanFolder> open(const std::string& path) override;
    std::optional<std::uint64_t> fileSize(const std::string& path) override;
    char separator() const override { return '\\'; }
};

}  // namespace qv::win
