/*
 * Fills the processor section from the system information source, plus one WMI query for current
 * clocks. The steps run in turn and a failed one does not stop the rest; the first remembered
 * error is returned at the end, when the report already holds whatever the other steps found. The
 * clock query is the exception, as its failure is not reported at all. The lists are made empty
 * before anything else, because fillIdentity appends to one of them and a failed step leaves its
 * list untouched.
 */
#include "collectors/cpu.h"

#include <charconv>
#include <chrono>
#include <set>

#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

struct Win32Processor {
    u32 CurrentClockSpeed = 0;
};
constexpr auto wmiFields(Win32Processor*) {
    return std::tuple{wmiField("CurrentClockSpeed", &Win32Processor::CurrentClockSpeed)};
}

constexpr auto kUsageInterval = std::chrono::milliseconds(500);

// Works on a copy, so the callers can still take their average from the unrounded values.
std::vector<double> roundedEach(const std::vector<double>& values) {
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values) out.push_back(round1(v));
    return out;
}

// The entries must not be empty, as front() is called on them. The first one supplies the
// identity; the others contribute only their package ids.
void fillIdentity(const std::vector<ProcessorEntry>& entries, CPUInfo& cpu) {
    const ProcessorEntry& first = entries.front();
    // Splitting and joining again reduces padding inside the name to single spaces.
    cpu.Model = join(splitFields(first.ModelName), " ");
    cpu.Vendor = first.VendorID;
    cpu.Family = first.Family;
    cpu.ModelID = first.Model;
    cpu.Stepping = first.Stepping;
    cpu.Microcode = first.Microcode;
    cpu.MaxMHz = round1(first.Mhz);
    cpu.BaseMHz = baseFromModelName(cpu.Model);
    if (!first.Flags.empty()) cpu.Flags = List<Text>(first.Flags);
    // A set, because the logical processors of one package repeat its id: eight entries with ids
    // "0" and "1" make two sockets. If no entry has an id, one socket is assumed.
    std::set<std::string> packages;
    for (const ProcessorEntry& e : entries)
        if (!e.PhysicalID.empty()) packages.insert(e.PhysicalID);
    cpu.Sockets = packages.empty() ? 1 : static_cast<i64>(packages.size());
    if (first.CacheSizeKB > 0)
        cpu.Caches.push_back(CPUCache{"cache (informado pelo SO)", static_cast<u64>(first.CacheSizeKB), 1});
}

// One figure per processor object, i.e. per package, whatever the name says.
void fillCurrentClock(WmiSource& wmi, const Context& ctx, CPUInfo& cpu) {
    std::vector<Win32Processor> rows;
    if (wmiQuery(wmi, ctx, "SELECT CurrentClockSpeed FROM Win32_Processor", rows)) return;
    std::vector<double> clocks;
    // Zero readings are left out so they cannot pull the average down: 3000 and 0 average to 3000,
    // not 1500.
    for (const Win32Processor& r : rows)
        if (r.CurrentClockSpeed != 0) clocks.push_back(r.CurrentClockSpeed);
    if (clocks.empty()) return;
    cpu.CurrentMHzPerCore = List<f64>(roundedEach(clocks));
    cpu.CurrentMHz = average(clocks);
}

}  // namespace

// The first "@ <number> GHz" in the name, the way the pattern
// @\s*([0-9]+(?:\.[0-9]+)?)\s*GHz would find it. Scanned by hand: a regex
// engine that recurses per character overflows the stack on very long names.
double baseFromModelName(const std::string& name) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t n = name.size();
    // Each '@' is tried in turn; one not followed by a number and "GHz" moves the search to the
    // next. "X @ 2.40GHz" yields 2.4, returned as 2400.
    for (size_t at = name.find('@'); at != std::string::npos; at = name.find('@', at + 1)) {
        size_t i = at + 1;
        while (i < n && isSpace(name[i])) ++i;
        const size_t start = i;
        while (i < n && isDigit(name[i])) ++i;
        if (i == start) continue;
        // A dot counts only with a digit after it. In "2.GHz" it is left in place and the unit
        // test then fails.
        if (i + 1 < n && name[i] == '.' && isDigit(name[i + 1])) {
            i += 2;
            while (i < n && isDigit(name[i])) ++i;
        }
        const size_t end = i;
        while (i < n && isSpace(name[i])) ++i;
        // Comparing at the very end of the name is allowed and simply does not match. The unit is
        // case-sensitive.
        if (name.compare(i, 3, "GHz") != 0) continue;
        double value = 0;
        // from_chars ignores the locale, so the decimal point is read the same on every system.
        auto [stop, ec] = std::from_chars(name.data() + start, name.data() + end, value);
        if (ec != std::errc() || stop != name.data() + end) return 0;
        return value * 1000;
    }
    return 0;
}

Error CPUCollector::Collect(const Context& ctx, Report& report) {
    CPUInfo& cpu = report.CPU;
    cpu.Flags.setEmpty();
    cpu.Caches.setEmpty();
    cpu.CurrentMHzPerCore.setEmpty();
    cpu.UsagePerCore.setEmpty();
    Error first;
    // Keeps the first error only, with a label naming the step; later ones are dropped.
    auto remember = [&first](const char* label, const Error& err) {
        if (!first) first = err.wrap(std::string(label) + ": ");
    };

    auto entries = sysinfo_.processors(ctx);
    if (!entries.ok()) remember("informações do processador", entries.error());
    else if (!entries->empty()) fillIdentity(*entries, cpu);

    auto physical = sysinfo_.coreCount(ctx, false);
    if (physical.ok()) cpu.PhysicalCores = *physical;
    else remember("núcleos (físicos)", physical.error());
    auto logical = sysinfo_.coreCount(ctx, true);
    if (logical.ok()) cpu.LogicalCores = *logical;
    else remember("núcleos (lógicos)", logical.error());

    fillCurrentClock(wmi_, ctx, cpu);

    auto busy = sysinfo_.busyPercent(ctx, kUsageInterval);
    // A successful but empty answer writes nothing, so no average is taken over zero values.
    if (!busy.ok()) remember("uso do processador", busy.error());
    else if (!busy->empty()) {
        cpu.UsagePerCore = List<f64>(roundedEach(*busy));
        cpu.UsagePercent = average(*busy);
    }
    return first;
}

}  // namespace qv
