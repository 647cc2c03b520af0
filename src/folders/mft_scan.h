#pragma once
// The folder tree of an NTFS volume read from its master file table in one
// sequential pass, instead of one listing per folder. It gives the same tree
// the walk gives, under the same rules, so everything made of the tree
// afterwards cannot tell the two apart.
#include <cstdint>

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
};

// Fills root (whose name is kept) with the volume's folders, sizes and
// counts. An error when the volume cannot be read as NTFS; the tree is then
// left empty and the caller walks instead. When ctx ends first, the tree
// holds what was read so far.
Error readMft(const Context& ctx, VolumeBytes& volume, Node& root, Progress& progress, MftCounts& counts);

// Only reads the table's bytes, as readMft does, without looking at them:
// the floor a benchmark compares the reader with. Gives the bytes read.
Result<std::uint64_t> readMftBytesOnly(VolumeBytes& volume);

// Reads a root through its volume's table where this process can; false
// (and root left empty) when the root has to be walked instead.
bool readRootMft(const Context& ctx, const Root& r, RawVolumes& raw, Node& root, Progress& progress, MftCounts& counts);

// Bytes read per block: large enough to stream from a disk, small enough
// that a block is parsed while the copy is still in the processor's cache
// (on a million files, 512 KiB cost a quarter less processor time than 4 MiB),
// and the deadline is seen often.
inline constexpr std::size_t kMftBlockBytes = 512u << 10;

}  // namespace qv
