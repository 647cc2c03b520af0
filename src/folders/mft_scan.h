#pragma once
// The folder tree of an NTFS volume read from its master file table in one
// sequential pass, instead of one listing per folder. It gives the same tree
// the walk gives, under the same rules, so everything made of the tree
// afterwards cannot tell the two apart.
#include <chrono>
#include <cstdint>
#include <memory>

#include "base/context.h"
#include "base/error.h"
#include "folders/scan.h"
#include "folders/tree.h"
#include "platform/volume_bytes.h"

namespace qv {

struct MftCounts {
    std::uint64_t files = 0, folders = 0;
    // Records not trusted: torn, inconsistent, or hanging from such a record.
    std::uint64_t skipped = 0;
    // The volume stopped answering once the deadline had passed: the tree
    // holds what was read before, and the read was left behind.
    bool stuck = false;
};

// How long the reader waits for its volume. Every call on the volume (the
// opening, each read) runs on a reading thread, never the caller's, and the
// reading threads are left behind when a call does not come back in time: a
// dying disk, a USB bridge that hung.
struct VolumeWait {
    // A call that takes this long is taken as stuck, deadline or not: far
    // beyond a disk spinning up or retrying a weak sector, well short of the
    // disk's own driver giving up (a minute on Windows), and once per volume.
    std::chrono::steady_clock::duration stall = std::chrono::seconds(30);
    // Once the deadline has passed, how long the call in progress may still
    // take, as a walk may finish the folder it is in.
    std::chrono::steady_clock::duration windDown = kWindDown;
};

// How a table is read.
struct MftReading {
    VolumeWait wait;
    // Threads that read and parse blocks of the table at once; 0 is one per
    // processor, up to four. More than one read at a time keeps a disk's
    // queue full and every processor parsing.
    std::size_t threads = 0;
};

// Fills root (whose name is kept) with the volume's folders, sizes and
// counts. An error when the volume cannot be read as NTFS, or stalls; the
// tree is then left empty and the caller walks instead. When ctx ends first,
// the tree holds what was read so far. The volume is shared with the
// threads that read it, which outlive the call when the volume stops
// answering.
Error readMft(const Context& ctx, std::shared_ptr<VolumeBytes> volume, Node& root, Progress& progress,
              MftCounts& counts, const MftReading& how = {});

// Only reads the table's bytes, as readMft does, without looking at them:
// the floor a benchmark compares the reader with. Gives the bytes read.
Result<std::uint64_t> readMftBytesOnly(VolumeBytes& volume);

enum class TableRead {
    Done,   // root holds the volume's tree
    Walk,   // the table cannot be read here, or its volume stalled: walk the root
    Stuck,  // the volume stopped answering after the deadline: root holds what
            // was read before (perhaps nothing), and no time is left to walk
};

// Reads a root through its volume's table where this process can; root is
// left empty when the result is Walk.
TableRead readRootMft(const Context& ctx, const Root& r, RawVolumes& raw, Node& root, Progress& progress,
                      MftCounts& counts, const MftReading& how = {});

// Whether a root's table can be read here: its volume opens and its boot
// sector describes NTFS (as the system sees it, when it says), all within
// bound. Cheap: one sector read.
bool tableReadable(const Root& r, RawVolumes& raw, std::chrono::steady_clock::duration bound);

// Bytes read per block: large enough to stream from a disk, small enough
// that a block is parsed while the copy is still in the processor's cache
// (on a million files, 512 KiB took less time than 128 KiB, 256 KiB, 1 MiB
// or 2 MiB), and the deadline is seen often.
inline constexpr std::size_t kMftBlockBytes = 512u << 10;

}  // namespace qv
