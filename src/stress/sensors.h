#pragma once
// The two readings of the temperature test: the hottest thermal zone and the
// effective clock of the processor as a whole.
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/wmi.h"

namespace qv {

struct TempReading {
    double celsius = 0;
    bool valid = false;  // above 0
};

class StressSensor {
public:
    virtual ~StressSensor() = default;
    virtual TempReading tempC() = 0;
    virtual double mhz() = 0;  // 0 when there is no reading
    // Where the readings come from, in the report's words.
    virtual std::string tempSource() const = 0;
    virtual std::string freqSource() const = 0;
};

// Zones at this temperature or above are taken as bogus.
inline constexpr double kBogusZoneC = 150;

// Windows' performance counters through WMI.
class WmiStressSensor : public StressSensor {
public:
    explicit WmiStressSensor(WmiSource& wmi) : wmi_(wmi) {}
    TempReading tempC() override;
    double mhz() override;
    std::string tempSource() const override;
    std::string freqSource() const override;

private:
    WmiSource& wmi_;
};

// Linux: the thermal zones under <sys>/class/thermal, the current clock of
// each logical processor from cpufreq, or from <proc>/cpuinfo without it.
class LinuxStressSensor : public StressSensor {
public:
    LinuxStressSensor(std::string sysRoot, std::string procRoot);
    TempReading tempC() override;
    double mhz() override;
    std::string tempSource() const override;
    std::string freqSource() const override;

private:
    std::string sys_, proc_;
    bool cpufreq_ = false;
};

// The sensor of the system the program was built for.
std::unique_ptr<StressSensor> systemStressSensor(Platform& platform);

}  // namespace qv
