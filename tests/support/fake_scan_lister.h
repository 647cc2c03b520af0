#pragma once
// A folder tree kept in memory for the folder scan. Folders live in one flat
// list, so that trees of any depth are built and dropped without recursion.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scan_listing.h"

namespace qv {

class FakeScanLister : public ScanLister {
public:
    struct Folder {
        std::vector<ScanEntry> entries;
        std::unordered_map<std::string, std::size_t> subfolders;  // entry name -> folder index
        bool refused = false;           // opening or listing fails before the first entry
        std::size_t failAfter = SIZE_MAX;  // the listing fails after this many entries
    };

    explicit FakeScanLister(char separator = '\\') : separator_(separator) {}

    // A new empty folder, not yet under any root; its index.
    std::size_t addFolder();
    // Makes folder the root read at path.
    void addRoot(const std::string& path, std::size_t folder);
    // A new subfolder of parent (attributes: a plain folder unless given).
    std::size_t addSubfolder(std::size_t parent, const std::string& name, std::uint32_t attributes = kAttrDirectory,
                             std::uint32_t tag = 0);
    void addFile(std::size_t parent, const std::string& name, std::uint64_t size, std::uint32_t attributes = kAttrNormal,
                 std::uint32_t tag = 0);
    Folder& folder(std::size_t index) { return folders_[index]; }

    std::unordered_map<std::string, std::uint64_t> files;  // fileSize answers by path
    // Called at the start of every listing with the folder's index, on the
    // walking thread.
    std::function<void(std::size_t)> onList;

    std::unique_ptr<ScanFolder> open(const std::string& path) override;
    std::optional<std::uint64_t> fileSize(const std::string& path) override;
    char separator() const override { return separator_; }

private:
    friend class FakeScanFolder;
    std::vector<Folder> folders_;
    std::unordered_map<std::string, std::size_t> roots_;
    char separator_;
};

}  // namespace qv
