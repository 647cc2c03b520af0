#include "stress/stress.h"

#include <cmath>
#include <thread>

#include "base/thread.h"
#include "collect/numbers.h"

namespace qv {

namespace {

using Clock = StressClock::Clock;

constexpr auto kPeriod = std::chrono::seconds(2);
constexpr int kRoundsPerLook = 200000;

class SteadyClock : public StressClock {
public:
    Clock::time_point now() override { return Clock::now(); }
    void sleepUntil(Clock::time_point when) override { std::this_thread::sleep_until(when); }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

StressSample sample(StressSensor& sensor, double t) {
    double temp = sensor.tempC().celsius;  // an invalid reading is 0 already
    double mhz = sensor.mhz();
    return {round1(t), round1(temp), std::isfinite(mhz) ? std::round(mhz) : 0};
}

// Ticks fall every period after start. One that passed while the caller was
// busy is delivered at once; any further missed ones are dropped, never made up.
class Ticker {
public:
    Ticker(StressClock& clock, Clock::time_point start) : clock_(clock), next_(start + kPeriod) {}

    void wait() {
        Clock::time_point now = clock_.now();
        if (now < next_) {
            clock_.sleepUntil(next_);
            now = next_;
        }
        next_ += kPeriod * ((now - next_) / kPeriod + 1);
    }

private:
    StressClock& clock_;
    Clock::time_point next_;
};

// Pure register arithmetic between looks at the flag: no memory traffic and
// no system calls, so each worker keeps one logical processor fully busy.
void work(std::shared_ptr<LoadState> state, std::uint64_t seed) {
    std::uint64_t x = seed | 1;
    while (!state->stop.load(std::memory_order_relaxed)) {
        for (int i = 0; i < kRoundsPerLook; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
        }
    }
    state->sink.fetch_add(x);
    state->running.fetch_sub(1);
}

}  // namespace

StressClock& steadyStressClock() {
    static SteadyClock clock;
    return clock;
}

std::shared_ptr<LoadState> startLoad(int threads) {
    auto state = std::make_shared<LoadState>();
    for (int i = 0; i < threads; ++i) {
        state->running.fetch_add(1);
        startDetached([state, seed = static_cast<std::uint64_t>(i) + 1] { work(state, seed); });
    }
    return state;
}

StressTest RunStress(StressDuration duration, StressSensor& sensor, StressClock& clock,
                     const StressProgress& progress, const LoadStarter& starter) {
    StressTest test;
    test.Threads = availableProcessors();
    test.TempSource = sensor.tempSource();
    test.FreqSource = sensor.freqSource();
    test.Samples.setEmpty();
    test.Findings.setEmpty();

    for (int t : {-5, -3, -1}) {
        test.Samples.push_back(sample(sensor, t));
        clock.sleepUntil(clock.now() + kPeriod);
    }

    // The workers stop however this ends: a sensor or display that throws
    // must not leave every processor busy until the program exits.
    struct StopLoad {
        std::shared_ptr<LoadState> state;
        ~StopLoad() {
            if (state) state->stop.store(true);
        }
    } load{starter(static_cast<int>(test.Threads))};
    Clock::time_point start = clock.now();
    Ticker ticker(clock, start);
    Clock::duration elapsed{};
    do {
        ticker.wait();
        elapsed = clock.now() - start;
        StressSample s = sample(sensor, seconds(elapsed));
        test.Samples.push_back(s);
        if (progress) progress(elapsed, duration, s.TempC, s.MHz);
    } while (elapsed < duration);

    load.state->stop.store(true);
    test.Seconds = std::round(seconds(clock.now() - start));
    test.Status.clear();
    return test;
}

}  // namespace qv
