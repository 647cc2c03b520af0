/*
 * Copies a requested range out of the vector, or fails without touching the buffer when the range
 * or its alignment is refused.
 */
#include "support/memory_volume_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qv {

Error MemoryVolumeBytes::read(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (sector_) {
        std::size_t align = std::max<std::size_t>(sector_, kVolumeBufferAlignment);
        if (offset % sector_ || out.size() % sector_ || reinterpret_cast<std::uintptr_t>(out.data()) % align)
            return Error("leitura fora do alinhamento dos setores");
    }
    ++reads;
    // Comparing by subtraction avoids an overflow in offset + size. Of 10 bytes, offset 8 leaves
    // 2, so a read of 4 fails.
    if (offset > bytes_.size() || bytes_.size() - offset < out.size()) return Error("fim do volume antes do esperado");
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return {};
}

}  // namespace qv
