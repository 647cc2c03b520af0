/*
 * Measures graphics use per process by collecting PDH counters twice: once when the sample is
 * constructed and once in finish. The arrays PDH returns are decoded from raw bytes into items,
 * and the process id is parsed from each instance name, so figures from several engines or
 * adapters meet in one map entry. Utilization and running time are required, while memory is
 * optional. A failure during construction is stored and only reported by finish, as a status text.
 * Where the counters don't exist, a fixed status takes the place of the measurement.
 */
#include "platform/gpu_counters.h"

#include <cstring>

#include "base/text.h"
#include "base/utf16.h"

namespace qv {

namespace {

constexpr std::string_view kUtilPath = "\\GPU Engine(*)\\Utilization Percentage";
constexpr std::string_view kRunPath = "\\GPU Engine(*)\\Running Time";
constexpr std::string_view kMemPath = "\\GPU Process Memory(*)\\Dedicated Usage";
// Strides of the 64-bit layouts: in both, the name pointer is at offset 0 and the status at 8.
constexpr size_t kFormattedItem = 24, kRawItem = 48;

// Copies bytes because the offset need not be aligned for T. There is no bounds check: the caller
// must ensure that at + sizeof(T) lies within b.
template <class T>
T load(const std::vector<std::uint8_t>& b, size_t at) {
    T v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// The zero-terminated UTF-16 text at address, empty when it is not wholly
// inside the buffer.
std::string nameAt(const PdhArray& a, std::uint64_t address) {
    // Testing address < base first keeps the unsigned subtraction from wrapping. With base 1000
    // and 480 bytes, address 1240 becomes offset 240.
    if (address < a.base || address - a.base >= a.bytes.size()) return "";
    std::u16string units;
    for (size_t at = address - a.base; at + 1 < a.bytes.size(); at += 2) {
        char16_t c = load<char16_t>(a.bytes, at);
        if (c == 0) return fromUTF16(units);
        units.push_back(c);
    }
    return "";
}

// Trusts count only as far as the buffer reaches: 100 bytes with a count of 5 hold 4 formatted
// items.
size_t fittingItems(const PdhArray& a, size_t itemSize) {
    size_t fit = a.bytes.size() / itemSize;
    return a.count < fit ? a.count : fit;
}

std::string unavailable(const Error& err) {
    return "contadores de vídeo por programa indisponíveis (exigem Windows 10 1709 ou mais novo): " + err.message();
}

class PdhSample : public GpuSampler {
public:
    explicit PdhSample(PdhSource& pdh) {
        auto q = pdh.open();
        if (!q.ok()) {
            err_ = q.error();
            return;
        }
        query_ = std::move(*q);
        auto util = query_->add(kUtilPath);
        if (!util.ok()) {
            err_ = util.error();
            return;
        }
        auto run = query_->add(kRunPath);
        if (!run.ok()) {
            err_ = run.error();
            return;
        }
        util_ = *util;
        run_ = *run;
        if (auto mem = query_->add(kMemPath); mem.ok()) {
            mem_ = *mem;
            hasMem_ = true;
        }
        // Utilization is a rate, which PDH computes from two collections; this is the first, and
        // finish makes the second.
        err_ = query_->collect();
    }

    // Call once per sample: the query is released on both paths, and a second call after a success
    // would have none to use.
    GpuSampleResult finish(const Context&) override {
        GpuSampleResult out;
        if (!err_) err_ = query_->collect();
        if (err_) {
            out.status = out.totalStatus = unavailable(err_);
            query_.reset();
            return out;
        }
        // kPdhFmtNoCap100 lets PDH return values above 100; the cap is applied below, per engine.
        if (auto a = query_->formatted(util_, kPdhFmtDouble | kPdhFmtNoCap100); a.ok()) {
            for (const PdhFormattedItem& item : formattedItems(*a)) {
                std::int32_t pid;
                if (!gpuPID(item.name, pid) || (item.status != kPdhValidData && item.status != kPdhNewData)) continue;
                double v = item.real > 100 ? 100 : item.real;
                // A process has one instance per engine and the busiest wins: engines at 30 and 45
                // give 45, not 75. Indexing the map also creates an entry for a process at 0.
                GpuUse& use = out.figures[pid];
                if (v > use.Percent) use.Percent = v;
            }
        }
        if (auto a = query_->raw(run_); a.ok()) {
            for (const PdhRawItem& item : rawItems(*a)) {
                std::int32_t pid;
                if (!gpuPID(item.name, pid)) continue;
                // Running time counts 100 ns units: 25,000,000 gives 2.5 seconds. The value is
                // taken as accumulated so far, not as the difference between the two collections.
                double s = static_cast<double>(item.first) / 1e7;
                GpuUse& use = out.figures[pid];
                if (s > use.Seconds) use.Seconds = s;
            }
        }
        if (hasMem_) {
            if (auto a = query_->formatted(mem_, kPdhFmtLarge); a.ok()) {
                for (const PdhFormattedItem& item : formattedItems(*a)) {
                    std::int32_t pid;
                    if (!gpuPID(item.name, pid) || item.large <= 0) continue;
                    // Memory is summed, unlike the engine figures, because each instance holds its
                    // own share.
                    out.figures[pid].MemBytes += static_cast<std::uint64_t>(item.large);
                }
            }
        }
        out.source = "contadores de desempenho GPU Engine e GPU Process Memory (PDH)";
        query_.reset();
        return out;
    }

private:
    std::unique_ptr<PdhQuery> query_;
    // Handles returned by add. Zero can be a real handle, so hasMem_ is what tells whether mem_
    // may be used.
    std::size_t util_ = 0, run_ = 0, mem_ = 0;
    bool hasMem_ = false;
    Error err_;
};

class FixedSample : public GpuSampler {
public:
    explicit FixedSample(std::string status) : status_(std::move(status)) {}
    GpuSampleResult finish(const Context&) override {
        GpuSampleResult out;
        out.status = out.totalStatus = status_;
        return out;
    }

private:
    std::string status_;
};

}  // namespace

std::vector<PdhFormattedItem> formattedItems(const PdhArray& a) {
    std::vector<PdhFormattedItem> items(fittingItems(a, kFormattedItem));
    for (size_t i = 0; i < items.size(); ++i) {
        size_t at = i * kFormattedItem;
        items[i].name = nameAt(a, load<std::uint64_t>(a.bytes, at));
        items[i].status = load<std::uint32_t>(a.bytes, at + 8);
        // Both fields read the same eight bytes; only the one matching the format requested from
        // PDH is meaningful.
        items[i].real = load<double>(a.bytes, at + 16);
        items[i].large = load<std::int64_t>(a.bytes, at + 16);
    }
    return items;
}

std::vector<PdhRawItem> rawItems(const PdhArray& a) {
    std::vector<PdhRawItem> items(fittingItems(a, kRawItem));
    for (size_t i = 0; i < items.size(); ++i) {
        size_t at = i * kRawItem;
        items[i].name = nameAt(a, load<std::uint64_t>(a.bytes, at));
        items[i].status = load<std::uint32_t>(a.bytes, at + 8);
        // The timestamp fills offsets 12 to 19, and alignment moves the 64-bit first value to 24.
        items[i].first = load<std::int64_t>(a.bytes, at + 24);
    }
    return items;
}

// Leaves pid untouched when it returns false. An underscore must follow the number, so "pid_4312"
// alone is refused.
bool gpuPID(std::string_view name, std::int32_t& pid) {
    if (!startsWith(name, "pid_")) return false;
    std::string_view rest = name.substr(4);
    size_t end = rest.find('_');
    if (end == std::string_view::npos || end == 0) return false;
    std::string_view digits = rest.substr(0, end);
    bool negative = digits[0] == '-';
    if (negative || digits[0] == '+') digits.remove_prefix(1);
    // Ten digits at most keep the sum far inside 64 bits, so the range test below sees the true
    // value: 4294967295 passes here and is refused there.
    if (digits.empty() || digits.size() > 10) return false;
    std::int64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    pid = static_cast<std::int32_t>(v);
    return true;
}

std::unique_ptr<GpuSampler> PdhGpuUsage::start(const Context&) { return std::make_unique<PdhSample>(pdh_); }

std::unique_ptr<GpuSampler> NoGpuUsage::start(const Context&) { return std::make_unique<FixedSample>(status_); }

}  // namespace qv
