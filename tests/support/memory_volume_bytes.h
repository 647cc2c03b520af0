#pragma once
// A volume's bytes held in memory, for readers of a file system's own tables.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

    std::atomic<std::size_t> reads{0};  // several threads read at once

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t sector_;
    std::optional<NtfsGeometry> geometry_;
};

// A disk that stops answering: a read that reaches byte `from` waits until
// the test releases it, or, where cancel() is honoured, until cancel() makes
// it fail, as a read of a dying disk may or may not give way. The volume
// belongs to whoever reads it; the test keeps only the shared Stall.
class StallingVolumeBytes : public MemoryVolumeBytes {
public:
    struct Stall {
        bool honoursCancel = false;
        // Run in the first read that stalls, before it waits: it can end the
        // reader's context from inside, so that no clock decides the order.
        std::function<void()> onStall;

        std::mutex mu;
        std::condition_variable cv;
        bool released = false, cancelled = false, freed = false;
        int stalled = 0;  // reads that reached `from`

        void release();
        // Whether the volume is freed, waiting for it a while: the reader's
        // thread frees it once its read is released. Bounded only so that a
        // fault fails the test instead of hanging it.
        bool freedSoon();
    };

    StallingVolumeBytes(std::vector<std::uint8_t> bytes, std::uint64_t from, std::shared_ptr<Stall> stall,
                        std::uint32_t sector = 512)
        : MemoryVolumeBytes(std::move(bytes), sector), from_(from), stall_(std::move(stall)) {}
    ~StallingVolumeBytes() override;
    Error read(std::uint64_t offset, std::span<std::uint8_t> out) override;
    void cancel() override;

private:
    std::uint64_t from_;
    std::shared_ptr<Stall> stall_;
};

}  // namespace qv
