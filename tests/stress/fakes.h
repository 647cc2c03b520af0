#pragma once
// A clock that moves only when the test run waits on it, a sensor that
// replays readings and a load that starts no workers, so that a whole
// temperature test runs in an instant and leaves no busy thread behind.
#include <memory>
#include <vector>

#include "stress/stress.h"

namespace qv::testing {

class FakeStressClock : public StressClock {
public:
    Clock::time_point now() override { return now_; }
    void sleepUntil(Clock::time_point when) override {
        if (when > now_) now_ = when;
    }
    void advance(Clock::duration d) { now_ += d; }

private:
    Clock::time_point now_{};
};

class FakeStressSensor : public StressSensor {
public:
    std::vector<double> temps, clocks;  // one per sample; the last repeats
    int reads = 0;                       // samples taken

    TempReading tempC() override {
        double t = pick(temps);
        return {t > 0 ? t : 0, t > 0};
    }
    double mhz() override {  // read after tempC, it ends a sample
        double m = pick(clocks);
        ++reads;
        return m;
    }
    std::string tempSource() const override { return "sensor de teste"; }
    std::string freqSource() const override { return "relógio de teste"; }

private:
    double pick(const std::vector<double>& values) const {
        if (values.empty()) return 0;
        return values[static_cast<size_t>(reads) < values.size() ? reads : values.size() - 1];
    }
};

// For runs that test the sampling, not the load: real workers would keep
// every core busy and could still be winding down when the test binary exits.
inline std::shared_ptr<LoadState> noLoad(int) { return std::make_shared<LoadState>(); }

}  // namespace qv::testing
