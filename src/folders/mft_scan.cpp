#include "folders/mft_scan.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "base/aligned_bytes.h"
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

// How the volume is read: its layout, the unit every offset and length is a
// multiple of, and the boundary every buffer starts on.
struct Reading {
    NtfsLayout l;
    std::size_t sector = 0, align = 0;

    AlignedBytes buffer(std::size_t bytes) const { return AlignedBytes(roundUp(bytes), align); }
    std::size_t roundUp(std::size_t bytes) const { return (bytes + sector - 1) / sector * sector; }
};

class TableReader {
public:
    TableReader(VolumeBytes& v, const Reading& r) : v_(v), r_(r) {}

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
    std::uint64_t bytes() const { return clusters_ * r_.l.bytesPerCluster; }

    // Bytes of the table. The volume is read in whole clusters, which are
    // whole sectors; a piece that would not start on the buffer alignment
    // (part of a cluster, or a run that begins at an odd small cluster) goes
    // through an aligned bounce buffer.
    Error read(std::uint64_t from, std::span<std::uint8_t> out) {
        const std::uint64_t cs = r_.l.bytesPerCluster;
        if (out.empty()) return {};
        std::uint64_t first = from / cs, last = (from + out.size() - 1) / cs;
        if (last >= clusters_) return Error("leitura além do fim da MFT");
        const std::uint64_t skip = from - first * cs;
        std::uint64_t vcn = first;
        std::size_t at = 0;
        while (vcn <= last) {
            auto e = std::upper_bound(extents_.begin(), extents_.end(), vcn, [](std::uint64_t v, const Extent& x) { return v < x.vcn; }) - 1;
            const std::uint64_t count = std::min(e->vcn + e->length, last + 1) - vcn;
            const std::size_t begin = vcn == first ? static_cast<std::size_t>(skip) : 0;
            const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(count * cs - begin, out.size() - at));
            std::span<std::uint8_t> piece = out.subspan(at, length);
            if (!e->cluster) {
                std::fill(piece.begin(), piece.end(), 0);
            } else {
                const std::uint64_t offset = (*e->cluster + (vcn - e->vcn)) * cs;
                const auto whole = static_cast<std::size_t>(count * cs);
                if (begin == 0 && length == whole && reinterpret_cast<std::uintptr_t>(piece.data()) % r_.align == 0) {
                    if (Error err = v_.read(offset, piece)) return err;
                } else {
                    if (bounce_.size() < whole) bounce_ = r_.buffer(whole);
                    if (Error err = v_.read(offset, bounce_.span().first(whole))) return err;
                    std::memcpy(piece.data(), bounce_.data() + begin, length);
                }
            }
            vcn += count;
            at += length;
        }
        return {};
    }

private:
    VolumeBytes& v_;
    const Reading& r_;
    std::vector<Extent> extents_;
    std::uint64_t clusters_ = 0;
    AlignedBytes bounce_;
};

bool sameLayout(const NtfsLayout& a, const NtfsLayout& b) {
    return a.bytesPerSector == b.bytesPerSector && a.bytesPerCluster == b.bytesPerCluster &&
           a.bytesPerRecord == b.bytesPerRecord && a.mftStartCluster == b.mftStartCluster &&
           a.totalClusters == b.totalClusters;
}

// The layout comes from the boot sector, the one source every system has.
// When the mounted file system reports its own, the two must agree: if they
// do not, the bytes read are not those of the volume it mounted.
Result<Reading> readingOf(VolumeBytes& volume) {
    const std::size_t first = std::max<std::size_t>(kVolumeBufferAlignment, volume.sectorSize());
    AlignedBytes sector(first, first);
    if (Error e = volume.read(0, sector.span())) return e;
    auto boot = parseBootSector(sector.span());
    if (!boot.ok()) return boot.error();
    if (auto g = volume.geometry()) {
        NtfsLayout reported{g->bytesPerSector, g->bytesPerCluster, g->bytesPerRecord, g->mftStartCluster, g->totalClusters};
        if (!sameLayout(reported, *boot)) return Error("o sistema descreve o volume de outro modo que o setor de inicialização");
    }
    Reading r;
    r.l = *boot;
    r.sector = std::max<std::size_t>(volume.sectorSize(), r.l.bytesPerSector);
    // Clusters are read whole: one smaller than the device's sector cannot be.
    if (r.sector > r.l.bytesPerCluster) return Error("setor do disco maior que o cluster");
    r.align = std::max(kVolumeBufferAlignment, r.sector);
    return r;
}

// The table's own record names where the table lies; when the table is so
// fragmented that its runs overflow into extension records, those are
// found through the first extent.
Error locateTable(VolumeBytes& volume, const Reading& r, TableReader& table, std::uint64_t& tableBytes) {
    const NtfsLayout& l = r.l;
    AlignedBytes bytes = r.buffer(l.bytesPerRecord);
    if (Error e = volume.read(l.mftStartCluster * l.bytesPerCluster, bytes.span())) return e;
    MftRecord self;
    std::span<std::uint8_t> rec(bytes.data(), l.bytesPerRecord);
    if (Error e = parseRecord(rec, l.totalClusters, self, true)) return e.wrap("registro da MFT: ");
    if (!self.inUse || !self.hasData || self.dataResident || self.dataFirstVcn != 0 || self.dataRuns.empty())
        return Error("registro da MFT sem dados");
    tableBytes = self.dataSize;
    table.addRuns(0, self.dataRuns);
    if (self.listKnown) {
        if (Error e = table.check()) return e;
        for (std::uint64_t n : self.listed) {
            if (Error e = table.read(n * l.bytesPerRecord, rec)) return e;
            MftRecord more;
            if (Error e = parseRecord(rec, l.totalClusters, more, true)) return e.wrap("registro da MFT: ");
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

// The table read block by block on a thread of its own while the caller
// parses the blocks before, so that reading and parsing overlap on two
// cores. Blocks come in order, each whole clusters holding `count` records
// from `first`; a read that fails ends them with its error.
class ReadAhead {
public:
    struct Block {
        std::span<std::uint8_t> bytes;
        std::uint64_t first = 0, count = 0;
    };

    ReadAhead(const Context& ctx, TableReader& table, const Reading& r, std::uint64_t records)
        : ctx_(ctx), table_(table), r_(r), records_(records),
          perBlock_(std::max<std::size_t>(kMftBlockBytes, r.l.bytesPerCluster) / r.l.bytesPerRecord) {
        for (std::size_t i = 0; i < kSlots; ++i) slots_.push_back(r.buffer(perBlock_ * r.l.bytesPerRecord));
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // Without a second thread the caller reads each block itself.
        }
    }

    ~ReadAhead() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // The next block; none after the last, nor once the deadline has passed
    // (the first block is read regardless: it holds the root). Asking hands
    // the block given before back to the reader.
    Result<std::optional<Block>> next() {
        const std::uint64_t i = taken_++;
        if (!thread_.joinable()) {
            if (i >= blocks() || (i > 0 && ctx_.done())) return std::optional<Block>();
            if (Error e = readBlock(i)) return e;
            return std::optional<Block>(block(i));
        }
        std::unique_lock<std::mutex> lock(mu_);
        consumed_ = i;
        changed_.notify_all();
        changed_.wait(lock, [&] { return read_ > i || ended_; });
        if (read_ > i) return std::optional<Block>(block(i));
        if (error_) return error_;
        return std::optional<Block>();
    }

private:
    // Blocks in flight: the reader keeps ahead while a block is parsed.
    static constexpr std::size_t kSlots = 4;

    std::uint64_t blocks() const { return (records_ + perBlock_ - 1) / perBlock_; }

    Block block(std::uint64_t i) const {
        Block b;
        b.first = i * perBlock_;
        b.count = std::min<std::uint64_t>(perBlock_, records_ - b.first);
        // Whole clusters: the table's allocation covers them even past its
        // last record.
        auto bytes = static_cast<std::size_t>(b.count * r_.l.bytesPerRecord);
        bytes = (bytes + r_.l.bytesPerCluster - 1) / r_.l.bytesPerCluster * r_.l.bytesPerCluster;
        b.bytes = slots_[i % kSlots].span().first(bytes);
        return b;
    }

    Error readBlock(std::uint64_t i) {
        Block b = block(i);
        return table_.read(b.first * r_.l.bytesPerRecord, b.bytes);
    }

    void run() {
        for (std::uint64_t i = 0; i < blocks(); ++i) {
            {
                std::unique_lock<std::mutex> lock(mu_);
                // Block i takes the slot of block i - kSlots, which is free
                // once the caller has asked for a later one.
                changed_.wait(lock, [&] { return stop_ || i < consumed_ + kSlots; });
                if (stop_) break;
            }
            if (i > 0 && ctx_.done()) break;
            Error e = readBlock(i);
            std::lock_guard<std::mutex> lock(mu_);
            if (e) {
                error_ = e;
                break;
            }
            read_ = i + 1;
            changed_.notify_all();
        }
        std::lock_guard<std::mutex> lock(mu_);
        ended_ = true;
        changed_.notify_all();
    }

    const Context& ctx_;
    TableReader& table_;
    const Reading& r_;
    const std::uint64_t records_;
    const std::size_t perBlock_;
    std::vector<AlignedBytes> slots_;
    std::uint64_t taken_ = 0;  // the caller's alone
    std::mutex mu_;
    std::condition_variable changed_;
    std::uint64_t read_ = 0, consumed_ = 0;
    bool ended_ = false, stop_ = false;
    Error error_;
    std::thread thread_;
};

}  // namespace

Error readMft(const Context& ctx, VolumeBytes& volume, Node& root, Progress& progress, MftCounts& counts) {
    counts = {};
    auto reading = readingOf(volume);
    if (!reading.ok()) return reading.error();
    const Reading& r = *reading;
    const NtfsLayout& l = r.l;
    TableReader reader(volume, r);
    std::uint64_t tableBytes = 0;
    if (Error e = locateTable(volume, r, reader, tableBytes)) return e;
    const std::uint64_t records = tableBytes / l.bytesPerRecord;
    Table table;
    MftRecord rec;
    std::uint64_t done = 0;
    ReadAhead ahead(ctx, reader, r, records);
    for (;;) {
        auto next = ahead.next();
        if (!next.ok()) return next.error();
        if (!*next) break;
        const ReadAhead::Block& b = **next;
        table.grow(b.first + b.count);
        std::uint64_t dirs = 0, files = 0, sum = 0;
        for (std::uint64_t k = 0; k < b.count; ++k) {
            auto i = static_cast<std::uint32_t>(b.first + k);
            if (parseRecord(b.bytes.subspan(k * l.bytesPerRecord, l.bytesPerRecord), l.totalClusters, rec, false, false)) {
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
        done = b.first + b.count;
        // A first impression for the live line; the tree's figures replace
        // it at the end.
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
    auto reading = readingOf(volume);
    if (!reading.ok()) return reading.error();
    const Reading& r = *reading;
    TableReader reader(volume, r);
    std::uint64_t tableBytes = 0;
    if (Error e = locateTable(volume, r, reader, tableBytes)) return e;
    AlignedBytes block = r.buffer(std::max<std::size_t>(kMftBlockBytes, r.l.bytesPerCluster));
    std::uint64_t done = 0;
    while (done < tableBytes) {
        std::uint64_t bytes = std::min<std::uint64_t>(block.size(), tableBytes - done);
        bytes = (bytes + r.l.bytesPerCluster - 1) / r.l.bytesPerCluster * r.l.bytesPerCluster;
        if (Error e = reader.read(done, block.span().first(static_cast<std::size_t>(bytes)))) return e;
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
    // Nothing else writes the counters while the table is read, so what the
    // read added can be replaced exactly.
    const std::uint64_t files = progress.Files.load(), dirs = progress.Dirs.load(), bytes = progress.Bytes.load();
    progress.FromTable.store(true);
    Error e = readMft(ctx, **volume, root, progress, counts);
    if (e) {
        // The walk that follows counts this root from the start.
        root = Node(root.name);
        counts = {};
    }
    progress.Files.store(files + counts.files);
    progress.Dirs.store(dirs + counts.folders);
    progress.Bytes.store(bytes + root.total);
    progress.FromTable.store(false);
    return !e;
}

}  // namespace qv
