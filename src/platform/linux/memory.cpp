/*
 * Turns the text of /proc/meminfo into memory and swap figures. Both methods read the file afresh,
 * and the parsers share one step that maps each key to a value in bytes. A missing key counts as
 * zero.
 */
#include <charconv>
#include <map>

#include "base/text.h"
#include "platform/linux/sysinfo.h"

namespace qv::linux_sys {

namespace {

// /proc/meminfo values in bytes ("MemTotal:  16314412 kB").
std::map<std::string, std::uint64_t, std::less<>> meminfoValues(std::string_view text) {
    // std::less<> lets valueOf search with a string_view without building a string.
    std::map<std::string, std::uint64_t, std::less<>> values;
    for (std::string_view line : splitLines(text)) {
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::vector<std::string> f = splitFields(line.substr(colon + 1));
        if (f.empty()) continue;
        std::uint64_t v = 0;
        std::from_chars(f[0].data(), f[0].data() + f[0].size(), v);
        // 16314412 kB becomes 16705957888 bytes. Lines without a unit, such as the huge page
        // counts, stay plain numbers, and a value that isn't a number stays 0.
        if (f.size() > 1 && f[1] == "kB") v *= 1024;
        values[std::string(line.substr(0, colon))] = v;
    }
    return values;
}

std::uint64_t valueOf(const std::map<std::string, std::uint64_t, std::less<>>& m, std::string_view key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second;
}

double percent(std::uint64_t part, std::uint64_t whole) {
    // A machine without swap has a whole of zero, which must not be divided by.
    return whole == 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

}  // namespace

MemoryFacts parseMeminfo(std::string_view text) {
    auto m = meminfoValues(text);
    MemoryFacts f;
    f.Total = valueOf(m, "MemTotal");
    f.Free = valueOf(m, "MemFree");
    // Kernels before 3.14 lack MemAvailable: count page cache and buffers as available.
    f.Available = m.count("MemAvailable") ? valueOf(m, "MemAvailable")
                                          : f.Free + valueOf(m, "Buffers") + valueOf(m, "Cached");
    // The values are unsigned, so without this limit the subtraction below could wrap to a huge
    // number.
    if (f.Available > f.Total) f.Available = f.Total;
    f.Used = f.Total - f.Available;
    f.UsedPercent = percent(f.Used, f.Total);
    return f;
}

SwapFacts parseSwap(std::string_view meminfo) {
    auto m = meminfoValues(meminfo);
    SwapFacts s;
    s.Total = valueOf(m, "SwapTotal");
    s.Free = valueOf(m, "SwapFree");
    // The same limit as for memory keeps Used from wrapping.
    if (s.Free > s.Total) s.Free = s.Total;
    s.Used = s.Total - s.Free;
    s.UsedPercent = percent(s.Used, s.Total);
    return s;
}

Result<MemoryFacts> LinuxSysInfo::memory(const Context&) {
    auto text = readFile("/proc/meminfo");
    if (!text.ok()) return text.error();
    return parseMeminfo(*text);
}

Result<SwapFacts> LinuxSysInfo::swap(const Context&) {
    auto text = readFile("/proc/meminfo");
    if (!text.ok()) return text.error();
    return parseSwap(*text);
}

}  // namespace qv::linux_sys
