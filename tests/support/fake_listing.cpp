/*
 * Keeps a tree of folders and files in one map from normalised path to node, where each node lists
 * its children by their keys. make builds the tree and fills in missing parents; info and list
 * answer from it, with recorded refusals taking precedence over the data.
 */
#include "support/fake_listing.h"

#include "base/text.h"

namespace qv {

namespace {

// "C:\Temp\" and "c:\temp" give the same key; a lone backslash is kept.
std::string key(std::string_view path) {
    std::string k = toLowerASCII(path);
    while (k.size() > 1 && k.back() == '\\') k.pop_back();
    return k;
}

}  // namespace

// A file in an unknown folder creates the whole chain above it, each parent with the child's time.
// Making a path again updates its node without linking it to the parent twice.
FakeListing::Node& FakeListing::make(const std::string& path, bool isFolder, std::int64_t modified) {
    const std::string k = key(path);
    auto [it, added] = nodes_.try_emplace(k);
    Node& node = it->second;
    node.isFolder = isFolder;
    node.modified = modified;
    size_t cut = k.rfind('\\');
    node.name = lastPathElement(path);
    if (added && cut != std::string::npos) {
        std::string parent = path.substr(0, cut);
        if (nodes_.find(key(parent)) == nodes_.end()) make(parent, true, modified);
        nodes_[key(parent)].children.push_back(k);
    }
    return nodes_[k];
}

void FakeListing::folder(const std::string& path, std::int64_t modified) { make(path, true, modified); }
void FakeListing::file(const std::string& path, std::int64_t modified) { make(path, false, modified); }
// Create the path with folder or file first: on an unknown path this adds a bare node that no
// parent lists.
void FakeListing::denyInfo(const std::string& path, std::string text) { nodes_[key(path)].infoDenied = std::move(text); }
void FakeListing::denyList(const std::string& path, std::string text) { nodes_[key(path)].listDenied = std::move(text); }

Result<PathInfo> FakeListing::info(const std::string& path) {
    auto it = nodes_.find(key(path));
    // A missing path is a successful answer with a default PathInfo, whereas list reports it as an
    // error.
    if (it == nodes_.end()) return PathInfo{};
    if (!it->second.infoDenied.empty()) return Error(it->second.infoDenied);
    return PathInfo{true, it->second.isFolder, it->second.modified};
}

Result<std::vector<ListedEntry>> FakeListing::list(const std::string& path) {
    auto it = nodes_.find(key(path));
    if (it == nodes_.end()) return Error("O sistema não pode encontrar o caminho especificado.");
    if (!it->second.listDenied.empty()) return Error(it->second.listDenied);
    if (!it->second.isFolder) return Error("O nome do diretório é inválido.");
    std::vector<ListedEntry> out;
    for (const std::string& child : it->second.children) {
        const Node& n = nodes_.at(child);
        // A child whose information is denied still appears with its name and kind, but flagged
        // and with time 0.
        out.push_back({n.name, n.isFolder, n.infoDenied.empty(), n.infoDenied.empty() ? n.modified : 0});
    }
    return out;
}

std::string FakeListing::join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '\\') out += '\\';
    return out + std::string(name);
}

}  // namespace qv
