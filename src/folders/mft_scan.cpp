#include "folders/mft_scan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/aligned_bytes.h"
#include "base/bounded.h"
#include "base/thread.h"
#include "folders/mft.h"
#include "folders/mft_tree.h"

namespace qv {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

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
    // The same table read through another volume object: each reading
    // thread has its own, and its own bounce buffer.
    TableReader(const TableReader& other, VolumeBytes& v)
        : v_(v), r_(other.r_), extents_(other.extents_), clusters_(other.clusters_) {}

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

// The boot sector says where everything is. When the mounted file system
// reports its own layout, every figure the reading depends on must be the
// same, or the bytes are not those of the volume it mounted. The sizes only
// tell another volume apart, and may differ a little: the boot sector's
// sector count leaves out the backup boot sector in the volume's last sector,
// which the system may count, or the system may count whole clusters only;
// and cluster counts round down, so one sector more can make one cluster
// more. More than a cluster apart, it is another volume.
Error agrees(const NtfsGeometry& g, const NtfsLayout& boot) {
    if (g.bytesPerSector != boot.bytesPerSector || g.bytesPerCluster != boot.bytesPerCluster ||
        g.bytesPerRecord != boot.bytesPerRecord || g.mftStartCluster != boot.mftStartCluster)
        return Error("o sistema descreve o volume de outro modo que o setor de inicialização");
    auto apart = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; };
    if (apart(g.totalSectors, boot.totalSectors) > boot.bytesPerCluster / boot.bytesPerSector ||
        apart(g.totalClusters, boot.totalClusters) > 1)
        return Error("o sistema dá ao volume outro tamanho que o setor de inicialização");
    return {};
}

// The layout comes from the boot sector, the one source every system has.
Result<Reading> readingOf(VolumeBytes& volume) {
    const std::size_t first = std::max<std::size_t>(kVolumeBufferAlignment, volume.sectorSize());
    AlignedBytes sector(first, first);
    if (Error e = volume.read(0, sector.span())) return e;
    auto boot = parseBootSector(sector.span());
    if (!boot.ok()) return boot.error();
    if (auto g = volume.geometry())
        if (Error e = agrees(*g, *boot)) return e;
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

using Clock = std::chrono::steady_clock;
using Opener = std::function<Result<std::shared_ptr<VolumeBytes>>()>;

// Threads that read and parse blocks of the table at once, each parsing the
// block it has just read while its bytes are still in that processor's cache.
// The copy out of the system's cache, on a table already there, costs as much
// as the parsing: one thread would leave the other processors idle.
constexpr std::size_t kMaxWorkers = 4;

std::size_t workerCount(std::size_t asked) {
    if (asked == 0) asked = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(asked, 1, kMaxWorkers);
}

// The reading threads' calls on the volume, as the caller watches them.
struct Calls {
    // Per reading thread: 0 while none is in progress, else when the one in
    // progress began, so that the caller can tell a call that does not come
    // back.
    std::array<std::atomic<Clock::rep>, kMaxWorkers> since{};
    // The caller wants no more: no call begins after this is set.
    std::atomic<bool> over{false};

    template <class Call>
    auto make(std::size_t worker, const Call& call) {
        since[worker].store(std::max<Clock::rep>(1, Clock::now().time_since_epoch().count()));
        auto result = call();
        since[worker].store(0);
        return result;
    }

    // When the oldest call in progress began; 0 when none is.
    Clock::rep oldest() const {
        Clock::rep first = 0;
        for (const auto& s : since)
            if (Clock::rep t = s.load(); t != 0 && (first == 0 || t < first)) first = t;
        return first;
    }
};

// The volume as one reading thread uses it: every read watched.
class TimedVolume : public VolumeBytes {
public:
    TimedVolume(VolumeBytes& v, Calls& calls, std::size_t worker) : v_(v), calls_(calls), worker_(worker) {}

    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (calls_.over.load()) return Error("leitura da MFT interrompida");
        return calls_.make(worker_, [&] { return v_.read(offset, out); });
    }
    std::uint32_t sectorSize() const override { return v_.sectorSize(); }
    std::optional<NtfsGeometry> geometry() const override { return v_.geometry(); }

private:
    VolumeBytes& v_;
    Calls& calls_;
    std::size_t worker_;
};

// Whole clusters of the table, holding `count` records from `first`, and
// what was parsed of them.
struct Block {
    std::uint64_t first = 0, count = 0;
    std::size_t bytes = 0;
    MftTable* part = nullptr;
};

// What was parsed of a block, until the caller has appended it to the table.
struct Slot {
    MftTable part;
    std::uint64_t block = UINT64_MAX;  // the block parsed into it, once it is
};

// Everything the reading threads touch. The caller shares it with them and
// may leave them behind with a call that does not come back; the last one
// frees it when the system lets the call go.
struct Reader : std::enable_shared_from_this<Reader> {
    Reader(const Context& c, Opener o, bool layout, std::size_t threads)
        : ctx(c), open(std::move(o)), layoutOnly(layout), workers(workerCount(threads)) {}

    // Fixed before the first thread starts.
    const Context ctx;
    const Opener open;
    const bool layoutOnly;
    const std::size_t workers;
    Calls calls;

    // Set by the first thread before it publishes `located` (the volume
    // under mu: the caller may cancel it), then only read, each thread
    // using its own timed volume and table reader.
    std::shared_ptr<VolumeBytes> volume;
    Reading r;                  // published by laid
    std::uint64_t records = 0;  // published by located, with the rest below
    std::size_t perBlock = 0;
    std::vector<std::unique_ptr<TimedVolume>> timed;
    std::vector<std::unique_ptr<TableReader>> tables;
    // Each thread reads into one buffer of its own, parsed before the next
    // read: the bytes stay in the processor's cache from the copy to the
    // parse, and the copy writes over lines already there.
    std::vector<AlignedBytes> buffers;
    std::vector<Slot> slots;

    // Between the threads. Each side is woken only when what it waits for
    // may have come: a wake-up costs a system call, and there are thousands
    // of blocks.
    std::mutex mu;
    std::condition_variable changed;     // the caller's
    std::condition_variable slotFreed;   // the reading threads'
    bool laid = false, located = false, ended = false;
    bool stop = false;               // the caller wants no more reads
    std::size_t running = 0;         // reading threads still at work
    std::size_t idle = 0;            // reading threads waiting for a slot
    std::uint64_t taken = 0;         // blocks handed to a reading thread
    std::uint64_t consumed = 0;      // the block the caller asked for last
    std::uint64_t parsed = 0;        // every block before this one is parsed
    std::uint64_t wanted = 0;        // the caller waits until parsed reaches it
    std::uint64_t failed = UINT64_MAX;  // the first block that could not be read
    Error error;                     // why reading ended early

    void publish(bool Reader::*flag) {
        std::lock_guard<std::mutex> lock(mu);
        this->*flag = true;
        changed.notify_all();
    }

    // Opening, layout and the table's place, each published as it is known.
    Error prepare() {
        auto opened = calls.make(0, open);
        if (!opened.ok()) return opened.error();
        {
            std::lock_guard<std::mutex> lock(mu);
            volume = std::move(*opened);
        }
        // A caller that stopped waiting gets no further call on the volume.
        if (calls.over.load()) return {};
        timed.push_back(std::make_unique<TimedVolume>(*volume, calls, 0));
        auto reading = readingOf(*timed[0]);
        if (!reading.ok()) return reading.error();
        r = *reading;
        publish(&Reader::laid);
        if (layoutOnly || calls.over.load()) return {};
        tables.push_back(std::make_unique<TableReader>(*timed[0], r));
        std::uint64_t tableBytes = 0;
        if (Error e = locateTable(*timed[0], r, *tables[0], tableBytes)) return e;
        records = tableBytes / r.l.bytesPerRecord;
        perBlock = std::max<std::size_t>(kMftBlockBytes, r.l.bytesPerCluster) / r.l.bytesPerRecord;
        for (std::size_t w = 1; w < workers; ++w) {
            timed.push_back(std::make_unique<TimedVolume>(*volume, calls, w));
            tables.push_back(std::make_unique<TableReader>(*tables[0], *timed[w]));
        }
        // While the caller waits for a batch of blocks, the threads go on
        // with the next. A slot holds only what was parsed: a few KiB.
        slots.resize(32 * workers);
        for (std::size_t w = 0; w < workers; ++w) buffers.push_back(r.buffer(perBlock * r.l.bytesPerRecord));
        publish(&Reader::located);
        return {};
    }

    std::uint64_t blocks() const { return (records + perBlock - 1) / perBlock; }

    Block block(std::uint64_t i) {
        Block b;
        b.first = i * perBlock;
        b.count = std::min<std::uint64_t>(perBlock, records - b.first);
        // Whole clusters: the table's allocation covers them even past its
        // last record.
        const auto bytes = static_cast<std::size_t>(b.count * r.l.bytesPerRecord);
        b.bytes = (bytes + r.l.bytesPerCluster - 1) / r.l.bytesPerCluster * r.l.bytesPerCluster;
        b.part = &slots[i % slots.size()].part;
        return b;
    }

    // Reads block i into the thread's buffer and parses it into its slot.
    Error load(std::size_t worker, std::uint64_t i, MftRecord& rec) {
        const Block b = block(i);
        const std::span<std::uint8_t> bytes = buffers[worker].span().first(b.bytes);
        if (Error e = tables[worker]->read(b.first * r.l.bytesPerRecord, bytes)) return e;
        b.part->parseBlock(bytes, b.first, b.count, r.l, rec);
        return {};
    }

    // Takes the next block in table order, once the caller has given back
    // the slot it goes into; after the deadline no block but the first,
    // which holds the root.
    std::optional<std::uint64_t> take() {
        std::unique_lock<std::mutex> lock(mu);
        // Block i takes the slot of block i - slots, which is free once the
        // caller has asked for a later one.
        ++idle;
        slotFreed.wait(lock, [&] { return stop || taken >= blocks() || taken < consumed + slots.size(); });
        --idle;
        if (stop || taken >= blocks() || (taken > 0 && ctx.done())) return std::nullopt;
        return taken++;
    }

    // One reading thread's work after the table is located. A block that
    // cannot be read ends the reading: the caller gets the blocks before it.
    void work(std::size_t worker) {
        std::optional<std::uint64_t> i;
        Error e;
        try {
            MftRecord rec;
            while ((i = take())) {
                if ((e = load(worker, *i, rec))) break;
                std::lock_guard<std::mutex> lock(mu);
                slots[*i % slots.size()].block = *i;
                while (parsed < taken && slots[parsed % slots.size()].block == parsed) ++parsed;
                if (parsed >= wanted) changed.notify_all();
            }
        } catch (const std::exception& x) {
            e = Error(std::string("leitura da MFT interrompida: ") + x.what());
        }
        std::lock_guard<std::mutex> lock(mu);
        if (e) {
            const std::uint64_t at = i ? *i : taken;
            if (at < failed) {
                failed = at;
                error = e;
            }
            stop = true;
            slotFreed.notify_all();
        }
        if (--running == 0) ended = true;
        changed.notify_all();
    }

    // The first thread's whole work: it prepares, starts the others and
    // reads with them. Nothing may escape a thread nobody joins: running
    // out of memory ends the reading like any other failure.
    void run() {
        Error e;
        try {
            e = prepare();
        } catch (const std::exception& x) {
            e = Error(std::string("leitura da MFT interrompida: ") + x.what());
        }
        {
            std::lock_guard<std::mutex> lock(mu);
            if (e || !located) {
                error = e;
                ended = true;
                changed.notify_all();
                return;
            }
            running = 1;
        }
        for (std::size_t w = 1; w < tables.size(); ++w) {
            {
                std::lock_guard<std::mutex> lock(mu);
                ++running;
            }
            try {
                startDetached([self = shared_from_this(), w] { self->work(w); });
            } catch (const std::system_error&) {
                // Fewer threads read: slower, not wrong.
                std::lock_guard<std::mutex> lock(mu);
                --running;
                break;
            }
        }
        work(0);
    }
};

// The caller's side: waits for what the reading threads publish, within the
// bounds, and leaves them behind when a call on the volume does not come
// back. Without a second thread (the system refused one) the caller makes
// every call itself, unbounded, rather than not at all.
class TableStream {
public:
    TableStream(const Context& ctx, Opener open, bool layoutOnly, const MftReading& how)
        : s_(std::make_shared<Reader>(ctx, std::move(open), layoutOnly, how.threads)), wait_(how.wait) {
        try {
            startDetached([s = s_] { s->run(); });
        } catch (const std::system_error&) {
            inline_ = true;
        }
    }

    // The threads, if still reading, stop after the call they are in.
    ~TableStream() {
        s_->calls.over.store(true);
        {
            std::lock_guard<std::mutex> lock(s_->mu);
            s_->stop = true;
        }
        s_->slotFreed.notify_all();
    }

    // The layout, once the boot sector is read.
    Result<const Reading*> layout() {
        if (Error e = await(&Reader::laid)) return e;
        return &s_->r;
    }

    // The number of records in the table, once its place is known.
    Result<std::uint64_t> locate() {
        if (Error e = await(&Reader::located)) return e;
        return s_->records;
    }

    // The next block, parsed; none after the last, nor once the deadline
    // has passed (the first is read regardless: it holds the root). Asking
    // hands the block given before back to the readers.
    Result<std::optional<Block>> next() {
        const std::uint64_t i = taken_++;
        if (inline_) {
            if (i >= s_->blocks() || (i > 0 && s_->ctx.done())) return std::optional<Block>();
            if (Error e = s_->load(0, i, rec_)) return e;
            return std::optional<Block>(s_->block(i));
        }
        std::unique_lock<std::mutex> lock(s_->mu);
        s_->consumed = i;
        if (s_->idle) s_->slotFreed.notify_all();
        Slot& slot = s_->slots[i % s_->slots.size()];
        // Once the caller has caught up, it waits for a batch of blocks: the
        // threads go on parsing meanwhile, and are not stopped at every block
        // to wake the caller.
        if (s_->parsed <= i) s_->wanted = std::min(i + s_->slots.size() / 2, s_->blocks());
        Wait w = waitFor(lock, [&] {
            if (s_->failed <= i || s_->ended) return true;
            if (s_->parsed <= i) return false;
            return s_->parsed >= s_->wanted || s_->failed < s_->wanted || s_->stop;
        });
        // A block already parsed is taken even when the wait for the whole
        // batch gave up: the next call meets the same wait without it.
        if (w == Wait::Ready || slot.block == i) {
            if (slot.block == i) return std::optional<Block>(s_->block(i));
            if (s_->failed <= i) return s_->error;
            return std::optional<Block>();
        }
        lock.unlock();
        Error e = leave(w);
        // As at any deadline, the blocks before stand.
        if (w == Wait::Stuck && i > 0) return std::optional<Block>();
        return e;
    }

    // A call on the volume did not come back after the deadline.
    bool stuck() const { return stuck_; }

private:
    enum class Wait { Ready, Stalled, Stuck };

    Error await(bool Reader::*flag) {
        if (inline_) {
            if (!prepared_) {
                prepared_ = true;
                s_->error = s_->prepare();
            }
            if ((*s_).*flag) return {};
            return s_->error ? s_->error : Error("leitura da MFT interrompida");
        }
        std::unique_lock<std::mutex> lock(s_->mu);
        Wait w = waitFor(lock, [&] { return (*s_).*flag || s_->ended; });
        if (w != Wait::Ready) {
            lock.unlock();
            return leave(w);
        }
        if ((*s_).*flag) return {};
        return s_->error ? s_->error : Error("leitura da MFT interrompida");
    }

    // Until ready, or until the volume is taken as stuck: a call on it has
    // not come back within the stall bound, or the deadline has passed and
    // then the wind-down too. The deadline is looked at every so often, as
    // the walk does: nothing signals it.
    template <class Ready>
    Wait waitFor(std::unique_lock<std::mutex>& lock, Ready ready) {
        for (;;) {
            if (ready()) return Wait::Ready;
            const Clock::time_point now = Clock::now();
            if (!windDownEnd_ && s_->ctx.done()) windDownEnd_ = now + wait_.windDown;
            Clock::time_point until = now + std::chrono::milliseconds(100);
            if (windDownEnd_) {
                if (now >= *windDownEnd_) return Wait::Stuck;
                until = std::min(until, *windDownEnd_);
            } else if (Clock::rep since = s_->calls.oldest(); since != 0) {
                const Clock::time_point limit = Clock::time_point(Clock::duration(since)) + wait_.stall;
                if (now >= limit) return Wait::Stalled;
                until = std::min(until, limit);
            }
            s_->changed.wait_until(lock, until);
        }
    }

    // Stops waiting for the threads: they make no call after the one they
    // are in, which is asked to give up where the system can.
    Error leave(Wait w) {
        std::shared_ptr<VolumeBytes> volume;
        s_->calls.over.store(true);
        {
            std::lock_guard<std::mutex> lock(s_->mu);
            s_->stop = true;
            volume = s_->volume;
        }
        s_->slotFreed.notify_all();
        if (volume) volume->cancel();
        if (w == Wait::Stuck) {
            stuck_ = true;
            return Error("o volume não respondeu depois do tempo limite");
        }
        return Error("o volume não respondeu em " + secondsText(wait_.stall));
    }

    std::shared_ptr<Reader> s_;
    const VolumeWait wait_;
    bool inline_ = false, prepared_ = false;
    bool stuck_ = false;
    std::uint64_t taken_ = 0;
    MftRecord rec_;  // for parsing without a thread
    std::optional<Clock::time_point> windDownEnd_;
};

Opener openerOf(RawVolumes& raw, const std::string& device) {
    return [&raw, device]() -> Result<std::shared_ptr<VolumeBytes>> {
        auto v = raw.open(device);
        if (!v.ok()) return v.error();
        return std::shared_ptr<VolumeBytes>(std::move(*v));
    };
}

Error readTable(const Context& ctx, Opener open, Node& root, Progress& progress, MftCounts& counts,
                const MftReading& how) {
    counts = {};
    TableStream stream(ctx, std::move(open), false, how);
    auto located = stream.locate();
    if (!located.ok()) {
        counts.stuck = stream.stuck();
        return located.error();
    }
    const std::uint64_t records = *located;
    MftTable table;
    std::uint64_t done = 0;
    for (;;) {
        auto next = stream.next();
        if (!next.ok()) {
            counts.stuck = stream.stuck();
            return next.error();
        }
        if (!*next) break;
        const Block& b = **next;
        table.append(*b.part);
        done = b.first + b.count;
        // A first impression for the live line; the tree's figures replace
        // it at the end.
        progress.Dirs.fetch_add(b.part->folders(), std::memory_order_relaxed);
        progress.Files.fetch_add(b.part->files(), std::memory_order_relaxed);
        progress.Bytes.fetch_add(b.part->bytes(), std::memory_order_relaxed);
    }
    if (Error e = buildMftTree(table, done, records, root, counts)) return e;
    finish(root);
    counts.stuck = stream.stuck();
    return {};
}

}  // namespace

Error readMft(const Context& ctx, std::shared_ptr<VolumeBytes> volume, Node& root, Progress& progress,
              MftCounts& counts, const MftReading& how) {
    Opener open = [volume]() -> Result<std::shared_ptr<VolumeBytes>> { return volume; };
    return readTable(ctx, std::move(open), root, progress, counts, how);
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

TableRead readRootMft(const Context& ctx, const Root& r, RawVolumes& raw, Node& root, Progress& progress,
                      MftCounts& counts, const MftReading& how) {
    // Only a whole volume has a table of its own: a root inside a volume
    // (a folder mount) is walked.
    if (!raw.unavailable().empty() || !wholeNtfsVolume(r)) return TableRead::Walk;
    // Nothing else writes the counters while the table is read, so what the
    // read added can be replaced exactly.
    const std::uint64_t files = progress.Files.load(), dirs = progress.Dirs.load(), bytes = progress.Bytes.load();
    progress.FromTable.store(true);
    Error e = readTable(ctx, openerOf(raw, r.Device), root, progress, counts, how);
    if (e) {
        // The walk that follows counts this root from the start; a volume
        // stuck before anything was read leaves nothing to show.
        root = Node(root.name);
        counts = MftCounts{.stuck = counts.stuck};
    }
    progress.Files.store(files + counts.files);
    progress.Dirs.store(dirs + counts.folders);
    progress.Bytes.store(bytes + root.total);
    progress.FromTable.store(false);
    if (counts.stuck) return TableRead::Stuck;
    return e ? TableRead::Walk : TableRead::Done;
}

bool tableReadable(const Root& r, RawVolumes& raw, std::chrono::steady_clock::duration bound) {
    if (!raw.unavailable().empty() || !wholeNtfsVolume(r)) return false;
    TableStream stream(Context::background(), openerOf(raw, r.Device), true, MftReading{.wait = {bound, {}}});
    return stream.layout().ok();
}

}  // namespace qv
