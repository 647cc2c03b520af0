#pragma once
// The folder scan: every root walked by a bounded set of threads under one
// deadline, folder sizes added up, the report's folder section filled.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/context.h"
#include "folders/roots.h"
#include "model/report.h"
#include "platform/scan_listing.h"
#include "platform/volume_bytes.h"

namespace qv {

// Counters of a running scan over all its roots. They only grow and are read
// without a lock; a reader may see a folder's files and bytes a moment apart.
struct Progress {
    std::atomic<std::uint64_t> Files{0}, Dirs{0}, Bytes{0};
    // The root is being read from its file system's table, not walked.
    std::atomic<bool> FromTable{false};

    void setCurrent(std::string path);
    std::string current() const;  // path of the root being walked, empty before the first

private:
    mutable std::mutex mu_;
    std::string current_;
};

// Walks the roots one after another until all are read or ctx is done, then
// writes the whole section at once. Each root gets up to 16 extra walker
// threads (2 on a hard disk), fewer with fewer logical processors. An NTFS
// root whose volume raw can open is read from its table instead.
void Scan(const Context& ctx, const std::vector<Root>& roots, Progress* progress, FoldersSection& section,
          ScanLister& lister, int logicalProcessors, RawVolumes* raw = nullptr);

// Extra walker threads for a root on this medium.
int walkerSlots(const std::string& media, int logicalProcessors);

// How long after the deadline a root's walk or table read may take to wind
// down before it is left behind: a walker finishes the folder it is in, a
// read the block it is reading, which is quick unless the system does not
// answer.
inline constexpr std::chrono::seconds kWindDown{2};

inline constexpr const char* kPartialReason =
    "o tempo limite acabou antes de terminar; os números abaixo cobrem só o que foi lido";

}  // namespace qv
