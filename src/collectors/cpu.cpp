#include "collectors/cpu.h"

#include <charconv>
#include <chrono>
#include <regex>
#include <set>

#include "base/text.h"
#include "collect/numbers.h"

namespace qv {

namespace {

struct win32Processor {
    u32 CurrentClockSpeed = 0;
};
constexpr auto wmiFields(win32Processor*) {
    return std::tuple{wmiField("CurrentClockSpeed", &win32Processor::CurrentClockSpeed)};
}

constexpr auto kUsageInterval = std::chrono::milliseconds(500);

std::vector<double> roundedEach(const std::vector<double>& values) {
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values) out.push_back(round1(v));
    return out;
}

void fillIdentity(const std::vector<ProcessorEntry>& entries, CPUInfo& cpu) {
    const ProcessorEntry& first = entries.front();
    cpu.Model = join(splitFields(first.ModelName), " ");
    cpu.Vendor = first.VendorID;
    cpu.Family = first.Family;
    cpu.ModelID = first.Model;
    cpu.Stepping = first.Stepping;
    cpu.Microcode = first.Microcode;
    cpu.MaxMHz = round1(first.Mhz);
    cpu.BaseMHz = baseFromModelName(cpu.Model);
    if (!first.Flags.empty()) cpu.Flags = List<Text>(first.Flags);
    std::set<std::string> packages;
    for (const ProcessorEntry& e : entries)
        if (!e.PhysicalID.empty()) packages.insert(e.PhysicalID);
    cpu.Sockets = packages.empty() ? 1 : static_cast<i64>(packages.size());
    if (first.CacheSizeKB > 0)
        cpu.Caches.push_back(CPUCache{"cache (informado pelo SO)", static_cast<u64>(first.CacheSizeKB), 1});
}

// One figure per processor object, i.e. per package, whatever the name says.
void fillCurrentClock(WmiSource& wmi, CPUInfo& cpu) {
    std::vector<win32Processor> rows;
    if (wmiQuery(wmi, "SELECT CurrentClockSpeed FROM Win32_Processor", rows)) return;
    std::vector<double> clocks;
    for (const win32Processor& r : rows)
        if (r.CurrentClockSpeed != 0) clocks.push_back(r.CurrentClockSpeed);
    if (clocks.empty()) return;
    cpu.CurrentMHzPerCore = List<f64>(roundedEach(clocks));
    cpu.CurrentMHz = average(clocks);
}

}  // namespace

double baseFromModelName(const std::string& name) {
    static const std::regex pattern(R"(@\s*([0-9]+(?:\.[0-9]+)?)\s*GHz)");
    std::smatch m;
    if (!std::regex_search(name, m, pattern)) return 0;
    const std::string ghz = m[1].str();
    double value = 0;
    auto [end, ec] = std::from_chars(ghz.data(), ghz.data() + ghz.size(), value);
    if (ec != std::errc() || end != ghz.data() + ghz.size()) return 0;
    return value * 1000;
}

Error CPUCollector::Collect(const Context& ctx, Report& report) {
    CPUInfo& cpu = report.CPU;
    cpu.Flags.setEmpty();
    cpu.Caches.setEmpty();
    cpu.CurrentMHzPerCore.setEmpty();
    cpu.UsagePerCore.setEmpty();
    Error first;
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

    fillCurrentClock(wmi_, cpu);

    auto busy = sysinfo_.busyPercent(ctx, kUsageInterval);
    if (!busy.ok()) remember("uso do processador", busy.error());
    else if (!busy->empty()) {
        cpu.UsagePerCore = List<f64>(roundedEach(*busy));
        cpu.UsagePercent = average(*busy);
    }
    return first;
}

}  // namespace qv
