#pragma once
// The raw bytes of a volume, for readers of a file system's own tables: the
// volume itself on Windows (administrators only), an image file in tests
// and tools.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace qv {

// NTFS geometry as the system that mounted the volume reports it.
struct NtfsGeometry {
    std::uint32_t bytesPerSector = 0, bytesPerCluster = 0, bytesPerRecord = 0;
    std::uint64_t mftStartCluster = 0, totalClusters = 0;
};

// Buffers for reading a volume start on a multiple of this, or of the
// sector size when that is larger: disks with 4,096-byte physical sectors
// may present 512-byte ones and still want whole physical sectors in memory.
inline constexpr std::size_t kVolumeBufferAlignment = 4096;

class VolumeBytes {
public:
    virtual ~VolumeBytes() = default;
    // Fills out from offset; anything short of all of it is an error. A
    // volume may refuse an offset or a length that is not a multiple of its
    // sector size, or a buffer that does not start on one.
    virtual Error read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
    // The sector size the device itself reports; 1 when it reports none (an
    // image file), and the boot sector's is used.
    virtual std::uint32_t sectorSize() const { return 1; }
    // The mounted file system's own view of the layout, when it gives one.
    // The boot sector is the authority and must agree with it.
    virtual std::optional<NtfsGeometry> geometry() const { return std::nullopt; }
};

// An image file of a volume.
Result<std::unique_ptr<VolumeBytes>> openImageBytes(const std::string& path);

// Opens a local root's volume for reading its bytes, where this process may.
class RawVolumes {
public:
    virtual ~RawVolumes() = default;
    // Why no volume can be opened here (not elevated, not Windows); empty
    // when opening may work, which only the volume itself then decides.
    virtual std::string unavailable() const = 0;
    // device: "C:". An error when the volume cannot be read raw.
    virtual Result<std::unique_ptr<VolumeBytes>> open(const std::string& device) = 0;
};

// Never opens anything: systems without raw volume access, and tests of the
// walk.
class NoRawVolumes : public RawVolumes {
public:
    std::string unavailable() const override { return "leitura direta do volume não disponível neste sistema"; }
    Result<std::unique_ptr<VolumeBytes>> open(const std::string&) override { return Error(unavailable()); }
};

// The process's raw volume access on the system it was built for.
RawVolumes& systemRawVolumes();

}  // namespace qv
