/*
 * Declares the Windows folder listing, whose join also builds the search pattern that list hands
 * to Windows.
 */
#pragma once
#include "platform/listing.h"

namespace qv::win {

class WindowsListing : public FolderListing {
public:
    Result<PathInfo> info(const std::string& path) override;
    Result<std::vector<ListedEntry>> list(const std::string& path) override;
    std::string join(std::string_view folder, std::string_view name) override;
};

}  // namespace qv::win
