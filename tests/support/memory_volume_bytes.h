#pragma once
// A volume's bytes held in memory, for readers of a file system's own tables.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/volume_bytes.h"

namespace qv {

// With a sector size it behaves as a real disk may: it reports that size and
// refuses reads that are not whole sectors, or whose buffer does not start
// on a sector (4,096 bytes at least); it counts the reads it served.
class MemoryVolumeBytes : public VolumeBytes {
public:
    explicit MemoryVolumeBytes(std::vector<std::uint8_t> bytes, std::uint32_t sector = 0,
                               std::optional<NtfsGeometry> geometry = std::nullopt)
        : bytes_(std::move(bytes)), sector_(sector), geometry_(geometry) {}
    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override;
    std::uint32_t sectorSize() const override { return sector_ ? sector_ : 1; }
    std::optional<NtfsGeometry> geometry() const override { return geometry_; }

    std::size_t reads = 0;

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t sector_;
    std::optional<NtfsGeometry> geometry_;
};

}  // namespace qv
