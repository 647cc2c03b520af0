/*
 * Reads the hottest thermal zone and the mean processor clock, from WMI counters on Windows and
 * from sysfs or procfs on Linux. Both sensors reduce their raw units to degrees Celsius and MHz
 * through the same helpers. Failures are not reported as errors: a source that cannot be read ends
 * as an invalid temperature or a clock of 0. The Linux sensor picks its clock source once, in the
 * constructor, and both the reading and its description follow that choice.
 */
#include "stress/sensors.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "base/file.h"
#include "base/text.h"

namespace qv {

namespace {

struct PerfThermalZone {
    std::string Name;
    std::uint32_t HighPrecisionTemperature = 0;  // tenths of a kelvin
    std::uint32_t Temperature = 0;               // kelvin
};
// The parameter is unnamed because only its type counts: it selects the field list for this row
// type. The names are the properties the query in tempC selects, so the two change together.
constexpr auto wmiFields(PerfThermalZone*) {
    using T = PerfThermalZone;
    return std::tuple{wmiField("Name", &T::Name), wmiField("HighPrecisionTemperature", &T::HighPrecisionTemperature),
                      wmiField("Temperature", &T::Temperature)};
}

struct PerfProcessorInfo {
    std::string Name;
    std::uint32_t ProcessorFrequency = 0;  // nominal MHz
    std::uint32_t PercentProcessorPerformance = 0;
};
constexpr auto wmiFields(PerfProcessorInfo*) {
    using T = PerfProcessorInfo;
    return std::tuple{wmiField("Name", &T::Name), wmiField("ProcessorFrequency", &T::ProcessorFrequency),
                      wmiField("PercentProcessorPerformance", &T::PercentProcessorPerformance)};
}

// Prefers the finer field: 3032 tenths gives 303.2 - 273.15 = 30.05 °C, while 303 whole kelvins
// gives 29.85. With both at zero the result is 0, which keepHottest never picks.
double zoneCelsius(const PerfThermalZone& z) {
    if (z.HighPrecisionTemperature > 0) return z.HighPrecisionTemperature / 10.0 - 273.15;
    if (z.Temperature > 0) return z.Temperature - 273.15;
    return 0;
}

// The hottest plausible zone; never below 0.
void keepHottest(double& hottest, double celsius) {
    if (celsius < kBogusZoneC && celsius > hottest) hottest = celsius;
}

// The whole trimmed text must be a number, so "42 MHz" gives nothing rather than 42. Trimming
// comes first because sysfs values end in a newline, which would otherwise fail the end check.
std::optional<double> parseNumber(std::string_view text) {
    std::string t = trimSpace(text);
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<double> readNumber(const std::filesystem::path& p) {
    auto text = readFile(fromPath(p));
    if (!text.ok()) return std::nullopt;
    return parseNumber(*text);
}

// Entries of dir whose names start with prefix followed by digits only.
std::vector<std::filesystem::path> numbered(const std::filesystem::path& dir, std::string_view prefix) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable directory from throwing; the caller
    // gets the entries found so far, possibly none, in no particular order.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = fromPath(it->path().filename());
        // The size test demands at least one digit after the prefix; the next test drops siblings
        // such as "cpufreq" and "cpuidle" while "cpu0" passes.
        if (name.size() <= prefix.size() || !startsWith(name, prefix)) continue;
        if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
        out.push_back(it->path());
    }
    return out;
}

// An empty list gives 0, which mhz passes on as "no reading", and avoids dividing by zero.
double mean(const std::vector<double>& values) {
    if (values.empty()) return 0;
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

// A reading that does not come within this is no reading: the samples are
// two seconds apart and a hung counter must not hold the test up.
Context readingDeadline() { return Context::withTimeout(std::chrono::seconds(2)); }

}  // namespace

TempReading WmiStressSensor::tempC() {
    const Context ctx = readingDeadline();
    std::vector<PerfThermalZone> zones;
    if (wmiQuery(wmi_, ctx, "SELECT Name, HighPrecisionTemperature, Temperature FROM "
                       "Win32_PerfFormattedData_Counters_ThermalZoneInformation", zones))
        return {};
    double hottest = 0;
    for (const PerfThermalZone& z : zones) keepHottest(hottest, zoneCelsius(z));
    return {hottest, hottest > 0};
}

double WmiStressSensor::mhz() {
    const Context ctx = readingDeadline();
    std::vector<PerfProcessorInfo> rows;
    if (wmiQuery(wmi_, ctx, "SELECT Name, ProcessorFrequency, PercentProcessorPerformance FROM "
                       "Win32_PerfFormattedData_Counters_ProcessorInformation WHERE Name = '_Total'", rows) ||
        rows.empty())
        return 0;
    // The percentage is relative to the nominal clock and can exceed 100 under turbo: 3000 MHz at
    // 120 % gives 3600. Converting to double first keeps the fraction that integer division would
    // cut.
    return static_cast<double>(rows[0].ProcessorFrequency) * rows[0].PercentProcessorPerformance / 100;
}

std::string WmiStressSensor::tempSource() const { return "zona térmica ACPI (contador Thermal Zone Information)"; }

std::string WmiStressSensor::freqSource() const {
    return "contador Processor Information (frequência × % de desempenho)";
}

LinuxStressSensor::LinuxStressSensor(std::string sysRoot, std::string procRoot)
    : sys_(std::move(sysRoot)), proc_(std::move(procRoot)) {
    // One processor with a readable clock is enough to choose cpufreq for the sensor's whole life.
    // From then on mhz does not fall back to cpuinfo, so freqSource keeps describing the source in
    // use.
    for (const auto& cpu : numbered(toPath(sys_) / "devices/system/cpu", "cpu"))
        if (readNumber(cpu / "cpufreq/scaling_cur_freq")) cpufreq_ = true;
}

// Each zone's "temp" holds millidegrees Celsius.
TempReading LinuxStressSensor::tempC() {
    double hottest = 0;
    // A zone that cannot be read is skipped, so one failing zone does not hide the others. A raw
    // 45000 becomes 45 °C.
    for (const auto& zone : numbered(toPath(sys_) / "class/thermal", "thermal_zone"))
        if (auto milli = readNumber(zone / "temp")) keepHottest(hottest, *milli / 1000);
    return {hottest, hottest > 0};
}

// The mean over the logical processors, as the Windows counter's total is.
double LinuxStressSensor::mhz() {
    std::vector<double> clocks;
    if (cpufreq_) {
        // cpufreq reports kHz, so 3600000 becomes 3600 MHz. Processors without a positive reading
        // are left out of the mean instead of pulling it down as zeros.
        for (const auto& cpu : numbered(toPath(sys_) / "devices/system/cpu", "cpu"))
            if (auto khz = readNumber(cpu / "cpufreq/scaling_cur_freq"); khz && *khz > 0) clocks.push_back(*khz / 1000);
        return mean(clocks);
    }
    auto text = readFile(fromPath(toPath(proc_) / "cpuinfo"));
    if (!text.ok()) return 0;
    size_t pos = 0;
    std::string_view all = *text;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        // A last line without a newline still counts; pos then passes the end of the text and the
        // loop stops.
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(pos, end - pos);
        pos = end + 1;
        size_t colon = line.find(':');
        // cpuinfo pads its keys with tabs before the colon, so the key is trimmed before the exact
        // comparison. Each matching line adds one logical processor to the mean.
        if (colon == std::string_view::npos || trimSpace(line.substr(0, colon)) != "cpu MHz") continue;
        if (auto v = parseNumber(line.substr(colon + 1)); v && *v > 0) clocks.push_back(*v);
    }
    return mean(clocks);
}

std::string LinuxStressSensor::tempSource() const { return "zona térmica mais quente (/sys/class/thermal)"; }

std::string LinuxStressSensor::freqSource() const {
    return cpufreq_ ? "média da frequência atual dos processadores lógicos (cpufreq)"
                    : "média da frequência atual dos processadores lógicos (/proc/cpuinfo)";
}

}  // namespace qv
