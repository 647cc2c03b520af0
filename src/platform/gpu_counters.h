#pragma once
// Graphics use per process, from the performance counters of the GPU
// engines and of GPU process memory (pdh.dll). A sample is started before
// the process collector's first snapshot and finished after its second, so
// both cover the same seconds.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace qv {

// The figures of one process id.
struct GpuUse {
    double Percent = 0;          // busiest engine during the sample, 0 to 100
    std::uint64_t MemBytes = 0;  // dedicated memory in use, all adapters
    double Seconds = 0;          // running time of the busiest engine
};

using GpuFigures = std::map<std::int32_t, GpuUse>;

struct GpuSampleResult {
    GpuFigures figures;
    std::string source, status, totalStatus;
};

class GpuSampler {
public:
    virtual ~GpuSampler() = default;
    virtual GpuSampleResult finish(const Context& ctx) = 0;
};

class GpuUsageSource {
public:
    virtual ~GpuUsageSource() = default;
    // Never fails: a failure is kept in the sample and told by finish.
    // A sample dropped without finish releases what it holds.
    virtual std::unique_ptr<GpuSampler> start(const Context& ctx) = 0;
};

// ---- the performance-counter library ----

inline constexpr std::uint32_t kPdhFmtDouble = 0x200, kPdhFmtLarge = 0x400, kPdhFmtNoCap100 = 0x8000;
inline constexpr std::uint32_t kPdhMoreData = 0x800007D2;
inline constexpr std::uint32_t kPdhValidData = 0, kPdhNewData = 1;

// An item array as PDH wrote it, with the address the buffer had then
// (instance names are pointers into it).
struct PdhArray {
    std::vector<std::uint8_t> bytes;
    std::uint64_t base = 0;
    std::uint32_t count = 0;
};

struct PdhFormattedItem {
    std::string name;
    std::uint32_t status = 0;
    double real = 0;          // PDH_FMT_DOUBLE
    std::int64_t large = 0;   // PDH_FMT_LARGE (the same 8 bytes)
};

struct PdhRawItem {
    std::string name;
    std::uint32_t status = 0;
    std::int64_t first = 0;
};

// Decode PDH_FMT_COUNTERVALUE_ITEM_W (24 bytes) and PDH_RAW_COUNTER_ITEM_W
// (48 bytes) items. Items that do not fit in the buffer are left out; a name
// pointer outside the buffer or without its terminating zero gives an empty
// name.
std::vector<PdhFormattedItem> formattedItems(const PdhArray& a);
std::vector<PdhRawItem> rawItems(const PdhArray& a);

// "pid_4312_luid_..." -> 4312; false for names without a process id.
bool gpuPID(std::string_view name, std::int32_t& pid);

// One open PDH query; closed when destroyed.
class PdhQuery {
public:
    virtual ~PdhQuery() = default;
    // Adds a counter by its English path; the handle is an index for the
    // array calls below.
    virtual Result<std::size_t> add(std::string_view englishPath) = 0;
    virtual Error collect() = 0;
    virtual Result<PdhArray> formatted(std::size_t counter, std::uint32_t format) = 0;
    virtual Result<PdhArray> raw(std::size_t counter) = 0;
};

class PdhSource {
public:
    virtual ~PdhSource() = default;
    virtual Result<std::unique_ptr<PdhQuery>> open() = 0;
};

// The GPU sample over a PDH source.
class PdhGpuUsage : public GpuUsageSource {
public:
    explicit PdhGpuUsage(PdhSource& pdh) : pdh_(pdh) {}
    std::unique_ptr<GpuSampler> start(const Context& ctx) override;

private:
    PdhSource& pdh_;
};

// For systems without these counters: every sample ends with status.
class NoGpuUsage : public GpuUsageSource {
public:
    explicit NoGpuUsage(std::string status) : status_(std::move(status)) {}
    std::unique_ptr<GpuSampler> start(const Context& ctx) override;

private:
    std::string status_;
};

}  // namespace qv
