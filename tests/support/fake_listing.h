#pragma once
// Folders held in memory; paths use backslashes and are matched without
// regard to case, as on Windows.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/listing.h"

namespace qv {

class FakeListing : public FolderListing {
public:
    // Creates the folder (and its parents) with that modification time.
    void folder(const std::string& path, std::int64_t modified);
    void file(const std::string& path, std::int64_t modified);
    // Reading the path's information or listing it fails with text.
    void denyInfo(const std::string& path, std::string text);
    void denyList(const std::string& path, std::string text);

    Result<PathInfo> info(const std::string& path) override;
    Result<std::vector<ListedEntry>> list(const std::string& path) override;
    std::string join(std::string_view folder, std::string_view name) override;

private:
    struct Node {
        std::string name;
        bool isFolder = false;
        std::int64_t modified = 0;
        std::vector<std::string> children;  // lower-case full paths, in creation order
        std::string infoDenied, listDenied;
    };
    Node& make(const std::string& path, bool isFolder, std::int64_t modified);
    std::map<std::string, Node> nodes_;  // by lower-case path
};

}  // namespace qv
