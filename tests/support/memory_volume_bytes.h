#pragma once
// A volume's bytes held in memory, for readers of a file system's own tables.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/volume_bytes.h"

namespace qv {

class MemoryVolumeBytes : public VolumeBytes {
public:
    explicit MemoryVolumeBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qv
