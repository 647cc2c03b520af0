/*
 * Checks the Windows sensor against recorded WMI answers and the Linux sensor against a temporary
 * tree of files that stands in for /sys and /proc. Each test first lays out what the sensor will
 * find, then builds the sensor and compares its numbers and source texts. Both sensors are held to
 * the same rule: a missing, implausible or failed reading becomes 0, and a temperature is then
 * also marked invalid. One test passes the Windows sensor through RunStress on a fake clock, to
 * show that missing temperatures do not shorten a run.
 */
#include "stress/sensors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/file.h"
#include "stress/fakes.h"
#include "stress/stress.h"
#include "support/fake_wmi.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kZones =
    "SELECT Name, HighPrecisionTemperature, Temperature FROM Win32_PerfFormattedData_Counters_ThermalZoneInformation";
constexpr const char* kClock =
    "SELECT Name, ProcessorFrequency, PercentProcessorPerformance FROM "
    "Win32_PerfFormattedData_Counters_ProcessorInformation WHERE Name = '_Total'";

// The first argument is in tenths of a kelvin, the second in whole kelvin; 0 in either means that
// counter gave nothing.
WmiRow zone(std::uint64_t highPrecision, std::uint64_t kelvin) {
    WmiRow r;
    r.set("Name", WmiValue::ofText("\\_TZ.TZ00"));
    r.set("HighPrecisionTemperature", WmiValue::ofUInt(highPrecision));
    r.set("Temperature", WmiValue::ofUInt(kelvin));
    return r;
}

WmiRow clockRow(std::uint64_t mhz, std::uint64_t percent) {
    WmiRow r;
    r.set("Name", WmiValue::ofText("_Total"));
    r.set("ProcessorFrequency", WmiValue::ofUInt(mhz));
    r.set("PercentProcessorPerformance", WmiValue::ofUInt(percent));
    return r;
}

TEST(WmiStressSensor, TakesTheHottestPlausibleZone) {
    struct Case { std::vector<WmiRow> zones; double want; };
    const Case cases[] = {
        {{zone(3032, 0)}, 303.2 - 273.15},                 // tenths of a kelvin
        {{zone(0, 318)}, 318 - 273.15},                    // kelvin when the precise counter is 0
        {{zone(0, 0)}, 0},                                 // no reading never wins
        {{zone(0, 0), zone(0, 300)}, 300 - 273.15},
        {{zone(4332, 0), zone(0, 318)}, 318 - 273.15},     // 160 °C is bogus
        {{zone(0, 200)}, 0},                               // below freezing stays at the start value
        {{}, 0},
    };
    for (const Case& c : cases) {
        FakeWmi wmi;
        wmi.add(kWmiCimv2, kZones, c.zones);
        WmiStressSensor sensor(wmi);
        TempReading r = sensor.tempC();
        EXPECT_NEAR(r.celsius, c.want, 1e-9);
        EXPECT_EQ(r.valid, c.want > 0);
    }
    // A failed query must look the same as a machine without zones: 0 and invalid, with no
    // exception.
    FakeWmi failing;
    failing.fail(kWmiCimv2, kZones, "0x80041010");
    TempReading r = WmiStressSensor(failing).tempC();
    EXPECT_EQ(r.celsius, 0);
    EXPECT_FALSE(r.valid);
}

// 2400 MHz at 135 % gives 2400 × 135 / 100 = 3240. The second row would give 1000, so the result
// also shows that the first row is the one used.
TEST(WmiStressSensor, ScalesTheNominalClockByThePerformancePercentage) {
    FakeWmi wmi;
    wmi.add(kWmiCimv2, kClock, {clockRow(2400, 135), clockRow(1000, 100)});
    EXPECT_EQ(WmiStressSensor(wmi).mhz(), 3240);
    FakeWmi empty;
    empty.add(kWmiCimv2, kClock, {});
    EXPECT_EQ(WmiStressSensor(empty).mhz(), 0);
    FakeWmi failing;
    failing.fail(kWmiCimv2, kClock, "0x80041010");
    EXPECT_EQ(WmiStressSensor(failing).mhz(), 0);
}

// Ten seconds make eight samples: rests at -5, -3 and -1, then load samples at 2, 4, 6, 8 and 10.
// A temperature of 0 in all of them must neither end the run early nor cost the clock readings.
TEST(WmiStressSensor, WithoutThermalZonesTheTestKeepsTheClockAndRunsItsFullLength) {
    FakeWmi wmi;
    wmi.add(kWmiCimv2, kZones, {});
    wmi.add(kWmiCimv2, kClock, {clockRow(2400, 135)});
    WmiStressSensor sensor(wmi);
    testing::FakeStressClock clock;
    StressTest t = RunStress(std::chrono::seconds(10), sensor, clock, {}, testing::noLoad);
    ASSERT_EQ(t.Samples.size(), 8u);
    for (const StressSample& s : t.Samples) {
        EXPECT_EQ(s.TempC, 0);
        EXPECT_EQ(s.MHz, 3240);
    }
    EXPECT_EQ(t.Seconds, 10);
    EXPECT_EQ(t.TempSource, "zona térmica ACPI (contador Thermal Zone Information)");
    EXPECT_EQ(t.FreqSource, "contador Processor Information (frequência × % de desempenho)");
}

class LinuxSensorTest : public ::testing::Test {
protected:
    // Only chooses a random name; the folders appear when put first writes, so a test that writes
    // nothing runs against paths that do not exist.
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("quorvex-sensors-" + std::to_string(rd()));
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void put(const std::string& rel, const std::string& content) {
        fs::path p = root_ / rel;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before a sensor reads it; binary mode keeps the line ends as given.
        std::ofstream(p, std::ios::binary) << content;
    }
    LinuxStressSensor sensor() { return LinuxStressSensor(fromPath(root_ / "sys"), fromPath(root_ / "proc")); }

    fs::path root_;
};

// The files hold thousandths of a degree, so 52500 is 52.5 °C. The 160 °C zone is over the limit
// and "n/a" is no number. The cooling device and thermal_zoneX carry higher values on purpose: if
// either name were accepted, 90 or 99 would win.
TEST_F(LinuxSensorTest, HottestZoneBelowTheBogusLimit) {
    put("sys/class/thermal/thermal_zone0/temp", "45000\n");
    put("sys/class/thermal/thermal_zone1/temp", "160000\n");
    put("sys/class/thermal/thermal_zone2/temp", "52500\n");
    put("sys/class/thermal/thermal_zone3/temp", "n/a\n");
    put("sys/class/thermal/cooling_device0/temp", "90000\n");
    put("sys/class/thermal/thermal_zoneX/temp", "99000\n");
    TempReading r = sensor().tempC();
    EXPECT_DOUBLE_EQ(r.celsius, 52.5);
    EXPECT_TRUE(r.valid);
}

TEST_F(LinuxSensorTest, NoZonesIsNoReading) {
    put("sys/class/thermal/cooling_device0/type", "Processor\n");
    TempReading r = sensor().tempC();
    EXPECT_EQ(r.celsius, 0);
    EXPECT_FALSE(r.valid);
}

// From cpuinfo the mean is (2000 + 2200.5) / 2 = 2100.25 MHz. The cpufreq files are in kHz, so
// 3400000 and 2600000 average to 3000 MHz, and they win although cpuinfo is still there. The
// policy0 file must not count, or the mean would rise to about 5333.
TEST_F(LinuxSensorTest, ClockIsTheMeanOfCpufreqOrElseOfCpuinfo) {
    put("proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: 2000.000\n\nprocessor\t: 1\ncpu MHz\t\t: 2200.500\n");
    LinuxStressSensor fromCpuinfo = sensor();
    EXPECT_DOUBLE_EQ(fromCpuinfo.mhz(), 2100.25);
    EXPECT_EQ(fromCpuinfo.freqSource(), "média da frequência atual dos processadores lógicos (/proc/cpuinfo)");

    put("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "3400000\n");
    put("sys/devices/system/cpu/cpu1/cpufreq/scaling_cur_freq", "2600000\n");
    put("sys/devices/system/cpu/cpufreq/policy0/scaling_cur_freq", "9999999\n");
    // A new sensor is built once the cpufreq files exist, so the test does not depend on when a
    // sensor settles on its source.
    LinuxStressSensor fromCpufreq = sensor();
    EXPECT_DOUBLE_EQ(fromCpufreq.mhz(), 3000);
    EXPECT_EQ(fromCpufreq.freqSource(), "média da frequência atual dos processadores lógicos (cpufreq)");
}

// Covers both ways to have no clock: no files at all, and a cpuinfo without any "cpu MHz" line.
TEST_F(LinuxSensorTest, NothingToReadGivesZero) {
    EXPECT_EQ(sensor().mhz(), 0);
    put("proc/cpuinfo", "processor\t: 0\nmodel name\t: ARM\n");
    EXPECT_EQ(sensor().mhz(), 0);
}

}  // namespace
}  // namespace qv
