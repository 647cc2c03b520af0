#pragma once
// The folder tree a scan builds, and what is made of it for the report: the
// pruned tree of each disk, the used space no folder accounts for and the
// known places that are worth cleaning.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/report.h"
#include "platform/scan_listing.h"

namespace qv {

// One folder of a scan. The thread that lists a folder is the only one that
// fills it, and nobody reads it before every walker has ended, so it needs
// no lock. Children sit in one array, filled once and never moved, so their
// addresses stay valid while walkers hold them.
struct Node {
    std::string name;         // as listed; a root's node carries the root's path
    std::uint64_t own = 0;    // bytes of the counted files directly inside
    std::uint64_t files = 0;  // counted files directly inside
    std::uint64_t total = 0, totalFiles = 0;  // with everything below, set by finish
    std::vector<Node> children;  // ascending byte order of names

    Node() = default;
    explicit Node(std::string n) : name(std::move(n)) {}
    Node(Node&&) noexcept = default;
    Node& operator=(Node&&) noexcept = default;
    // Frees deep trees without recursion.
    ~Node();
};

enum class EntryKind { Folder, File, Other };

// Name-surrogate reparse points (links, junctions, mounted volumes) are never
// entered; symbolic links, other reparse points, pipes and devices are not
// counted; files deduplicated by the system count.
EntryKind entryKind(const ScanEntry& e);
// Bytes of a file and whether it counts: files whose data is not on the disk
// (offline, recalled from the cloud on access) do not.
std::pair<std::uint64_t, bool> fileSize(const ScanEntry& e);
// The same rules on an entry's attributes and reparse tag alone, for readers
// of a million records that have no entry to make.
inline EntryKind entryKind(std::uint32_t attributes, std::uint32_t reparseTag) {
    const bool reparse = attributes & kAttrReparsePoint;
    if (attributes & kAttrDirectory) {
        // No file system gives a reparse point the tag 0, but Wine lists Unix
        // symbolic links that way: entering them would walk the folders they
        // point at once more for every link (each shell folder of a Wine
        // profile links to the same home folder).
        if (reparse && (reparseTag == 0 || (reparseTag & kTagNameSurrogate))) return EntryKind::Other;
        return EntryKind::Folder;
    }
    if (attributes & kAttrDevice) return EntryKind::Other;
    if (!reparse || reparseTag == kTagDedup) return EntryKind::File;
    return EntryKind::Other;
}
inline bool sizeCounts(std::uint32_t attributes) {
    return !(attributes & (kAttrOffline | kAttrRecallOnOpen | kAttrRecallOnDataAccess));
}

// total and totalFiles of every node of the tree, without recursion.
void finish(Node& root);

// The tree kept for the report: big folders, eight levels at most, the rest
// summed into "other" and "files" entries.
FolderNode prune(const Node& n, std::uint64_t rootTotal, int depth);

// Used space of each device that its roots' scanned bytes do not reach.
void unscanned(List<FolderRoot>& roots);

// A node's child by a relative path ("\\" or "/" separated), names compared
// ignoring case.
const Node* lookup(const Node& n, std::string_view path);
struct Match {
    std::string rel;  // names as the tree has them, joined with "/"
    const Node* n = nullptr;
};
// Every node a pattern of folder names reaches; a segment "*" stands for
// every subfolder.
std::vector<Match> expand(const Node& n, std::string_view pattern);

// The roots' nodes by root path, in scan order.
using RootNodes = std::vector<std::pair<std::string, const Node*>>;
std::vector<FolderHint> knownHints(const RootNodes& nodes, ScanLister& lister);
// Known hints of at least 100 MiB, largest first.
std::vector<FolderHint> findHints(const RootNodes& nodes, ScanLister& lister);

// Compares two UTF-8 texts under Unicode simple case folding.
bool equalFold(std::string_view a, std::string_view b);

}  // namespace qv
