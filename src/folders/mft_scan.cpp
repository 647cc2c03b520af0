#include "folders/mft_scan.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "folders/mft.h"

namespace qv {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

// What is kept of each record between the read and the tree: 24 bytes a
// record plus 24 a name, and the names' text only for folders.
enum : std::uint8_t { kInUse = 1, kDirectory = 2, kExtension = 4, kBad = 8, kSizeKnown = 16, kHasList = 32 };

struct Rec {
    std::uint64_t size = 0;
    std::uint32_t attributes = 0, tag = 0;
    std::uint32_t firstName = kNone;
    std::uint16_t sequence = 0;
    std::uint8_t flags = 0;
};

struct Name {
    std::uint64_t parent = 0;
    std::uint32_t next = kNone;
    std::uint32_t text = 0, length = 0;  // in the table's text; empty for a file's name
};

class Table {
public:
    // Grown block by block, so that a table whose header claims more
    // records than the volume holds fails on reading, not on allocating.
    void grow(std::size_t records) { recs.resize(records); }

    void add(std::uint32_t i, const MftRecord& r) {
        if (!r.inUse) return;
        Rec& x = recs[i];
        x.flags = kInUse | (r.directory ? kDirectory : 0) | (r.hasList ? kHasList : 0);
        x.sequence = r.sequence;
        x.attributes = r.attributes & ~kAttrDirectory;
        x.tag = r.hasReparse ? r.reparseTag : 0;
        if (r.hasData) {
            x.size = r.dataSize;
            x.flags |= kSizeKnown;
        }
        bool extension = r.base != 0;
        if (extension) {
            x.flags |= kExtension;
            extensions_.push_back({i, r.base});
        }
        if (r.listKnown && !extension) lists_[i] = r.listed;
        // Only folders need their names; an extension may belong to one.
        bool keepText = r.directory || extension;
        for (std::size_t k = r.names.size(); k-- > 0;) {
            Name n;
            n.parent = r.names[k].parent;
            n.next = x.firstName;
            if (keepText && text_.size() < UINT32_MAX - r.names[k].name.size()) {
                n.text = static_cast<std::uint32_t>(text_.size());
                n.length = static_cast<std::uint32_t>(r.names[k].name.size());
                text_ += r.names[k].name;
            }
            x.firstName = static_cast<std::uint32_t>(names.size());
            names.push_back(n);
        }
    }

    void markBad(std::uint32_t i) { recs[i].flags = kBad; }

    // Hands each extension's names, size and tag to its base record, when
    // the base is in use, still the one the extension was written for, and
    // (where its attribute list can be read) lists it.
    void mergeExtensions() {
        for (const auto& [record, base] : extensions_) {
            std::uint64_t b = mftRecordOf(base);
            Rec& x = recs[record];
            // A record without an attribute list keeps every attribute in
            // itself, so an extension that claims it is damage.
            bool ok = b < recs.size() && (recs[b].flags & (kInUse | kExtension | kHasList)) == (kInUse | kHasList) &&
                      recs[b].sequence == mftSequenceOf(base);
            if (ok) {
                auto list = lists_.find(static_cast<std::uint32_t>(b));
                ok = list == lists_.end() || std::find(list->second.begin(), list->second.end(), record) != list->second.end();
            }
            if (!ok) {
                x.flags |= kBad;
                continue;
            }
            Rec& owner = recs[b];
            std::uint32_t* tail = &owner.firstName;
            while (*tail != kNone) tail = &names[*tail].next;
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

    std::string_view nameText(std::uint32_t name) const { return std::string_view(text_).substr(names[name].text, names[name].length); }

    std::vector<Rec> recs;
    std::vector<Name> names;

private:
    struct Extension {
        std::uint32_t record;
        std::uint64_t base;
    };
    std::vector<Extension> extensions_;
    std::unordered_map<std::uint32_t, std::vector<std::uint64_t>> lists_;
    std::string text_;
};

// The walk's rules applied to the records: which folders it would enter and
// which files it would count, and where.
class TreeBuilder {
public:
    // readCount of the table's records were read before the deadline.
    TreeBuilder(Table& t, std::uint64_t readCount, std::uint64_t records)
        : t_(t), read_(readCount), records_(records), state_(t.recs.size(), Unknown) {}

    Error build(Node& root, MftCounts& counts) {
        if (!isFolderRecord(kMftRootRecord) || kMftRootRecord >= read_) return Error("pasta raiz ausente na MFT");
        state_[kMftRootRecord] = Ok;
        std::vector<std::uint32_t> folders{static_cast<std::uint32_t>(kMftRootRecord)};
        for (std::uint64_t i = kMftFirstUserRecord; i < read_; ++i) {
            if (!isFolderRecord(i) || kindOf(i) != EntryKind::Folder) continue;
            if (resolve(static_cast<std::uint32_t>(i)) == Ok) folders.push_back(static_cast<std::uint32_t>(i));
        }
        std::vector<Node*> nodeOf = makeNodes(root, folders);
        for (std::uint64_t i = kMftFirstUserRecord; i < read_; ++i) countFile(static_cast<std::uint32_t>(i), nodeOf, counts);
        counts.folders = folders.size();
        for (std::uint64_t i = 0; i < read_; ++i)
            if ((t_.recs[i].flags & kBad) || state_[i] == Bad) ++counts.skipped;
        return {};
    }

private:
    enum : std::uint8_t { Unknown, Visiting, Ok, Excluded, Bad };

    bool isFolderRecord(std::uint64_t i) const {
        return i < t_.recs.size() && (t_.recs[i].flags & (kInUse | kExtension | kDirectory | kBad)) == (kInUse | kDirectory);
    }

    EntryKind kindOf(std::uint64_t i) const {
        const Rec& r = t_.recs[i];
        ScanEntry e;
        e.attributes = r.attributes | ((r.flags & kDirectory) ? kAttrDirectory : 0);
        e.reparseTag = r.tag;
        e.size = r.size;
        return entryKind(e);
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
        if (!isFolderRecord(p) || t_.recs[p].sequence != mftSequenceOf(ref)) return {Bad, 0};
        if (p != kMftRootRecord && p < kMftFirstUserRecord) return {Excluded, 0};
        if (kindOf(p) != EntryKind::Folder) return {Excluded, 0};
        return {Unknown, static_cast<std::uint32_t>(p)};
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
            std::uint32_t name = t_.recs[j].firstName;
            if (name == kNone) {
                s = Bad;
                break;
            }
            Link l = link(t_.names[name].parent);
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
        std::vector<std::uint32_t> denseOf(t_.recs.size(), kNone);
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

    std::uint32_t parentOf(std::uint32_t folder) const { return static_cast<std::uint32_t>(mftRecordOf(t_.names[t_.recs[folder].firstName].parent)); }
    std::string_view folderName(std::uint32_t folder) const { return t_.nameText(t_.recs[folder].firstName); }

    // A file counts once under every name the walk would list.
    void countFile(std::uint32_t i, const std::vector<Node*>& nodeOf, MftCounts& counts) {
        Rec& r = t_.recs[i];
        if ((r.flags & (kInUse | kExtension | kDirectory | kBad)) != kInUse || kindOf(i) != EntryKind::File) return;
        ScanEntry e;
        e.attributes = r.attributes;
        e.size = r.size;
        auto [bytes, counted] = fileSize(e);
        if (!counted) return;
        for (std::uint32_t name = r.firstName; name != kNone; name = t_.names[name].next) {
            Link l = link(t_.names[name].parent);
            if (l.state == Unknown) l.state = resolve(l.folder);
            if (l.state == Bad) r.flags |= kBad;
            if (l.state != Ok) continue;
            Node* n = nodeOf[denseOf_[l.folder]];
            n->own += bytes;
            ++n->files;
            ++counts.files;
        }
    }

    Table& t_;
    std::uint64_t read_, records_;
    std::vector<std::uint8_t> state_;
    std::vector<std::uint32_t> chain_, denseOf_;
};

// The table's own clusters: its runs laid end to end from cluster 0 of the
// table.
struct Extent {
    std::uint64_t vcn;
    std::optional<std::uint64_t> cluster;
    std::uint64_t length;
};

class TableReader {
public:
    TableReader(VolumeBytes& v, const NtfsLayout& l) : v_(v), l_(l) {}

    void addRuns(std::uint64_t vcn, const std::vector<DataRun>& runs) {
        for (const DataRun& r : runs) {
            extents_.push_back({vcn, r.cluster, r.length});
            vcn += r.length;
        }
    }
    // The extents sorted, one after the other from cluster 0 without gaps.
    Error check() {
        std::sort(extents_.begin(), extents_.end(), [](const Extent& a, const Extent& b) { return a.vcn < b.vcn; });
        std::uint64_t next = 0;
        for (const Extent& e : extents_) {
            if (e.vcn != next) return Error("sequência de blocos da MFT com lacunas");
            next += e.length;
        }
        clusters_ = next;
        return {};
    }
    std::uint64_t bytes() const { return clusters_ * l_.bytesPerCluster; }

    // Bytes of the table, read as whole clusters (and whole sectors).
    Error read(std::uint64_t from, std::span<std::uint8_t> out) {
        const std::uint64_t cs = l_.bytesPerCluster;
        if (out.empty()) return {};
        std::uint64_t first = from / cs, last = (from + out.size() - 1) / cs;
        if (last >= clusters_) return Error("leitura além do fim da MFT");
        bool direct = from % cs == 0 && out.size() % cs == 0;
        std::span<std::uint8_t> target = out;
        if (!direct) {
            scratch_.resize((last - first + 1) * cs);
            target = scratch_;
        }
        std::uint64_t vcn = first;
        std::size_t at = 0;
        while (vcn <= last) {
            auto e = std::upper_bound(extents_.begin(), extents_.end(), vcn, [](std::uint64_t v, const Extent& x) { return v < x.vcn; }) - 1;
            std::uint64_t count = std::min(e->vcn + e->length, last + 1) - vcn;
            std::span<std::uint8_t> piece = target.subspan(at, count * cs);
            if (!e->cluster)
                std::fill(piece.begin(), piece.end(), 0);
            else if (Error err = v_.read((*e->cluster + (vcn - e->vcn)) * cs, piece))
                return err;
            vcn += count;
            at += count * cs;
        }
        if (!direct) std::memcpy(out.data(), scratch_.data() + (from - first * cs), out.size());
        return {};
    }

private:
    VolumeBytes& v_;
    NtfsLayout l_;
    std::vector<Extent> extents_;
    std::uint64_t clusters_ = 0;
    std::vector<std::uint8_t> scratch_;
};

Result<NtfsLayout> layoutOf(VolumeBytes& volume) {
    if (auto g = volume.geometry()) {
        NtfsLayout l{g->bytesPerSector, g->bytesPerCluster, g->bytesPerRecord, g->mftStartCluster, g->totalClusters};
        if (Error e = checkLayout(l)) return e;
        return l;
    }
    std::vector<std::uint8_t> sector(std::max<std::size_t>(512, volume.alignment()));
    if (Error e = volume.read(0, sector)) return e;
    return parseBootSector(sector);
}

// The table's own record names where the table lies; when the table is so
// fragmented that its runs overflow into extension records, those are
// found through the first extent.
Error locateTable(VolumeBytes& volume, const NtfsLayout& l, TableReader& table, std::uint64_t& tableBytes) {
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(l.bytesPerRecord, volume.alignment()));
    if (Error e = volume.read(l.mftStartCluster * l.bytesPerCluster, bytes)) return e;
    MftRecord self;
    std::span<std::uint8_t> rec(bytes.data(), l.bytesPerRecord);
    if (Error e = parseRecord(rec, l.totalClusters, self, true)) return e.wrap("registro da MFT: ");
    if (!self.inUse || !self.hasData || self.dataResident || self.dataFirstVcn != 0 || self.dataRuns.empty())
        return Error("registro da MFT sem dados");
    tableBytes = self.dataSize;
    table.addRuns(0, self.dataRuns);
    if (self.listKnown) {
        if (Error e = table.check()) return e;
        for (std::uint64_t r : self.listed) {
            std::span<std::uint8_t> ext(bytes.data(), l.bytesPerRecord);
            if (Error e = table.read(r * l.bytesPerRecord, ext)) return e;
            MftRecord more;
            if (Error e = parseRecord(ext, l.totalClusters, more, true)) return e.wrap("registro da MFT: ");
            if (!more.inUse || mftRecordOf(more.base) != 0) return Error("extensão da MFT inválida");
            if (!more.dataRuns.empty()) table.addRuns(more.dataFirstVcn, more.dataRuns);
        }
    }
    if (Error e = table.check()) return e;
    if (tableBytes < kMftFirstUserRecord * l.bytesPerRecord || tableBytes > table.bytes())
        return Error("tamanho da MFT inválido");
    if (tableBytes / l.bytesPerRecord >= kNone) return Error("MFT grande demais");
    return {};
}

}  // namespace

Error readMft(const Context& ctx, VolumeBytes& volume, Node& root, Progress& progress, MftCounts& counts) {
    counts = {};
    auto layout = layoutOf(volume);
    if (!layout.ok()) return layout.error();
    const NtfsLayout& l = *layout;
    TableReader reader(volume, l);
    std::uint64_t tableBytes = 0;
    if (Error e = locateTable(volume, l, reader, tableBytes)) return e;
    const std::uint64_t records = tableBytes / l.bytesPerRecord;
    Table table;
    std::vector<std::uint8_t> block(std::max<std::size_t>(kMftBlockBytes, l.bytesPerCluster));
    MftRecord rec;
    std::uint64_t done = 0;
    // The first block is read even past the deadline: it holds the root.
    while (done < records && (done == 0 || !ctx.done())) {
        std::uint64_t n = std::min<std::uint64_t>(block.size() / l.bytesPerRecord, records - done);
        // Whole clusters: the table's allocation covers them even past its
        // last record.
        std::uint64_t bytes = (n * l.bytesPerRecord + l.bytesPerCluster - 1) / l.bytesPerCluster * l.bytesPerCluster;
        if (Error e = reader.read(done * l.bytesPerRecord, std::span(block.data(), bytes))) return e;
        table.grow(done + n);
        std::uint64_t dirs = 0, files = 0, sum = 0;
        for (std::uint64_t k = 0; k < n; ++k) {
            auto i = static_cast<std::uint32_t>(done + k);
            if (parseRecord(std::span(block.data() + k * l.bytesPerRecord, l.bytesPerRecord), l.totalClusters, rec, false, false)) {
                table.markBad(i);
                continue;
            }
            table.add(i, rec);
            if (!rec.inUse || rec.base != 0) continue;
            if (rec.directory) {
                ++dirs;
            } else {
                files += rec.names.size();
                sum += rec.dataSize * rec.names.size();
            }
        }
        done += n;
        // A first impression for the live line; the tree's figures come later.
        progress.Dirs.fetch_add(dirs, std::memory_order_relaxed);
        progress.Files.fetch_add(files, std::memory_order_relaxed);
        progress.Bytes.fetch_add(sum, std::memory_order_relaxed);
    }
    table.mergeExtensions();
    TreeBuilder builder(table, done, records);
    if (Error e = builder.build(root, counts)) return e;
    finish(root);
    return {};
}

Result<std::uint64_t> readMftBytesOnly(VolumeBytes& volume) {
    auto layout = layoutOf(volume);
    if (!layout.ok()) return layout.error();
    const NtfsLayout& l = *layout;
    TableReader reader(volume, l);
    std::uint64_t tableBytes = 0;
    if (Error e = locateTable(volume, l, reader, tableBytes)) return e;
    std::vector<std::uint8_t> block(std::max<std::size_t>(kMftBlockBytes, l.bytesPerCluster));
    std::uint64_t done = 0;
    while (done < tableBytes) {
        std::uint64_t bytes = std::min<std::uint64_t>(block.size(), tableBytes - done);
        bytes = (bytes + l.bytesPerCluster - 1) / l.bytesPerCluster * l.bytesPerCluster;
        if (Error e = reader.read(done, std::span(block.data(), bytes))) return e;
        done += bytes;
    }
    return done;
}

bool readRootMft(const Context& ctx, const Root& r, RawVolumes& raw, Node& root, Progress& progress, MftCounts& counts) {
    // Only a whole volume has a table of its own: a root inside a volume
    // (a folder mount) is walked.
    if (!raw.unavailable().empty() || !wholeNtfsVolume(r)) return false;
    auto volume = raw.open(r.Device);
    if (!volume.ok()) return false;
    progress.FromTable.store(true);
    Error e = readMft(ctx, **volume, root, progress, counts);
    progress.FromTable.store(false);
    if (!e) return true;
    root = Node(root.name);
    counts = {};
    return false;
}

}  // namespace qv
