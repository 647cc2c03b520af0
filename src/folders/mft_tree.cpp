#include "folders/mft_tree.h"

#include <algorithm>

#include "folders/mft_scan.h"

namespace qv {

namespace {

enum : std::uint8_t { kInUse = 1, kDirectory = 2, kExtension = 4, kBad = 8, kSizeKnown = 16, kHasList = 32 };

}  // namespace

void FileSums::place(std::uint64_t parent, std::uint64_t bytes, std::uint32_t files) {
    if ((order_.size() + 1) * 2 > places_.size()) grow();
    const std::size_t mask = places_.size() - 1;
    // Fibonacci hashing spreads references that differ in their low bits.
    std::size_t at = static_cast<std::size_t>((parent * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
    while (places_[at].files != 0 && places_[at].parent != parent) at = (at + 1) & mask;
    Sum& s = places_[at];
    if (s.files == 0) {
        s.parent = parent;
        order_.push_back(static_cast<std::uint32_t>(at));
    }
    s.bytes += bytes;
    s.files += files;
    last_ = static_cast<std::uint32_t>(at);
}

void FileSums::clear() {
    for (std::uint32_t at : order_) places_[at] = Sum{};
    order_.clear();
    last_ = kNoPlace;
}

void FileSums::grow() {
    std::vector<Sum> old = std::move(places_);
    std::vector<std::uint32_t> order = std::move(order_);
    places_.assign(std::max<std::size_t>(64, old.size() * 2), Sum{});
    order_.clear();
    last_ = kNoPlace;
    for (std::uint32_t at : order) place(old[at].parent, old[at].bytes, old[at].files);
}

void MftTable::add(std::uint32_t i, const MftRecord& r) {
    if (!r.inUse) return;
    const bool extension = r.base != 0;
    const std::uint32_t attributes = r.attributes & ~kAttrDirectory;
    const std::uint32_t tag = r.hasReparse ? r.reparseTag : 0;
    const std::uint64_t size = r.hasData ? r.dataSize : 0;
    if (!extension) {
        if (r.directory) {
            ++folders_;
        } else {
            files_ += r.names.size();
            bytes_ += size * r.names.size();
        }
    }
    // A file with one name and nothing in other records is settled here:
    // whether it counts, and its bytes. The system's own files never count.
    if (!r.directory && !extension && !r.hasList && r.names.size() <= 1 && i >= kMftFirstUserRecord) {
        if (r.names.empty()) return;
        if (entryKind(attributes, tag) == EntryKind::File && sizeCounts(attributes))
            sums_.add(r.names[0].parent, size, 1);
        return;
    }
    Rec& x = recs_.emplace_back();
    x.record = i;
    x.flags = kInUse | (r.directory ? kDirectory : 0) | (r.hasList ? kHasList : 0);
    x.sequence = r.sequence;
    x.attributes = attributes;
    x.tag = tag;
    if (r.hasData) {
        x.size = r.dataSize;
        x.flags |= kSizeKnown;
    }
    if (extension) {
        x.flags |= kExtension;
        extensions_.push_back({static_cast<std::uint32_t>(recs_.size() - 1), r.base});
    }
    if (r.listKnown && !extension) lists_.push_back({i, r.listed});
    // Only folders need their names; an extension may belong to one.
    const bool keepText = r.directory || extension;
    for (std::size_t k = r.names.size(); k-- > 0;) {
        Name n;
        n.parent = r.names[k].parent;
        n.next = x.firstName;
        if (keepText && text_.size() < UINT32_MAX - r.names[k].name.size()) {
            n.text = static_cast<std::uint32_t>(text_.size());
            n.length = static_cast<std::uint32_t>(r.names[k].name.size());
            text_ += r.names[k].name;
        }
        x.firstName = static_cast<std::uint32_t>(names_.size());
        names_.push_back(n);
    }
}

void MftTable::parseBlock(std::span<std::uint8_t> bytes, std::uint64_t first, std::uint64_t count, const NtfsLayout& l,
                          MftRecord& rec) {
    clear();
    for (std::uint64_t k = 0; k < count; ++k) {
        if (parseRecord(bytes.subspan(k * l.bytesPerRecord, l.bytesPerRecord), l.totalClusters, rec, false, false))
            ++bad_;
        else
            add(static_cast<std::uint32_t>(first + k), rec);
    }
}

void MftTable::clear() {
    recs_.clear();
    names_.clear();
    text_.clear();
    sums_.clear();
    extensions_.clear();
    lists_.clear();
    bad_ = folders_ = files_ = bytes_ = 0;
}

void MftTable::append(const MftTable& part) {
    const auto recBase = static_cast<std::uint32_t>(recs_.size()), nameBase = static_cast<std::uint32_t>(names_.size());
    const std::size_t textBase = text_.size();
    // Folder names beyond 4 GiB of text (never on a real volume) lose their
    // text rather than point at another's.
    const bool textFits = textBase + part.text_.size() <= UINT32_MAX;
    if (textFits) text_ += part.text_;
    for (Rec x : part.recs_) {
        if (x.firstName != kNone) x.firstName += nameBase;
        recs_.push_back(x);
    }
    for (Name n : part.names_) {
        if (n.next != kNone) n.next += nameBase;
        if (textFits) {
            n.text += static_cast<std::uint32_t>(textBase);
        } else {
            n.text = n.length = 0;
        }
        names_.push_back(n);
    }
    part.sums_.each([&](const FileSums::Sum& s) { sums_.add(s.parent, s.bytes, s.files); });
    for (const Extension& e : part.extensions_) extensions_.push_back({e.rec + recBase, e.base});
    lists_.insert(lists_.end(), part.lists_.begin(), part.lists_.end());
    bad_ += part.bad_;
    folders_ += part.folders_;
    files_ += part.files_;
    bytes_ += part.bytes_;
}

std::uint32_t MftTable::find(std::uint64_t record) const {
    auto it = std::lower_bound(recs_.begin(), recs_.end(), record, [](const Rec& x, std::uint64_t r) { return x.record < r; });
    if (it == recs_.end() || it->record != record) return kNone;
    return static_cast<std::uint32_t>(it - recs_.begin());
}

std::string_view MftTable::nameText(std::uint32_t name) const {
    return std::string_view(text_).substr(names_[name].text, names_[name].length);
}

void MftTable::mergeExtensions() {
    for (const auto& [rec, base] : extensions_) {
        Rec& x = recs_[rec];
        const std::uint32_t b = find(mftRecordOf(base));
        // A record without an attribute list keeps every attribute in itself,
        // so an extension that claims it is damage.
        bool ok = b != kNone && (recs_[b].flags & (kInUse | kExtension | kHasList)) == (kInUse | kHasList) &&
                  recs_[b].sequence == mftSequenceOf(base);
        if (ok) {
            auto list = std::lower_bound(lists_.begin(), lists_.end(), recs_[b].record,
                                         [](const List& l, std::uint32_t r) { return l.record < r; });
            ok = list == lists_.end() || list->record != recs_[b].record ||
                 std::find(list->listed.begin(), list->listed.end(), x.record) != list->listed.end();
        }
        if (!ok) {
            x.flags |= kBad;
            continue;
        }
        Rec& owner = recs_[b];
        std::uint32_t* tail = &owner.firstName;
        while (*tail != kNone) tail = &names_[*tail].next;
        *tail = x.firstName;
        x.firstName = kNone;
        if (x.flags & kSizeKnown) {
            owner.size = x.size;
            owner.flags |= kSizeKnown;
        }
        if (x.tag) owner.tag = x.tag;
    }
    extensions_.clear();
    lists_.clear();
}

// The walk's rules applied to the records: which folders it would enter and
// which files it would count, and where. Records kept whole are known by
// their index in the table.
class MftTreeBuilder {
public:
    // readCount of the table's records were read before the deadline.
    MftTreeBuilder(MftTable& t, std::uint64_t readCount, std::uint64_t records)
        : t_(t), read_(readCount), records_(records) {
        t_.mergeExtensions();
        state_.assign(t_.recs_.size(), Unknown);
    }

    Error build(Node& root, MftCounts& counts) {
        const std::uint32_t rootRec = t_.find(kMftRootRecord);
        if (rootRec == kNone || !isFolder(rootRec) || kMftRootRecord >= read_) return Error("pasta raiz ausente na MFT");
        state_[rootRec] = Ok;
        std::vector<std::uint32_t> folders{rootRec};
        for (std::uint32_t x = 0; x < t_.recs_.size(); ++x) {
            if (t_.recs_[x].record < kMftFirstUserRecord || !isFolder(x) || kindOf(x) != EntryKind::Folder) continue;
            if (resolve(x) == Ok) folders.push_back(x);
        }
        std::vector<Node*> nodeOf = makeNodes(root, folders);
        for (std::uint32_t x = 0; x < t_.recs_.size(); ++x)
            if (t_.recs_[x].record >= kMftFirstUserRecord) countFile(x, nodeOf, counts);
        t_.sums_.each([&](const FileSums::Sum& s) { countSum(s, nodeOf, counts); });
        counts.folders = folders.size();
        counts.skipped += t_.bad_;
        for (std::uint32_t x = 0; x < t_.recs_.size(); ++x)
            if ((t_.recs_[x].flags & kBad) || state_[x] == Bad) ++counts.skipped;
        return {};
    }

private:
    static constexpr std::uint32_t kNone = MftTable::kNone;
    enum : std::uint8_t { Unknown, Visiting, Ok, Excluded, Bad };

    bool isFolder(std::uint32_t x) const {
        return (t_.recs_[x].flags & (kInUse | kExtension | kDirectory | kBad)) == (kInUse | kDirectory);
    }

    EntryKind kindOf(std::uint32_t x) const {
        const MftTable::Rec& r = t_.recs_[x];
        return entryKind(r.attributes | ((r.flags & kDirectory) ? kAttrDirectory : 0), r.tag);
    }

    // The folder a name's parent reference points at, or why the name is
    // not counted: a hidden system folder or a link is simply not entered
    // (Excluded), a reference to something that is no folder, or no longer
    // the folder the name was written in, is damage (Bad).
    struct Link {
        std::uint8_t state;
        std::uint32_t folder;
    };
    Link link(std::uint64_t ref) const {
        std::uint64_t p = mftRecordOf(ref);
        if (p >= records_) return {Bad, 0};
        if (p >= read_) return {Excluded, 0};  // not read before the deadline
        const std::uint32_t x = t_.find(p);
        if (x == kNone || !isFolder(x) || t_.recs_[x].sequence != mftSequenceOf(ref)) return {Bad, 0};
        if (p != kMftRootRecord && p < kMftFirstUserRecord) return {Excluded, 0};
        if (kindOf(x) != EntryKind::Folder) return {Excluded, 0};
        return {Unknown, x};
    }

    // Where a name lands: its folder's state, resolved when not yet known.
    Link place(std::uint64_t ref) {
        Link l = link(ref);
        if (l.state == Unknown) l.state = resolve(l.folder);
        return l;
    }

    // Follows a folder's parents up to one whose state is known, and gives
    // every folder on the way that state; a folder met twice is a loop.
    std::uint8_t resolve(std::uint32_t i) {
        chain_.clear();
        std::uint32_t j = i;
        std::uint8_t s;
        for (;;) {
            if (state_[j] == Visiting) {
                s = Bad;
                break;
            }
            if (state_[j] != Unknown) {
                s = state_[j];
                break;
            }
            state_[j] = Visiting;
            chain_.push_back(j);
            std::uint32_t name = t_.recs_[j].firstName;
            if (name == kNone) {
                s = Bad;
                break;
            }
            Link l = link(t_.names_[name].parent);
            if (l.state != Unknown) {
                s = l.state;
                break;
            }
            j = l.folder;
        }
        for (std::uint32_t c : chain_) state_[c] = s;
        return s;
    }

    // The nodes, parents before children, each folder's children sorted by
    // name and placed once, so that no node moves after its address is
    // taken.
    std::vector<Node*> makeNodes(Node& root, const std::vector<std::uint32_t>& folders) {
        std::vector<std::uint32_t> denseOf(t_.recs_.size(), kNone);
        for (std::size_t d = 0; d < folders.size(); ++d) denseOf[folders[d]] = static_cast<std::uint32_t>(d);
        std::vector<std::uint32_t> start(folders.size() + 1, 0), kids(folders.size());
        for (std::size_t d = 1; d < folders.size(); ++d) ++start[denseOf[parentOf(folders[d])] + 1];
        for (std::size_t d = 1; d <= folders.size(); ++d) start[d] += start[d - 1];
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::size_t d = 1; d < folders.size(); ++d) kids[fill[denseOf[parentOf(folders[d])]]++] = static_cast<std::uint32_t>(d);
        std::vector<Node*> nodeOf(folders.size(), nullptr);
        nodeOf[0] = &root;
        std::vector<std::uint32_t> stack{0};
        while (!stack.empty()) {
            std::uint32_t d = stack.back();
            stack.pop_back();
            auto first = kids.begin() + start[d], last = kids.begin() + start[d + 1];
            std::sort(first, last, [&](std::uint32_t a, std::uint32_t b) { return folderName(folders[a]) < folderName(folders[b]); });
            Node& n = *nodeOf[d];
            n.children.reserve(static_cast<std::size_t>(last - first));
            for (auto k = first; k != last; ++k) {
                n.children.emplace_back(std::string(folderName(folders[*k])));
                nodeOf[*k] = &n.children.back();
                stack.push_back(*k);
            }
        }
        denseOf_ = std::move(denseOf);
        return nodeOf;
    }

    // The folder a resolved folder lies in, as a table index.
    std::uint32_t parentOf(std::uint32_t folder) const {
        return link(t_.names_[t_.recs_[folder].firstName].parent).folder;
    }
    std::string_view folderName(std::uint32_t folder) const { return t_.nameText(t_.recs_[folder].firstName); }

    // A file counts once under every name the walk would list.
    void countFile(std::uint32_t x, const std::vector<Node*>& nodeOf, MftCounts& counts) {
        MftTable::Rec& r = t_.recs_[x];
        if ((r.flags & (kInUse | kExtension | kDirectory | kBad)) != kInUse || kindOf(x) != EntryKind::File) return;
        if (!sizeCounts(r.attributes)) return;
        const std::uint64_t bytes = r.size;
        for (std::uint32_t name = r.firstName; name != kNone; name = t_.names_[name].next) {
            Link l = place(t_.names_[name].parent);
            if (l.state == Bad) r.flags |= kBad;
            if (l.state != Ok) continue;
            Node* n = nodeOf[denseOf_[l.folder]];
            n->own += bytes;
            ++n->files;
            ++counts.files;
        }
    }

    // Files of one name each: a folder reference that is damage skips them
    // all.
    void countSum(const FileSums::Sum& sum, const std::vector<Node*>& nodeOf, MftCounts& counts) {
        Link l = place(sum.parent);
        if (l.state == Bad) counts.skipped += sum.files;
        if (l.state != Ok) return;
        Node* n = nodeOf[denseOf_[l.folder]];
        n->own += sum.bytes;
        n->files += sum.files;
        counts.files += sum.files;
    }

    MftTable& t_;
    std::uint64_t read_, records_;
    std::vector<std::uint8_t> state_;
    std::vector<std::uint32_t> chain_, denseOf_;
};

Error buildMftTree(MftTable& table, std::uint64_t readCount, std::uint64_t records, Node& root, MftCounts& counts) {
    MftTreeBuilder builder(table, readCount, records);
    return builder.build(root, counts);
}

}  // namespace qv
