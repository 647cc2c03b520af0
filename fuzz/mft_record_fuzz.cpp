// Any bytes given as an NTFS file record parse without a fault, and what
// parses stays inside the record: names are valid UTF-8, runs lie on the
// volume. Inputs of several records are also read as a whole small volume.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/text.h"
#include "folders/mft.h"
#include "folders/mft_scan.h"
#include "support/memory_volume_bytes.h"

namespace {

constexpr std::uint64_t kClusters = 1 << 20;

void checkRecord(std::vector<std::uint8_t> bytes) {
    // Random bytes seldom carry the signature and a matching fixup array:
    // give them both, the strides' ends already holding the sequence number.
    if (bytes.size() < 1024) bytes.resize(1024);
    bytes.resize(bytes.size() / 512 * 512);
    std::memcpy(bytes.data(), "FILE", 4);
    std::uint16_t offset = 0x30, count = static_cast<std::uint16_t>(bytes.size() / 512 + 1);
    std::memcpy(bytes.data() + 4, &offset, 2);
    std::memcpy(bytes.data() + 6, &count, 2);
    for (std::size_t i = 1; i < count; ++i) {
        bytes[i * 512 - 2] = bytes[offset];
        bytes[i * 512 - 1] = bytes[offset + 1];
    }
    qv::MftRecord r;
    if (qv::parseRecord(bytes, kClusters, r, true)) return;
    for (const qv::MftName& n : r.names)
        if (qv::validUTF8(n.name) != n.name) __builtin_trap();
    for (const qv::DataRun& run : r.dataRuns)
        if (run.cluster && (*run.cluster >= kClusters || kClusters - *run.cluster < run.length)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    qv::MftRecord r;
    std::vector<std::uint8_t> raw = bytes;
    (void)qv::parseRecord(raw, kClusters, r, true);
    (void)qv::decodeRuns(bytes, kClusters);
    (void)qv::parseBootSector(bytes);
    checkRecord(bytes);
    if (size >= 8192 && size <= (1 << 20)) {
        auto volume = std::make_shared<qv::MemoryVolumeBytes>(bytes);
        qv::Node root("\\");
        qv::Progress progress;
        qv::MftCounts counts;
        if (!qv::readMft(qv::Context::background(), volume, root, progress, counts) && root.totalFiles != counts.files)
            __builtin_trap();
    }
    return 0;
}
