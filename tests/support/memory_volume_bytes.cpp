#include "support/memory_volume_bytes.h"

#include <cstring>

namespace qv {

Error MemoryVolumeBytes::read(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > bytes_.size() || bytes_.size() - offset < out.size()) return Error("fim do volume antes do esperado");
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return {};
}

}  // namespace qv
