/*
 * Checks the timing, rounding and callbacks of RunStress, and the life of the threads made by
 * startLoad. The sampling tests use a fake clock, a fake sensor and noLoad, so a sixty-second run
 * takes no real time and its sample times can be compared exactly. The worker tests start real
 * threads, so they wait with eventually for whatever a thread does after it is told to stop. The
 * shared LoadState links the two sides: its stop flag goes to the workers, while running and sink
 * come back from them.
 */
#include "stress/stress.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "stress/fakes.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using testing::FakeStressClock;
using testing::FakeStressSensor;
using testing::noLoad;

std::vector<double> times(const StressTest& t) {
    std::vector<double> out;
    for (const StressSample& s : t.Samples) out.push_back(s.T);
    return out;
}

// One call of the display callback, with both durations turned into seconds.
struct Call {
    double elapsed, total, temp, mhz;
};

// Samples 0 to 2 are the rests, so the fourth recorded pair, 61.25 and 3600.49, belongs to the
// first load sample at 2 s. 61.25 is exact in binary, so the expected 61.3 pins a tie to rounding
// up.
TEST(RunStress, RestsThenSamplesEveryTwoSecondsUntilTheDurationHasPassed) {
    FakeStressClock clock;
    FakeStressSensor sensor;
    sensor.temps = {44.96, 45.04, 45.16, 61.25, 70};
    sensor.clocks = {2399.5, 2400.4, 2400, 3600.49};
    std::vector<Call> calls;
    StressTest t = RunStress(60s, sensor, clock, [&](StressDuration e, StressDuration total, double c, double m) {
        calls.push_back({std::chrono::duration<double>(e).count(), std::chrono::duration<double>(total).count(), c, m});
    }, noLoad);

    std::vector<double> want{-5, -3, -1};
    for (int s = 2; s <= 60; s += 2) want.push_back(s);
    EXPECT_EQ(times(t), want);
    EXPECT_EQ(t.Seconds, 60);
    EXPECT_EQ(t.Threads, availableProcessors());
    EXPECT_GE(t.Threads, 1);
    EXPECT_EQ(t.Status, "");
    EXPECT_EQ(t.TempSource, "sensor de teste");
    EXPECT_EQ(t.FreqSource, "relógio de teste");
    // Findings must be an empty list and not null; the two states are told apart.
    EXPECT_FALSE(t.Findings.isNull());
    EXPECT_TRUE(t.Findings.empty());
    // Rounded: the temperature to 0.1, the clock to whole MHz.
    EXPECT_EQ(t.Samples[0].TempC, 45.0);
    EXPECT_EQ(t.Samples[0].MHz, 2400);
    EXPECT_EQ(t.Samples[2].TempC, 45.2);
    EXPECT_EQ(t.Samples[3].TempC, 61.3);
    EXPECT_EQ(t.Samples[3].MHz, 3600);
    EXPECT_EQ(t.Verdict, "") << "the verdict is the analysis' work";

    ASSERT_EQ(calls.size(), 30u) << "once per load sample, never for the rest samples";
    EXPECT_EQ(calls[0].elapsed, 2);
    EXPECT_EQ(calls[0].total, 60);
    // The callback gets the rounded values, the same as those stored in the sample.
    EXPECT_EQ(calls[0].temp, 61.3);
    EXPECT_EQ(calls[0].mhz, 3600);
    EXPECT_EQ(calls.back().elapsed, 60);
}

// The first load sample falls at 2 s, already past 1.5 s, so the run ends there and reports 2
// seconds. The sensor has no recorded values and reads 0.
TEST(RunStress, ADurationUnderTwoSecondsStillTakesOneLoadSample) {
    FakeStressClock clock;
    FakeStressSensor sensor;
    StressTest t = RunStress(1500ms, sensor, clock, {}, noLoad);
    EXPECT_EQ(times(t), (std::vector<double>{-5, -3, -1, 2}));
    EXPECT_EQ(t.Seconds, 2);
    EXPECT_EQ(t.Samples[3].TempC, 0);
    EXPECT_EQ(t.Samples[3].MHz, 0);
}

// The second callback, at 4 s, moves the clock to 9 s. The ticks of 6 and 8 s shrink to one late
// sample at 9, then the even grid resumes at 10. At 12 the 13 s have not passed yet, so a last
// sample follows at 14.
TEST(RunStress, ALateTickIsDeliveredOnceAndMissedOnesAreNotMadeUp) {
    FakeStressClock clock;
    FakeStressSensor sensor;
    int calls = 0;
    StressTest t = RunStress(13s, sensor, clock, [&](StressDuration, StressDuration, double, double) {
        if (++calls == 2) clock.advance(5s);  // a slow display at 4 s
    }, noLoad);
    EXPECT_EQ(times(t), (std::vector<double>{-5, -3, -1, 2, 4, 9, 10, 12, 14}));
    EXPECT_EQ(t.Seconds, 14);
}

// Waits up to ten seconds for what the workers do on their own.
template <class F>
bool eventually(F done) {
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(10ms);
    // Asks once more, so a condition met during the last sleep still counts; done must stay true
    // once it is.
    return done();
}

TEST(LoadWorkers, StopAtTheFlagAndKeepTheirStateAliveUntilTheLastEnds) {
    std::shared_ptr<LoadState> state = startLoad(2);
    EXPECT_EQ(state->running.load(), 2);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(state->running.load(), 2) << "workers run until told to stop";
    std::weak_ptr<LoadState> watch = state;
    // The flag is set before the test gives up its share, since afterwards it has no way to reach
    // the state. The weak pointer holds nothing alive, so it expires only when the workers have
    // let go too.
    state->stop.store(true);
    state.reset();
    EXPECT_TRUE(eventually([&] { return watch.expired(); })) << "every worker ended and let go of the state";
}

TEST(RunStress, TheLoadStopsWhenTheSensorOrTheDisplayThrows) {
    struct ThrowingSensor : FakeStressSensor {
        TempReading tempC() override {
            // reads reaches 3 after the three rest samples, so the throw comes at the first load
            // sample.
            if (reads >= 3) throw std::runtime_error("sensor quebrou");
            return FakeStressSensor::tempC();
        }
    };
    struct Case { const char* what; bool sensorThrows; };
    for (const Case& c : {Case{"sensor", true}, Case{"display", false}}) {
        FakeStressClock clock;
        ThrowingSensor throwing;
        FakeStressSensor plain;
        StressSensor& sensor = c.sensorThrows ? static_cast<StressSensor&>(throwing) : plain;
        std::shared_ptr<LoadState> watched;
        // Keeps a share of the state, so the flag and the worker count can still be examined after
        // RunStress has thrown.
        auto starter = [&](int) { return watched = startLoad(1); };
        auto display = [&](StressDuration, StressDuration, double, double) {
            if (!c.sensorThrows) throw std::runtime_error("console quebrou");
        };
        EXPECT_THROW(RunStress(60s, sensor, clock, display, starter), std::runtime_error) << c.what;
        ASSERT_TRUE(watched) << c.what;
        // The flag must be set by the time the exception arrives, but the worker ends on its own,
        // so its count is waited for.
        EXPECT_TRUE(watched->stop.load()) << c.what;
        EXPECT_TRUE(eventually([&] { return watched->running.load() == 0; })) << c.what;
    }
}

TEST(LoadWorkers, AddTheirResultToTheSink) {
    std::shared_ptr<LoadState> state = startLoad(3);
    state->stop.store(true);
    // The sink is read only after running falls to 0, so the test relies on each worker adding its
    // result before it counts itself out.
    ASSERT_TRUE(eventually([&] { return state->running.load() == 0; }));
    EXPECT_NE(state->sink.load(), 0u) << "xorshift never reaches 0 from an odd seed";
}

}  // namespace
}  // namespace qv
