#include "support/memory_volume_bytes.h"

#include <algorithm>
#include <chrono>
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
    if (offset > bytes_.size() || bytes_.size() - offset < out.size()) return Error("fim do volume antes do esperado");
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return {};
}

void StallingVolumeBytes::Stall::release() {
    std::lock_guard<std::mutex> lock(mu);
    released = true;
    cv.notify_all();
}

bool StallingVolumeBytes::Stall::freedSoon() {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return freed; });
}

StallingVolumeBytes::~StallingVolumeBytes() {
    std::lock_guard<std::mutex> lock(stall_->mu);
    stall_->freed = true;
    stall_->cv.notify_all();
}

Error StallingVolumeBytes::read(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset + out.size() > from_) {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(stall_->mu);
            first = stall_->stalled++ == 0;
        }
        if (first && stall_->onStall) stall_->onStall();
        std::unique_lock<std::mutex> lock(stall_->mu);
        stall_->cv.wait(lock, [&] { return stall_->released || (stall_->honoursCancel && stall_->cancelled); });
        if (!stall_->released) return Error("leitura cancelada");
    }
    return MemoryVolumeBytes::read(offset, out);
}

void StallingVolumeBytes::cancel() {
    std::lock_guard<std::mutex> lock(stall_->mu);
    stall_->cancelled = true;
    stall_->cv.notify_all();
}

}  // namespace qv
