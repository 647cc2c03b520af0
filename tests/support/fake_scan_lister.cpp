/*
 * Serves listings out of folders_, a flat vector where a folder is known by its index. addFolder
 * makes one, addRoot gives it a path and addSubfolder ties a new one to its parent. open and child
 * hand out FakeScanFolder objects holding just a reference to the lister and an index, so the
 * lister must outlive them. The index SIZE_MAX means the folder does not exist.
 */
#include "support/fake_scan_lister.h"

#include <algorithm>

namespace qv {

class FakeScanFolder : public ScanFolder {
public:
    FakeScanFolder(FakeScanLister& owner, std::size_t index) : owner_(owner), index_(index) {}

    Error list(const Context&, std::vector<ScanEntry>& out) override {
        if (index_ == SIZE_MAX) return Error("pasta não existe");
        if (owner_.onList) owner_.onList(index_);
        // Bound after onList has run: a callback that adds folders can make the vector reallocate,
        // and a reference taken earlier would dangle.
        const FakeScanLister::Folder& f = owner_.folders_[index_];
        if (f.refused) return Error("acesso negado");
        // With 3 entries, failAfter 2 delivers two and then the error, while failAfter 3 lists
        // them all without one.
        std::size_t n = std::min(f.failAfter, f.entries.size());
        out.insert(out.end(), f.entries.begin(), f.entries.begin() + static_cast<std::ptrdiff_t>(n));
        return n < f.entries.size() ? Error("falha no meio da listagem") : Error();
    }

    std::unique_ptr<ScanFolder> child(const std::string& name) override {
        std::size_t index = SIZE_MAX;
        if (index_ != SIZE_MAX) {
            const auto& subs = owner_.folders_[index_].subfolders;
            if (auto it = subs.find(name); it != subs.end()) index = it->second;
        }
        // An unknown name still gives an object, never null; the error comes when it is listed.
        return std::make_unique<FakeScanFolder>(owner_, index);
    }

private:
    FakeScanLister& owner_;
    std::size_t index_;
};

std::size_t FakeScanLister::addFolder() {
    folders_.emplace_back();
    return folders_.size() - 1;
}

void FakeScanLister::addRoot(const std::string& path, std::size_t folder) { roots_[path] = folder; }

std::size_t FakeScanLister::addSubfolder(std::size_t parent, const std::string& name, std::uint32_t attributes,
                                         std::uint32_t tag) {
    // Runs before folders_[parent] is touched, since growing the vector may move the parent.
    std::size_t index = addFolder();
    folders_[parent].entries.push_back(ScanEntry{name, attributes, tag, 0});
    folders_[parent].subfolders[name] = index;
    return index;
}

void FakeScanLister::addFile(std::size_t parent, const std::string& name, std::uint64_t size, std::uint32_t attributes,
                             std::uint32_t tag) {
    folders_[parent].entries.push_back(ScanEntry{name, attributes, tag, size});
}

std::unique_ptr<ScanFolder> FakeScanLister::open(const std::string& path) {
    auto it = roots_.find(path);
    return std::make_unique<FakeScanFolder>(*this, it == roots_.end() ? SIZE_MAX : it->second);
}

std::optional<std::uint64_t> FakeScanLister::fileSize(const std::string& path) {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

}  // namespace qv
