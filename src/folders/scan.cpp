#include "folders/scan.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <system_error>
#include <thread>

#include "base/text.h"
#include "folders/mft_scan.h"
#include "folders/tree.h"

namespace qv {

void Progress::setCurrent(std::string path) {
    std::lock_guard<std::mutex> lock(mu_);
    current_ = std::move(path);
}

std::string Progress::current() const {
    std::lock_guard<std::mutex> lock(mu_);
    return current_;
}

int walkerSlots(const std::string& media, int logicalProcessors) {
    if (media == "HD") return 2;
    return std::clamp(2 * logicalProcessors, 2, 16);
}

namespace {

// A folder handed to another walker: its node, the open folder and its path.
struct Job {
    Node* n;
    std::unique_ptr<ScanFolder> dir;
    std::size_t depth;  // 0 for the root
    std::string path;   // kept only as deep as another root could lie
};

// Up to `slots` walker threads for one root. Handing a job over never waits:
// with every walker busy the caller walks the folder itself. Threads start
// when first needed and serve job after job, so a tree of small folders does
// not pay a thread start per handed-over folder.
class WalkerPool {
public:
    template <class Run>
    WalkerPool(int slots, Run run) : free_(slots), slots_(slots), run_(std::move(run)) {}

    ~WalkerPool() { stop(); }

    // Each walker keeps owner alive while it runs, so that a walker left
    // behind inside a listing call still has the pool and everything beside it.
    void keepAlive(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

    // Takes a slot without waiting; false when every walker is busy.
    bool tryTakeSlot() {
        int f = free_.load();
        do {
            if (f <= 0) return false;
        } while (!free_.compare_exchange_weak(f, f - 1));
        return true;
    }

    // Hands a job to a walker, after tryTakeSlot. False (and the job left
    // untouched) when no walker can be had, so the caller walks it itself.
    bool handOver(Job& job) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stop_) {
                free_.fetch_add(1);
                return false;
            }
            if (threads_.size() < static_cast<std::size_t>(slots_) && threads_.size() <= outstanding_) {
                try {
                    threads_.emplace_back([this, keep = owner_.lock()] { serve(); });
                } catch (const std::system_error&) {
                    // The system refused another thread. The walkers there are
                    // will take the job; without any, the caller walks it.
                    if (threads_.empty()) {
                        free_.fetch_add(1);
                        return false;
                    }
                }
            }
            jobs_.push_back(std::move(job));
            ++outstanding_;
        }
        work_.notify_one();
        return true;
    }

    // Until every job handed over, and every job those handed over, has
    // ended, or until `until` has passed; false in that case.
    bool waitUntil(std::chrono::steady_clock::time_point until) {
        std::unique_lock<std::mutex> lock(mu_);
        return idle_.wait_until(lock, until, [this] { return outstanding_ == 0; });
    }

    // Ends the idle walkers and waits for them.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

    // Lets the walkers go without waiting for them: idle ones end at once,
    // busy ones when their job returns.
    void abandon() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
            for (std::thread& t : threads_) t.detach();
        }
        work_.notify_all();
    }

private:
    void serve() {
        for (;;) {
            std::unique_lock<std::mutex> lock(mu_);
            work_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            run_(job);
            job.dir.reset();
            free_.fetch_add(1);
            lock.lock();
            if (--outstanding_ == 0) idle_.notify_all();
        }
    }

    std::atomic<int> free_;
    int slots_;
    std::function<void(Job&)> run_;
    std::weak_ptr<void> owner_;
    std::mutex mu_;
    std::condition_variable work_, idle_;
    std::deque<Job> jobs_;
    std::size_t outstanding_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// One root's walk. Scan owns it jointly with the walker threads: when a
// listing call does not come back by the deadline, Scan leaves the walk
// behind and reads what was gathered, and the walker that is stuck finds
// everything it touches still there when it returns, but writes nothing more.
class Scanner : public std::enable_shared_from_this<Scanner> {
public:
    Scanner(const Context& ctx, const std::string& root, std::vector<std::string> skip, int slots, Progress& prog,
            ScanLister& lister)
        : ctx_(ctx), skip_(std::move(skip)), skipDepth_(depthOfOtherRoots(root, skip_, lister.separator())),
          prog_(prog), sep_(lister.separator()), pool_(slots, [this](Job& job) { walk(std::move(job)); }),
          root_(root) {}

    Node& root() { return root_; }

    // Walks the root on a walker thread and waits for the whole walk, or,
    // when ctx is done and the walk has not ended `grace` later, abandons
    // it. True when the walk was abandoned.
    bool run(std::unique_ptr<ScanFolder> dir, const std::string& path, std::chrono::steady_clock::duration grace) {
        using Clock = std::chrono::steady_clock;
        pool_.keepAlive(weak_from_this());
        Job job{&root_, std::move(dir), 0, path};
        if (!(pool_.tryTakeSlot() && pool_.handOver(job))) walk(std::move(job));
        std::optional<Clock::time_point> windDownEnd;
        for (;;) {
            if (pool_.waitUntil(Clock::now() + std::chrono::milliseconds(100))) {
                pool_.stop();
                return false;
            }
            if (!windDownEnd && ctx_.done()) windDownEnd = Clock::now() + grace;
            if (windDownEnd && Clock::now() >= *windDownEnd) break;
        }
        // Nothing is written into the tree or the counters once this is set,
        // so the tree can be read while a walker is still inside the system.
        std::unique_lock<std::shared_mutex> lock(gate_);
        abandoned_ = true;
        pool_.abandon();
        return true;
    }

    // Reads a folder and its subtree: depth first on an explicit stack, so
    // that no depth of folders can exhaust the thread's stack; each subfolder,
    // when its turn comes, goes to a free walker if there is one.
    void walk(Job job) {
        std::vector<Frame> stack;
        std::vector<ScanEntry> entries;
        read(job, stack, entries);
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == f.n->children.size() || ctx_.done()) {
                stack.pop_back();
                continue;
            }
            Node& child = f.n->children[f.next++];
            Job next{&child, f.dir->child(child.name), f.depth + 1, {}};
            if (next.depth <= skipDepth_) next.path = joined(f.path, child.name);
            // Once the last subfolder is open the parent's handle is no longer
            // needed: a deep chain keeps one handle per walker, not per level.
            if (f.next == f.n->children.size()) stack.pop_back();
            if (pool_.tryTakeSlot() && pool_.handOver(next)) continue;
            read(next, stack, entries);
        }
    }

    std::atomic<std::uint64_t> unreadable{0}, dirs{0}, files{0};

private:
    struct Frame {
        Node* n;
        std::unique_ptr<ScanFolder> dir;
        std::size_t depth;
        std::string path;
        std::size_t next = 0;
    };

    std::string joined(const std::string& path, const std::string& name) const {
        std::string full = path;
        if (!full.empty() && full.back() != sep_) full += sep_;
        return full += name;
    }

    // Lists one folder into its node; a folder with subfolders goes on the
    // stack to have them walked.
    void read(Job& job, std::vector<Frame>& stack, std::vector<ScanEntry>& entries) {
        if (ctx_.done()) return;
        Node& n = *job.n;
        entries.clear();
        Error err = job.dir->list(ctx_, entries);
        std::shared_lock<std::shared_mutex> gate(gate_);
        if (abandoned_) return;
        if (err && entries.empty()) {
            unreadable.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        dirs.fetch_add(1, std::memory_order_relaxed);
        prog_.Dirs.fetch_add(1, std::memory_order_relaxed);
        std::uint64_t sum = 0, count = 0;
        std::size_t folders = 0;
        for (const ScanEntry& e : entries) {
            EntryKind kind = entryKind(e);
            if (kind == EntryKind::Folder) {
                ++folders;
            } else if (kind == EntryKind::File) {
                auto [bytes, counted] = fileSize(e);
                if (counted) {
                    sum += bytes;
                    ++count;
                }
            }
        }
        n.children.reserve(folders);
        bool mayHoldRoots = job.depth < skipDepth_;
        for (ScanEntry& e : entries) {
            if (entryKind(e) != EntryKind::Folder) continue;
            if (mayHoldRoots && std::find(skip_.begin(), skip_.end(), joined(job.path, e.name)) != skip_.end()) continue;
            n.children.emplace_back(std::move(e.name));
        }
        std::sort(n.children.begin(), n.children.end(), [](const Node& a, const Node& b) { return a.name < b.name; });
        n.own += sum;
        n.files += count;
        files.fetch_add(count, std::memory_order_relaxed);
        prog_.Files.fetch_add(count, std::memory_order_relaxed);
        prog_.Bytes.fetch_add(sum, std::memory_order_relaxed);
        if (!n.children.empty()) stack.push_back(Frame{&n, std::move(job.dir), job.depth, std::move(job.path)});
    }

    // How deep below the root another root's path can be: the skip check,
    // and the paths it needs, end there.
    static std::size_t depthOfOtherRoots(const std::string& root, const std::vector<std::string>& skip, char sep) {
        std::size_t deepest = 0;
        for (const std::string& other : skip) {
            if (other.size() <= root.size() || other.compare(0, root.size(), root) != 0) continue;
            std::size_t depth = static_cast<std::size_t>(std::count(other.begin() + static_cast<std::ptrdiff_t>(root.size()), other.end(), sep));
            if (root.back() == sep || other[root.size()] != sep) ++depth;
            deepest = std::max(deepest, depth);
        }
        return deepest;
    }

    const Context ctx_;
    std::vector<std::string> skip_;
    std::size_t skipDepth_;
    // Owned by the caller of Scan: touched only through the gate.
    Progress& prog_;
    char sep_;
    std::shared_mutex gate_;
    bool abandoned_ = false;  // under gate_
    WalkerPool pool_;
    Node root_;
};

}  // namespace

void Scan(const Context& ctx, const std::vector<Root>& roots, Progress* progress, FoldersSection& section,
          ScanLister& lister, int logicalProcessors, RawVolumes* raw) {
    auto start = std::chrono::steady_clock::now();
    Progress own;
    Progress& prog = progress ? *progress : own;
    FoldersSection result;
    result.Roots = List<FolderRoot>::emptyList();
    result.Hints = List<FolderHint>::emptyList();
    // A walk left behind by a stuck listing still writes into its scanner, so
    // every scanner is shared with its walkers; a table read ends here.
    std::vector<std::shared_ptr<Scanner>> walks;
    std::vector<std::unique_ptr<Node>> tables;
    RootNodes byPath;
    // Roots left behind in a call that did not come back: in a folder's
    // listing, or in their table's read with part of it read, or none.
    std::vector<std::string> stuck, stuckTables, lostTables;
    for (const Root& root : roots) {
        if (ctx.done()) break;
        prog.setCurrent(root.Path);
        std::vector<std::string> skip;
        for (const Root& other : roots)
            if (&other != &root) skip.push_back(other.Path);
        FolderRoot fr;
        Node* n = nullptr;
        auto table = std::make_unique<Node>(root.Path);
        MftCounts counts;
        TableRead read = raw ? readRootMft(ctx, root, *raw, *table, prog, counts) : TableRead::Walk;
        if (read != TableRead::Walk) {
            n = tables.emplace_back(std::move(table)).get();
            fr.Files = counts.files;
            fr.Dirs = counts.folders;
            if (read == TableRead::Stuck) (counts.folders ? stuckTables : lostTables).push_back(root.Path);
        } else {
            auto walk = std::make_shared<Scanner>(ctx, root.Path, std::move(skip),
                                                  walkerSlots(root.Media, logicalProcessors), prog, lister);
            walks.push_back(walk);
            if (walk->run(lister.open(root.Path), root.Path, kWindDown)) stuck.push_back(root.Path);
            n = &walk->root();
            finish(*n);
            fr.Files = walk->files.load();
            fr.Dirs = walk->dirs.load();
            fr.Unreadable = walk->unreadable.load();
        }
        fr.Path = root.Path;
        fr.Device = root.Device;
        fr.Fstype = root.Fstype;
        fr.Media = root.Media;
        fr.UsedBytes = root.UsedBytes;
        fr.TotalBytes = root.TotalBytes;
        fr.ScannedBytes = n->total;
        fr.Tree = prune(*n, n->total, 0);
        result.Roots.push_back(std::move(fr));
        byPath.emplace_back(root.Path, n);
    }
    unscanned(result.Roots);
    result.Hints = List<FolderHint>(findHints(byPath, lister));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    result.DurationSeconds = static_cast<double>(ms) / 1000;
    if (ctx.done()) {
        result.Partial = true;
        result.PartialReason = kPartialReason;
    }
    std::vector<std::string> left;
    if (!stuck.empty()) left.push_back("uma pasta em " + joinSentence(stuck));
    if (!stuckTables.empty()) left.push_back("parte da tabela de arquivos (MFT) de " + joinSentence(stuckTables));
    if (!lostTables.empty()) left.push_back("a tabela de arquivos (MFT) de " + joinSentence(lostTables));
    if (!left.empty()) result.Note = "não respondeu a tempo e ficou de fora da contagem: " + joinSentence(left);
    section = std::move(result);
}

}  // namespace qv
