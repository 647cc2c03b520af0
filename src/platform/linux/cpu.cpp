/*
 * Derives processor details, core counts, per-processor load and boot time from the text of
 * /proc/cpuinfo and /proc/stat. The parsers take text and touch no files; the LinuxSysInfo methods
 * read the files and pass the contents on, returning the read error if that fails. Everything
 * taken from cpuinfo goes through the same splitting into blocks, where only blocks with a
 * "processor" key count. Load needs two readings of /proc/stat, whose counters are subtracted
 * processor by processor.
 */
#include <charconv>
#include <set>
#include <thread>

#include "base/text.h"
#include "platform/linux/sysinfo.h"

namespace qv::linux_sys {

namespace {

using Block = std::vector<std::pair<std::string, std::string>>;

// /proc/cpuinfo: one block of "key : value" lines per logical processor.
std::vector<Block> cpuinfoBlocks(std::string_view text) {
    // Starting with one empty block keeps back() valid. A new block is opened only after a filled
    // one, so repeated blank lines add nothing, and a last block left empty is dropped at the end.
    std::vector<Block> blocks(1);
    for (std::string_view line : splitLines(text)) {
        if (trimSpace(line).empty()) {
            if (!blocks.back().empty()) blocks.emplace_back();
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        blocks.back().emplace_back(trimSpace(line.substr(0, colon)), trimSpace(line.substr(colon + 1)));
    }
    if (blocks.back().empty()) blocks.pop_back();
    return blocks;
}

// Returns the first match; a missing key looks the same as an empty value.
std::string get(const Block& b, std::string_view key) {
    for (const auto& [k, v] : b)
        if (k == key) return v;
    return "";
}

bool isProcessor(const Block& b) {
    for (const auto& [k, v] : b)
        if (k == "processor") return true;
    return false;
}

// from_chars accepts no leading blanks, hence the trim, and stops at the first character that
// doesn't fit: "36608 KB" gives 36608. Text without a leading number gives 0.
template <class T>
T number(std::string_view s) {
    T v{};
    std::string t = trimSpace(s);
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

// The kernel file is in kHz: 3600000 gives 3600. An unreadable file gives 0.
double maxFrequencyMHz(int cpu) {
    auto khz = readFile("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/cpuinfo_max_freq");
    return khz.ok() ? number<double>(*khz) / 1000.0 : 0;
}

}  // namespace

std::vector<ProcessorEntry> parseCpuinfo(std::string_view text) {
    std::vector<ProcessorEntry> out;
    std::set<std::string> seen;
    for (const Block& b : cpuinfoBlocks(text)) {
        if (!isProcessor(b)) continue;
        std::string physical = get(b, "physical id");
        // Keeps the first logical processor of each physical id, so two sockets with 16 processors
        // each give two entries. Where the key is missing, all share the empty id and give one
        // entry.
        if (!seen.insert(physical).second) continue;
        ProcessorEntry e;
        e.ModelName = get(b, "model name");
        e.VendorID = get(b, "vendor_id");
        e.Family = get(b, "cpu family");
        e.Model = get(b, "model");
        e.Stepping = number<std::int32_t>(get(b, "stepping"));
        e.Mhz = number<double>(get(b, "cpu MHz"));
        e.Microcode = get(b, "microcode");
        e.Flags = splitFields(get(b, "flags"));
        e.PhysicalID = physical;
        // "36608 KB"
        e.CacheSizeKB = number<std::int32_t>(get(b, "cache size"));
        out.push_back(std::move(e));
    }
    return out;
}

int countLogicalProcessors(std::string_view cpuinfo) {
    int n = 0;
    for (const Block& b : cpuinfoBlocks(cpuinfo))
        if (isProcessor(b)) ++n;
    return n;
}

int countPhysicalCores(std::string_view cpuinfo) {
    // Core ids repeat between sockets, so the pair identifies a core: (0, 0) and (1, 0) are two,
    // while two threads with the same pair are one.
    std::set<std::pair<std::string, std::string>> cores;
    int logical = 0;
    for (const Block& b : cpuinfoBlocks(cpuinfo)) {
        if (!isProcessor(b)) continue;
        ++logical;
        std::string core = get(b, "core id");
        if (!core.empty()) cores.emplace(get(b, "physical id"), core);
    }
    // Kernels of some architectures give no core ids: every processor is a core.
    return cores.empty() ? logical : static_cast<int>(cores.size());
}

std::vector<CpuTimes> parseProcStat(std::string_view text) {
    std::vector<CpuTimes> out;
    for (std::string_view line : splitLines(text)) {
        // Requiring a digit after "cpu" leaves out the first line, which sums all processors.
        if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9') continue;
        std::vector<std::string> f = splitFields(line);
        // user nice system idle iowait irq softirq steal (guest time is in user already)
        std::uint64_t v[8] = {};
        // f[0] is the "cpuN" label. Columns missing from a shorter line stay 0.
        for (size_t i = 0; i < 8 && i + 1 < f.size(); ++i) v[i] = number<std::uint64_t>(f[i + 1]);
        CpuTimes t;
        for (std::uint64_t x : v) t.total += x;
        // Idle and iowait are not busy time: 100 0 50 800 50 0 0 0 gives total 1000 and busy 150.
        t.busy = t.total - v[3] - v[4];
        out.push_back(t);
    }
    return out;
}

// Pairs processors by position, up to the shorter list. Going from total 1000, busy 150 to total
// 1200, busy 200 gives 50 / 200, or 25 percent.
std::vector<double> busyShares(const std::vector<CpuTimes>& before, const std::vector<CpuTimes>& after) {
    std::vector<double> out;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        // A counter that went backwards counts as no change; the unsigned subtraction would
        // otherwise wrap to a huge number.
        double total = after[i].total >= before[i].total ? double(after[i].total - before[i].total) : 0;
        double busy = after[i].busy >= before[i].busy ? double(after[i].busy - before[i].busy) : 0;
        double share = total > 0 ? busy / total * 100.0 : 0;
        out.push_back(share > 100 ? 100 : share);
    }
    return out;
}

// Gives the boot moment in Unix seconds, or 0 when there is no btime line.
std::uint64_t bootTimeFromStat(std::string_view text) {
    for (std::string_view line : splitLines(text))
        if (line.substr(0, 6) == "btime ") return number<std::uint64_t>(line.substr(6));
    return 0;
}

// The maximum read for cpu0 is given to every entry; if it is 0, the "cpu MHz" values stay.
Result<std::vector<ProcessorEntry>> LinuxSysInfo::processors(const Context&) {
    auto text = readFile("/proc/cpuinfo");
    if (!text.ok()) return text.error();
    std::vector<ProcessorEntry> entries = parseCpuinfo(*text);
    // The frequency the kernel allows at most, where cpufreq knows it, rather
    // than the momentary clock of the first processor.
    if (double max = maxFrequencyMHz(0); max > 0)
        for (ProcessorEntry& e : entries) e.Mhz = max;
    return entries;
}

Result<int> LinuxSysInfo::coreCount(const Context&, bool logical) {
    auto text = readFile("/proc/cpuinfo");
    if (!text.ok()) return text.error();
    return logical ? countLogicalProcessors(*text) : countPhysicalCores(*text);
}

// Blocks the calling thread for the whole interval, since the shares cover just the time between
// the two readings.
Result<std::vector<double>> LinuxSysInfo::busyPercent(const Context&, std::chrono::milliseconds interval) {
    auto first = readFile("/proc/stat");
    if (!first.ok()) return first.error();
    std::this_thread::sleep_for(interval);
    auto second = readFile("/proc/stat");
    if (!second.ok()) return second.error();
    return busyShares(parseProcStat(*first), parseProcStat(*second));
}

}  // namespace qv::linux_sys
