/*
 * Turns the raw folder tree of a scan into report figures. Walkers leave only each folder's own
 * bytes and files; finish adds them up from the leaves, and must run before prune, which reads the
 * totals to choose the folders worth showing. Freeing and summing use explicit stacks, so tree
 * depth cannot exhaust the call stack, while prune recurses but stops at a fixed depth.
 */
#include "folders/tree.h"

#include <algorithm>

#include "base/format.h"
#include "base/text.h"

namespace qv {

Node::~Node() {
    if (children.empty()) return;
    // Each node taken off the list hands its children over before it dies,
    // so no destructor below this one has anything left to free.
    std::vector<Node> pending = std::move(children);
    while (!pending.empty()) {
        Node n = std::move(pending.back());
        pending.pop_back();
        for (Node& c : n.children) pending.push_back(std::move(c));
        // The moved-out children left here hold empty lists, so their destructors return at once.
        n.children.clear();
    }
}

EntryKind entryKind(const ScanEntry& e) { return entryKind(e.attributes, e.reparseTag); }

std::pair<std::uint64_t, bool> fileSize(const ScanEntry& e) {
    if (!sizeCounts(e.attributes)) return {0, false};
    return {e.size, true};
}

void finish(Node& root) {
    // Post-order without recursion: a node is summed once all its children are.
    struct Frame {
        Node* n;
        std::size_t next;
    };
    std::vector<Frame> stack{{&root, 0}};
    root.total = root.own;
    root.totalFiles = root.files;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.n->children.size()) {
            // next advances before the push below, which may reallocate the stack and leave f
            // dangling.
            Node& c = f.n->children[f.next++];
            c.total = c.own;
            c.totalFiles = c.files;
            stack.push_back({&c, 0});
            continue;
        }
        Node* done = f.n;
        stack.pop_back();
        if (!stack.empty()) {
            stack.back().n->total += done->total;
            stack.back().n->totalFiles += done->totalFiles;
        }
    }
}

FolderNode prune(const Node& n, std::uint64_t rootTotal, int depth) {
    FolderNode out;
    // The report is UTF-8; bytes a name cannot show become U+FFFD there.
    out.Name = validUTF8(n.name);
    out.Size = n.total;
    out.Files = n.totalFiles;
    if (depth >= 8) return out;
    // The larger of 0.3% of the root and 64 MiB: a 100 GiB root gives about 307 MiB, a 10 GiB root
    // 64 MiB.
    const std::uint64_t threshold =
        std::max<std::uint64_t>(static_cast<std::uint64_t>(static_cast<double>(rootTotal) * 0.003), 64ULL << 20);
    std::vector<const Node*> order;
    order.reserve(n.children.size());
    for (const Node& c : n.children) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) { return a->total > b->total; });
    std::uint64_t count = 0, bytes = 0, files = 0;
    std::vector<FolderNode> kept;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The order is descending, so i is the rank: at most the 14 largest children stay, and
        // after the first one refused all others are summed.
        if (order[i]->total >= threshold && i <= 13) {
            kept.push_back(prune(*order[i], rootTotal, depth + 1));
        } else {
            ++count;
            bytes += order[i]->total;
            files += order[i]->totalFiles;
        }
    }
    // Without a big subfolder the node stays a leaf; its Size and Files still cover everything
    // below.
    if (kept.empty()) return out;
    if (n.own > 0) kept.push_back(FolderNode{"(arquivos nesta pasta)", n.own, n.files, "files", {}});
    if (count > 0 && bytes > 0) {
        std::string name = count == 1 ? "(1 pasta menor)" : qv::sprintf("(%llu pastas menores)", (unsigned long long)count);
        kept.push_back(FolderNode{name, bytes, files, "other", {}});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const FolderNode& a, const FolderNode& b) { return a.Size > b.Size; });
    out.Children = List<FolderNode>(std::move(kept));
    return out;
}

// Roots sharing a device share its used space, so the remainder goes to the first one only: 100
// used with 30 and 50 scanned gives it 20.
void unscanned(List<FolderRoot>& roots) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<FolderRoot*>> groups;
    for (FolderRoot& r : roots) {
        const std::string& device = r.Device.empty() ? r.Path : r.Device;
        if (!groups.count(device)) order.push_back(device);
        groups[device].push_back(&r);
    }
    for (const std::string& device : order) {
        std::vector<FolderRoot*>& group = groups[device];
        std::uint64_t scanned = 0;
        for (const FolderRoot* r : group) scanned += r->ScannedBytes;
        // The comparison also keeps the unsigned subtraction from wrapping when more was scanned
        // than is reported used.
        if (scanned < group.front()->UsedBytes) group.front()->Unscanned = group.front()->UsedBytes - scanned;
    }
}

}  // namespace qv
